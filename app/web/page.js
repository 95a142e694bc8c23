// The page around the program: the canvas, the keys, the pace controls, saving the picture and
// running again. Everything is local: morvane-page.js and morvane-page.wasm beside this file.
"use strict";

(function () {
  const COLUMNS = 640;
  const ROWS = 350;
  const PRESETS = ["60", "600", "2000", "6000", "20000", "60000", "600000", "max"];

  // KeyboardEvent.code to its USB HID usage (keyboard page), the numbers the key table is keyed by.
  const USAGES = { Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45,
    Equal: 46, BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
    ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
    NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87, NumpadEnter: 88,
    Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100, ContextMenu: 101, ControlLeft: 224,
    ShiftLeft: 225, AltLeft: 226, MetaLeft: 227, ControlRight: 228, ShiftRight: 229,
    AltRight: 230, MetaRight: 231 };
  for (let i = 0; i < 26; ++i) USAGES["Key" + String.fromCharCode(65 + i)] = 4 + i;
  for (let i = 1; i <= 9; ++i) USAGES["Digit" + i] = 29 + i;
  USAGES.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) USAGES["F" + i] = 57 + i;
  for (let i = 1; i <= 9; ++i) USAGES["Numpad" + i] = 88 + i;

  // SDL's modifier bits, as the key translation reads them.
  const MOD_SHIFT = 0x0001, MOD_CTRL = 0x0040, MOD_ALT = 0x0100, MOD_GUI = 0x0400;
  const USAGE_PAUSE = 72;

  const main = document.getElementById("main");
  const canvas = document.getElementById("screen");
  const status = document.getElementById("status");
  const paceSelect = document.getElementById("pace");
  const againButton = document.getElementById("again");
  const aspectButton = document.getElementById("aspect");
  const shareLink = document.getElementById("share-link");

  const source = document.createElement("canvas");
  source.width = COLUMNS;
  source.height = ROWS;
  const sourceContext = source.getContext("2d");
  const sourceImage = sourceContext.createImageData(COLUMNS, ROWS);
  const scaled = document.createElement("canvas");
  const scaledContext = scaled.getContext("2d");
  const context = canvas.getContext("2d", { alpha: false });

  const page = {
    running: false,
    squarePixels: false,
    frameRequested: false,
    layoutDirty: true,
    hostKeysHeld: new Set(),
    console: "",
  };
  let M = null;  // the module, once it is running

  // Called by the program: the picture may have changed.
  function changed() {
    if (page.frameRequested) return;
    page.frameRequested = true;
    requestAnimationFrame(draw);
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(main.clientWidth * ratio));
    const h = Math.max(1, Math.round(main.clientHeight * ratio));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      page.layoutDirty = true;
    }
  }

  // Once per animation frame, and only when the picture or the layout changed: whole-number
  // nearest to the intermediate picture, then smooth to the size (nearest alone when exact).
  function draw() {
    page.frameRequested = false;
    if (M === null) return;
    fitCanvas();
    const pixels = M._morvane_picture(page.layoutDirty ? 1 : 0);
    if (M._morvane_holding() !== 0 && !page.heldShown) {
      page.heldShown = true;
      status.textContent = "the replayed run's picture; any key goes on";
    }
    if (pixels === 0 && !page.layoutDirty) return;
    if (pixels !== 0) {
      sourceImage.data.set(M.HEAPU8.subarray(pixels, pixels + COLUMNS * ROWS * 4));
      sourceContext.putImageData(sourceImage, 0, 0);
    }
    page.layoutDirty = false;
    const at = M._morvane_layout(canvas.width, canvas.height, page.squarePixels ? 1 : 0) >> 2;
    const [x, y, w, h, scaleX, scaleY, exact] = M.HEAP32.subarray(at, at + 7);
    context.fillStyle = "#000";
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (exact) {
      context.imageSmoothingEnabled = false;
      context.drawImage(source, x, y, w, h);
      return;
    }
    if (scaled.width !== COLUMNS * scaleX || scaled.height !== ROWS * scaleY) {
      scaled.width = COLUMNS * scaleX;
      scaled.height = ROWS * scaleY;
    }
    scaledContext.imageSmoothingEnabled = false;
    scaledContext.drawImage(source, 0, 0, scaled.width, scaled.height);
    context.imageSmoothingEnabled = true;
    context.imageSmoothingQuality = "low";  // bilinear
    context.drawImage(scaled, x, y, w, h);
  }

  function relayout() {
    page.layoutDirty = true;
    changed();
  }

  function showPace() {
    if (M === null) return;
    document.title = M.UTF8ToString(M._morvane_title());
    paceSelect.value = String(M._morvane_pace_index());
  }

  function stepPace(delta) {
    M._morvane_pace_step(delta);
    showPace();
  }

  function toggleAspect() {
    page.squarePixels = !page.squarePixels;
    aspectButton.textContent = page.squarePixels ? "4:3 picture" : "Square pixels";
    aspectButton.setAttribute("aria-pressed", page.squarePixels ? "true" : "false");
    relayout();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (main.requestFullscreen) {
      main.requestFullscreen().catch(() => {});
    }
  }

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return "morvane-" + d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) +
        "-" + two(d.getHours()) + "-" + two(d.getMinutes()) + "-" + two(d.getSeconds());
  }

  function download(name, fourByThree) {
    const at = M._morvane_png(fourByThree ? 1 : 0);
    const size = M._morvane_png_size();
    if (at === 0 || size === 0) return false;
    return downloadBlob(name, new Blob([M.HEAPU8.slice(at, at + size)], { type: "image/png" }));
  }

  function downloadBlob(name, blob) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    return true;
  }

  // A run in a link: its run file deflated, in URL-safe base64, after "#run=". Longer links than
  // this are cut short by many mail and chat programs: the run file is offered instead.
  const RUN_PREFIX = "#run=";
  const MOST_LINK = 32000;
  const DROPPED = "morvane-dropped-run";

  async function streamed(bytes, stream) {
    const response = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await response.arrayBuffer());
  }

  async function packRun(text) {
    const packed = await streamed(new TextEncoder().encode(text), new CompressionStream("deflate-raw"));
    let binary = "";
    for (let i = 0; i < packed.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  async function unpackRun(text) {
    const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    return streamed(bytes, new DecompressionStream("deflate-raw"));
  }

  // A run file's or a screenshot's bytes as the run the next run replays: null, or why not.
  function loadRun(bytes) {
    const at = M._morvane_buffer(bytes.length);
    M.HEAPU8.set(bytes, at);
    return M._morvane_load_run() === 0 ? null : M.UTF8ToString(M._morvane_run_error());
  }

  async function shareRun() {
    const text = M.UTF8ToString(M._morvane_run_text(0));
    const link = location.href.split("#")[0] + RUN_PREFIX + await packRun(text);
    if (link.length > MOST_LINK) {
      shareLink.hidden = true;
      const name = stamp() + "-run.txt";
      downloadBlob(name, new Blob([text], { type: "text/plain" }));
      status.textContent = "the run is too long for a link: saved as " + name +
          "; drop it on the picture to replay it";
      return;
    }
    shareLink.href = link;
    shareLink.hidden = false;
    status.textContent = "the link replays this run:";
    if (navigator.clipboard) {
      navigator.clipboard.writeText(link).then(
          () => { status.textContent = "the link is copied; it replays this run:"; }, () => {});
    }
  }

  // The run a link or a dropped file asked for, loaded for the run about to start: a note for the
  // status line.
  async function askedReplay() {
    let bytes = null;
    let what = "";
    const dropped = sessionStorage.getItem(DROPPED);
    if (dropped !== null) {
      sessionStorage.removeItem(DROPPED);
      bytes = new TextEncoder().encode(dropped);
      what = "the dropped run";
    } else if (location.hash.startsWith(RUN_PREFIX)) {
      what = "the link's run";
      try {
        bytes = await unpackRun(location.hash.slice(RUN_PREFIX.length));
      } catch (error) {
        return what + " cannot be read: the link is damaged or cut short";
      }
    }
    if (bytes === null) return "";
    const why = loadRun(bytes);
    return why === null ? "replaying " + what : what + " cannot be replayed: " + why;
  }

  // A run file or a screenshot dropped on the picture: the page starts again, replaying it.
  async function dropped(event) {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) return;
    const why = loadRun(new Uint8Array(await file.arrayBuffer()));
    if (why !== null) {
      status.textContent = file.name + ": " + why;
      return;
    }
    sessionStorage.setItem(DROPPED, M.UTF8ToString(M._morvane_run_text(1)));
    location.reload();
  }

  function savePictures() {
    const name = stamp();
    const saved = download(name + ".png", false) && download(name + "-4x3.png", true);
    status.textContent = saved ? "saved " + name + ".png and " + name + "-4x3.png"
                               : "the picture could not be saved";
  }

  function modifiers(event) {
    return (event.ctrlKey ? MOD_CTRL : 0) | (event.altKey ? MOD_ALT : 0) |
        (event.shiftKey ? MOD_SHIFT : 0) | (event.metaKey ? MOD_GUI : 0);
  }

  // The page's own keys, as the window's: never seen by the program.
  function hostKey(event, pressed) {
    const code = event.code;
    if (!pressed) {
      if (!page.hostKeysHeld.has(code)) return false;
      page.hostKeysHeld.delete(code);
      return true;
    }
    const ctrl = event.ctrlKey, alt = event.altKey;
    if (alt && !ctrl && (code === "Enter" || code === "NumpadEnter")) {
      if (!event.repeat) toggleFullScreen();
    } else if (ctrl && !alt && code === "F7") {
      if (!event.repeat) toggleAspect();
    } else if (ctrl && !alt && (code === "F11" || code === "F12")) {
      stepPace(code === "F12" ? +1 : -1);
    } else if (ctrl && !alt && code === "F5") {
      if (!event.repeat) savePictures();
    } else {
      return false;
    }
    page.hostKeysHeld.add(code);
    return true;
  }

  function wakeProgram() {
    const wake = M.morvaneWakeInput;
    if (wake) setTimeout(wake, 0);
  }

  function sendKey(usage, pressed, mods) {
    M._morvane_key(usage, pressed ? 1 : 0, mods);
    wakeProgram();
  }

  function onKey(event, pressed) {
    if (M === null) return;
    if (hostKey(event, pressed)) {
      event.preventDefault();
      return;
    }
    const usage = USAGES[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    if (page.running) sendKey(usage, pressed, modifiers(event));
  }

  // The Break and Pause buttons: the keys as a keyboard sends them.
  function pressPause(ctrl) {
    if (!page.running) return;
    sendKey(USAGE_PAUSE, true, ctrl ? MOD_CTRL : 0);
    sendKey(USAGE_PAUSE, false, ctrl ? MOD_CTRL : 0);
  }

  function run(note) {
    page.running = true;
    page.console = "";
    againButton.hidden = true;
    status.textContent = typeof note === "string" ? note : "";
    document.body.dataset.state = "running";
    main.focus();
    M.ccall("morvane_run", "number", [], [], { async: true }).then((exitCode) => {
      page.running = false;
      document.body.dataset.state = "ended";
      document.body.dataset.exitCode = String(exitCode);
      status.textContent = "The run has ended.";
      againButton.hidden = false;
      againButton.focus();
      changed();
    });
    showPace();
  }

  for (let i = 0; i < PRESETS.length; ++i) {
    const option = document.createElement("option");
    option.value = String(i);
    option.textContent = PRESETS[i] === "max" ? "max" : PRESETS[i] + " points/s";
    paceSelect.appendChild(option);
  }
  paceSelect.value = "3";

  window.Module = {
    morvanePage: {
      changed: changed,
      consoleOut: (c) => { page.console += String.fromCharCode(c); },
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: function () {
      M = window.Module;
      // A control used with the mouse gives the keyboard back to the picture.
      const control = (id, action) => document.getElementById(id).addEventListener("click", () => {
        action();
        if (page.running) main.focus();
      });
      control("slower", () => stepPace(-1));
      control("faster", () => stepPace(+1));
      paceSelect.addEventListener("change", () => {
        M._morvane_pace_select(Number(paceSelect.value));
        showPace();
        main.focus();
      });
      control("aspect", toggleAspect);
      control("save", savePictures);
      control("share", shareRun);
      main.addEventListener("dragover", (e) => e.preventDefault());
      main.addEventListener("drop", dropped);
      control("break", () => pressPause(true));
      control("pause", () => pressPause(false));
      control("fullscreen", toggleFullScreen);
      againButton.addEventListener("click", run);
      main.addEventListener("keydown", (e) => onKey(e, true));
      main.addEventListener("keyup", (e) => onKey(e, false));
      main.addEventListener("mousedown", () => main.focus());
      window.addEventListener("resize", relayout);
      document.addEventListener("fullscreenchange", relayout);
      showPace();
      askedReplay().then(run);
    },
  };
  window.morvanePage = page;
})();
