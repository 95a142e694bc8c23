// The page around the program: loading it, the canvas, the keys, the controls, saving the picture
// and running again. Everything is local: morvane-page.js and morvane-page.wasm beside this file.
"use strict";

(function () {
  const COLUMNS = 640;
  const ROWS = 350;
  const PRESETS = ["60", "600", "2000", "6000", "20000", "60000", "600000", "max"];
  const MODULE_JS = "morvane-page.js";
  const MODULE_WASM = "morvane-page.wasm";
  const HOW_TO_SERVE = "Serve the folder over HTTP (./run --web builds it and prints the address).";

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
  const USAGE_SPACE = 44;  // the keystroke a tap on the picture, or Resume, gives

  // The program's states as its host reports them (host/web/page_host.cpp).
  const PROGRAM_STATES = ["running", "paused", "prompt", "held"];
  // The page's states: loading, failed, then running, paused, prompt or held, then ended.
  const LIVE = ["running", "paused", "prompt", "held", "ended"];
  const WALKING = ["running", "paused", "held"];

  const $ = (id) => document.getElementById(id);
  const main = $("main");
  const canvas = $("screen");
  const status = $("status");
  const notice = $("notice");
  const paceSelect = $("pace");
  const shareLink = $("share-link");
  const context = canvas.getContext("2d", { alpha: false });
  const scaled = document.createElement("canvas");
  const scaledContext = scaled.getContext("2d");

  const page = {
    state: "loading",
    squarePixels: false,
    frameRequested: false,
    lastDraw: -1e9,
    picturesPerSecond: 12,  // the walk's pictures while it runs, chosen from how the browser renders
    renderer: "",           // what WebGL named as the browser's renderer ("" when it has none)
    frameMs: 0,             // the walk's pictures at most this often (the rate the run keeps)
    layoutDirty: true,
    layout: null,        // [x, y, w, h, scaleX, scaleY, exact] in device pixels
    keysDown: new Set(),  // usages the page has sent as pressed
    hostKeysHeld: new Set(),
    console: "",
    touch: false,         // the last pointer was a finger
    lastPointer: false,   // the last input was a pointer rather than a key
  };
  let M = null;  // the module, once it is running

  // ---- The picture ----

  // Called by the program after each slice of the walk (`now` 0), and before it waits (1): the
  // picture may have changed. The walk's own slices are the clock: no animation frames are
  // requested while it runs.
  function changed(now) {
    if (now && M !== null && M._morvane_holding() !== 0) {
      status.textContent = "The replayed run's picture. Any key goes on.";
    }
    const time = performance.now();
    if (!now && time - page.lastDraw < page.frameMs - 2) return;
    page.lastDraw = time;
    draw();
  }

  // The canvas is the picture area at its device pixels; `scaled` holds the raster enlarged by the
  // layout's whole numbers, nearest. Whenever the layout changes everything is drawn again.
  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    const width = Math.max(1, Math.round(main.clientWidth * ratio));
    const height = Math.max(1, Math.round(main.clientHeight * ratio));
    let resized = false;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      resized = true;
    }
    const at = M._morvane_layout(width, height, page.squarePixels ? 1 : 0) >> 2;
    const layout = Array.from(M.HEAP32.subarray(at, at + 7));
    if (!resized && page.layout !== null && layout.join() === page.layout.join()) return false;
    page.layout = layout;
    const [, , , , scaleX, scaleY] = layout;
    if (scaled.width !== COLUMNS * scaleX || scaled.height !== ROWS * scaleY) {
      scaled.width = COLUMNS * scaleX;
      scaled.height = ROWS * scaleY;
    }
    return true;
  }

  // Only what changed: the changed rectangle of the raster is put into `scaled`, and only the
  // canvas pixels that sample it are drawn again (the smooth step reads one pixel around each),
  // each exactly as a whole redraw gives it.
  function draw() {
    if (M === null) return;
    const all = fitCanvas() || page.layoutDirty;
    page.layoutDirty = false;
    const [x, y, w, h, scaleX, scaleY, exact] = page.layout;
    const at = M._morvane_picture(all ? 1 : 0, scaleX, scaleY) >> 2;
    if (at === 0) return;
    const [px, py, pw, ph, pixels] = M.HEAP32.subarray(at, at + 5);
    const data = new Uint8ClampedArray(M.HEAPU8.buffer, pixels, pw * ph * 4);
    scaledContext.putImageData(new ImageData(data, pw, ph), px, py);
    let left = x, top = y, right = x + w, bottom = y + h;
    if (all) {
      context.fillStyle = "#000";
      context.fillRect(0, 0, canvas.width, canvas.height);
    } else {
      const fx = w / scaled.width, fy = h / scaled.height;
      left = Math.max(left, Math.floor(x + (px - 1) * fx) - 1);
      top = Math.max(top, Math.floor(y + (py - 1) * fy) - 1);
      right = Math.min(right, Math.ceil(x + (px + pw + 1) * fx) + 1);
      bottom = Math.min(bottom, Math.ceil(y + (py + ph + 1) * fy) + 1);
    }
    context.save();
    context.beginPath();
    context.rect(left, top, right - left, bottom - top);
    context.clip();
    context.imageSmoothingEnabled = !exact;
    context.imageSmoothingQuality = "low";  // bilinear
    context.drawImage(scaled, x, y, w, h);
    context.restore();
  }

  function relayout() {
    page.layoutDirty = true;
    if (page.frameRequested) return;
    page.frameRequested = true;
    requestAnimationFrame(() => {
      page.frameRequested = false;
      draw();
    });
  }

  // ---- How often the walk is shown ----

  // Software renderers as WebGL names them (Chromium's SwiftShader, Mesa's llvmpipe and softpipe,
  // Windows' Basic Render Driver, "Apple Software Renderer" and the like).
  const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software|basic render/i;

  // Where the browser renders with a GPU a picture costs it next to nothing, so the walk is shown
  // 60 times a second as in the window; without one every picture costs the renderer and the
  // compositor a few milliseconds of a core, so 12. Found once at load from a throw-away WebGL
  // context that is never shown: no WebGL (or only with a major performance caveat) or a
  // software renderer means no GPU. A browser that hides the renderer's name is taken to have one.
  function choosePictureRate() {
    let gl = null;
    try {
      gl = document.createElement("canvas").getContext(
          "webgl", { failIfMajorPerformanceCaveat: true, antialias: false, depth: false });
    } catch (error) {
      gl = null;
    }
    let renderer = "";
    if (gl !== null) {
      const info = gl.getExtension("WEBGL_debug_renderer_info");
      renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
      const lose = gl.getExtension("WEBGL_lose_context");
      if (lose) lose.loseContext();
    }
    const gpu = gl !== null && !SOFTWARE_RENDERER.test(renderer);
    page.renderer = renderer;
    page.picturesPerSecond = gpu ? 60 : 12;
    document.body.dataset.pictures = String(page.picturesPerSecond);
    $("rate").textContent = "The walk is shown " + page.picturesPerSecond + " times a second: " +
        (gpu ? "this browser draws with a GPU, as often as the window."
             : "this browser draws without a GPU, where every picture costs a few milliseconds " +
               "of a core.");
  }

  // ---- What the page shows of the program's state ----

  function showTitle() {
    let title = "Morvane";
    if (page.state === "running") title = M.UTF8ToString(M._morvane_title());
    else if (page.state === "paused") title = "Morvane - paused";
    else if (page.state === "held") title = "Morvane - held";
    document.title = title;
  }

  function showPace() {
    if (M === null) return;
    paceSelect.value = String(M._morvane_pace_index());
    showTitle();
  }

  // The console's lines as one sentence: "*Break* Hit any key to return to system".
  function consoleText() {
    return page.console.split(/\r?\n|\r/).map((line) => line.trim()).filter((l) => l).join(" ");
  }

  function showNotice(text, kind) {
    notice.textContent = text;
    notice.hidden = text === "";
    notice.className = kind || "";
  }

  function enterState(state) {
    if (state === page.state) return;
    page.state = state;
    document.body.dataset.state = state;
    for (const control of CONTROLS) {
      const element = $(control.id);
      element.disabled = !control.states.includes(state);
    }
    const pause = $("pause");
    const paused = state === "paused";
    pause.textContent = paused ? "Resume" : "Pause";
    pause.setAttribute("aria-pressed", paused ? "true" : "false");
    const tap = page.touch || matchMedia("(pointer: coarse)").matches;
    if (state === "paused") {
      status.textContent = "Paused. " +
          (tap ? "A tap on the picture" : "Any key, a click on the picture") + " or Resume goes on.";
    } else if (state === "prompt") {
      status.textContent = consoleText();
      if (tap) showNotice("Tap the picture to continue", "prompt");
    } else if (state === "running" || state === "held") {
      if (status.dataset.kind !== "saved") status.textContent = "";
    }
    if (state !== "prompt" && notice.className === "prompt") showNotice("");
    showTitle();
  }

  function onProgramState(code) {
    if (page.state === "ended" || page.state === "failed") return;
    enterState(PROGRAM_STATES[code]);
  }

  // ---- Keys ----

  function modifiers(event) {
    return (event.ctrlKey ? MOD_CTRL : 0) | (event.altKey ? MOD_ALT : 0) |
        (event.shiftKey ? MOD_SHIFT : 0) | (event.metaKey ? MOD_GUI : 0);
  }

  function wakeProgram() {
    const wake = M.morvaneWakeInput;
    if (wake) setTimeout(wake, 0);
  }

  function sendKey(usage, pressed, mods) {
    if (pressed) page.keysDown.add(usage);
    else page.keysDown.delete(usage);
    M._morvane_key(usage, pressed ? 1 : 0, mods);
    wakeProgram();
  }

  // An ordinary keystroke, pressed and released: what a tap on the picture and Resume give.
  function keystroke() {
    sendKey(USAGE_SPACE, true, 0);
    sendKey(USAGE_SPACE, false, 0);
  }

  // Everything the page sent as pressed is released, so that no key stays held for the program
  // once the page no longer sees the keyboard (its focus left, the tab hidden).
  function releaseAll() {
    page.hostKeysHeld.clear();
    if (M === null || page.keysDown.size === 0) return;
    for (const usage of Array.from(page.keysDown)) sendKey(usage, false, 0);
  }

  // The page's own keys, as the window's: never seen by the program. Returns "page" when the
  // page took it, "browser" when the browser should (Tab moves the focus), else null.
  function hostKey(event, pressed) {
    const code = event.code;
    const ctrl = event.ctrlKey, alt = event.altKey;
    if (code === "Tab" && !ctrl && !alt && !event.metaKey) return "browser";
    if (!pressed) {
      if (!page.hostKeysHeld.has(code)) return null;
      page.hostKeysHeld.delete(code);
      return "page";
    }
    if (alt && !ctrl && (code === "Enter" || code === "NumpadEnter")) {
      if (!event.repeat) toggleFullScreen();
    } else if (ctrl && !alt && code === "F7") {
      if (!event.repeat) toggleAspect();
    } else if (ctrl && !alt && (code === "F11" || code === "F12")) {
      stepPace(code === "F12" ? +1 : -1);
    } else if (ctrl && !alt && code === "F5") {
      if (!event.repeat) savePictures();
    } else {
      return null;
    }
    page.hostKeysHeld.add(code);
    return "page";
  }

  function onKey(event, pressed) {
    page.lastPointer = false;
    if (M === null) return;
    const host = hostKey(event, pressed);
    if (host === "browser") return;
    if (host === "page") {
      event.preventDefault();
      return;
    }
    const usage = USAGES[event.code];
    if (usage === undefined) return;
    event.preventDefault();
    if (page.state !== "ended") sendKey(usage, pressed, modifiers(event));
  }

  // A press on the picture is a keystroke: it ends a pause and the key prompt as a key does.
  function onPicturePress(event) {
    page.lastPointer = true;
    page.touch = event.pointerType === "touch";
    if (event.button !== 0) return;
    main.focus({ preventScroll: true });
    if (M === null || !["running", "paused", "prompt"].includes(page.state)) return;
    event.preventDefault();
    sendKey(USAGE_SPACE, true, 0);
  }

  function onPictureRelease() {
    if (M !== null && page.keysDown.has(USAGE_SPACE)) sendKey(USAGE_SPACE, false, 0);
  }

  // ---- The controls ----

  function stepPace(delta) {
    M._morvane_pace_step(delta);
    showPace();
  }

  function selectPace() {
    M._morvane_pace_select(Number(paceSelect.value));
    showPace();
  }

  function toggleAspect() {
    page.squarePixels = !page.squarePixels;
    const button = $("aspect");
    button.textContent = page.squarePixels ? "4:3 picture" : "Square pixels";
    button.setAttribute("aria-pressed", page.squarePixels ? "true" : "false");
    relayout();
  }

  // The whole page, controls too, so that a finger can always leave it again.
  function toggleFullScreen() {
    const root = document.documentElement;
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (root.requestFullscreen) {
      root.requestFullscreen().catch(() => {});
    }
  }

  function showFullScreen() {
    const button = $("fullscreen");
    const on = document.fullscreenElement !== null;
    button.textContent = on ? "Leave full screen" : "Full screen";
    button.setAttribute("aria-pressed", on ? "true" : "false");
    relayout();
  }

  // Pause, or while paused Resume: the Pause key's codes, or an ordinary keystroke.
  function pauseOrResume() {
    if (page.state === "paused") {
      keystroke();
    } else if (page.state === "running") {
      sendKey(USAGE_PAUSE, true, 0);
      sendKey(USAGE_PAUSE, false, 0);
    }
  }

  // The break key, as the window's close button sends it: it ends the run even during a pause.
  function pressBreak() {
    M._morvane_break();
    wakeProgram();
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

  function savePictures() {
    const name = stamp();
    const saved = download(name + ".png", false) && download(name + "-4x3.png", true);
    status.textContent = saved ? "Saved " + name + ".png and " + name + "-4x3.png."
                               : "The picture could not be saved.";
    status.dataset.kind = "saved";
  }

  // ---- Sharing and replaying a run ----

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
    status.dataset.kind = "saved";
    if (link.length > MOST_LINK) {
      shareLink.hidden = true;
      const name = stamp() + "-run.txt";
      downloadBlob(name, new Blob([text], { type: "text/plain" }));
      status.textContent = "The run is too long for a link: saved as " + name +
          "; drop it on the picture to replay it.";
      return;
    }
    shareLink.href = link;
    shareLink.hidden = false;
    status.textContent = "The link replays this run:";
    if (navigator.clipboard) {
      navigator.clipboard.writeText(link).then(
          () => { status.textContent = "The link is copied; it replays this run:"; }, () => {});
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
        return "The link's run cannot be read: the link is damaged or cut short.";
      }
    }
    if (bytes === null) return "";
    const why = loadRun(bytes);
    return why === null ? "Replaying " + what + "." : "The run cannot be replayed: " + why + ".";
  }

  // A run file or a screenshot dropped on the picture: the page starts again, replaying it.
  async function dropped(event) {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file || M === null) return;
    const why = loadRun(new Uint8Array(await file.arrayBuffer()));
    if (why !== null) {
      status.textContent = file.name + ": " + why + ".";
      status.dataset.kind = "saved";
      return;
    }
    sessionStorage.setItem(DROPPED, M.UTF8ToString(M._morvane_run_text(1)));
    location.reload();
  }

  // Every control: what it does, and the states in which it can do it (disabled in the others).
  // A control used with a pointer gives the keyboard back to the picture; used with keys it
  // keeps the focus.
  const CONTROLS = [
    { id: "slower", action: () => stepPace(-1), states: LIVE },
    { id: "pace", change: selectPace, states: LIVE },
    { id: "faster", action: () => stepPace(+1), states: LIVE },
    { id: "pause", action: pauseOrResume, states: ["running", "paused"] },
    { id: "break", action: pressBreak, states: WALKING },
    { id: "aspect", action: toggleAspect, states: LIVE },
    { id: "fullscreen", action: toggleFullScreen, states: LIVE },
    { id: "save", action: savePictures, states: LIVE },
    { id: "share", action: shareRun, states: LIVE },
    { id: "again", action: () => run(), states: ["ended"] },
  ];

  function wireControls() {
    for (const control of CONTROLS) {
      const element = $(control.id);
      const done = () => {
        if (page.lastPointer && page.state !== "ended") main.focus({ preventScroll: true });
      };
      element.addEventListener("pointerdown", (e) => {
        page.lastPointer = true;
        page.touch = e.pointerType === "touch";
      });
      element.addEventListener("keydown", () => { page.lastPointer = false; });
      if (control.change) {
        element.addEventListener("change", () => { control.change(); done(); });
      } else {
        element.addEventListener("click", (e) => {
          if (e.detail === 0) page.lastPointer = false;  // Enter or Space on the button
          if (element.disabled || M === null) return;
          control.action();
          done();
        });
      }
    }
  }

  // ---- A run ----

  function run(note) {
    page.console = "";
    page.layoutDirty = true;
    $("again").hidden = true;
    status.textContent = "";
    delete status.dataset.kind;
    delete document.body.dataset.exitCode;
    showNotice("");
    enterState("running");
    if (typeof note === "string" && note !== "") {
      status.textContent = note;
      status.dataset.kind = "saved";
    }
    main.focus({ preventScroll: true });
    relayout();
    const ended = M.ccall("morvane_run", "number", ["number"], [page.picturesPerSecond],
                          { async: true });
    page.frameMs = 1000 / M._morvane_pictures_per_second();  // the run has begun: its rate
    showTitle();  // and a replay's title
    ended.then((exitCode) => {
      releaseAll();
      document.body.dataset.exitCode = String(exitCode);
      const report = consoleText();
      status.textContent = "The run has ended." + (report !== "" ? " It wrote: " + report : "");
      delete status.dataset.kind;
      enterState("ended");
      showNotice("The run has ended.", "ended");
      const again = $("again");
      again.hidden = false;
      again.focus();
      changed(1);
    }, (error) => fail("The program stopped: " + error + ".", "Reload the page."));
  }

  // ---- Loading ----

  function fail(what, todo) {
    if (page.state === "failed") return;
    enterState("failed");
    document.body.dataset.failure = what;
    showNotice(what + " " + todo, "failed");
    status.textContent = what;
  }

  function megabytes(bytes) {
    return (bytes / 1e6).toFixed(1) + " MB";
  }

  // The module's code, fetched here so that the page can tell how far it got and what failed.
  async function fetchModule() {
    let response;
    try {
      response = await fetch(MODULE_WASM, { credentials: "same-origin" });
    } catch (error) {
      throw new Error(MODULE_WASM + " could not be fetched (" + error.message + ").");
    }
    if (!response.ok) {
      throw new Error(MODULE_WASM + " could not be loaded (HTTP " + response.status +
                      (response.statusText ? " " + response.statusText : "") + ").");
    }
    const total = Number(response.headers.get("Content-Length")) || 0;
    const reader = response.body.getReader();
    const chunks = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      chunks.push(value);
      received += value.length;
      if (total > 0) {
        showNotice("Loading the program: " + Math.floor(received * 100 / total) + "% of " +
                   megabytes(total), "loading");
      }
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const chunk of chunks) {
      bytes.set(chunk, at);
      at += chunk.length;
    }
    if (!WebAssembly.validate(bytes)) {
      throw new Error(MODULE_WASM + " is damaged or incomplete (" + megabytes(received) + ").");
    }
    return bytes;
  }

  function loadScript() {
    const script = document.createElement("script");
    script.src = MODULE_JS;
    script.onerror = () => fail(MODULE_JS + " could not be loaded.", HOW_TO_SERVE);
    document.body.appendChild(script);
  }

  function start() {
    for (let i = 0; i < PRESETS.length; ++i) {
      const option = document.createElement("option");
      option.value = String(i);
      option.textContent = PRESETS[i] === "max" ? "max" : PRESETS[i] + " points/s";
      paceSelect.appendChild(option);
    }
    paceSelect.value = "3";
    choosePictureRate();
    for (const control of CONTROLS) $(control.id).disabled = true;
    wireControls();
    main.addEventListener("keydown", (e) => onKey(e, true));
    main.addEventListener("keyup", (e) => onKey(e, false));
    main.addEventListener("pointerdown", onPicturePress);
    main.addEventListener("pointerup", onPictureRelease);
    main.addEventListener("pointercancel", onPictureRelease);
    main.addEventListener("dragover", (e) => e.preventDefault());
    main.addEventListener("drop", dropped);
    main.addEventListener("blur", releaseAll);
    window.addEventListener("blur", releaseAll);
    document.addEventListener("visibilitychange", () => {
      if (document.hidden) releaseAll();
      if (M !== null) M._morvane_hidden(document.hidden ? 1 : 0);
      if (!document.hidden && M !== null && M.morvaneWakeShown) setTimeout(M.morvaneWakeShown, 0);
    });
    window.addEventListener("resize", relayout);
    document.addEventListener("fullscreenchange", showFullScreen);

    if (location.protocol === "file:") {
      fail("This page was opened from the disk (file://), and browsers do not load WebAssembly " +
           "from there.", HOW_TO_SERVE);
      return;
    }
    showNotice("Loading the program…", "loading");
    window.Module = {
      morvanePage: { changed: changed, state: onProgramState,
                     consoleOut: (c) => { page.console += String.fromCharCode(c); } },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      onAbort: (what) => fail("The program could not start (" + what + ").", HOW_TO_SERVE),
      onRuntimeInitialized: function () {
        M = window.Module;
        showNotice("");
        showPace();
        askedReplay().then(run);
      },
    };
    fetchModule().then((bytes) => {
      window.Module.wasmBinary = bytes;
      loadScript();
    }, (error) => fail(error.message, HOW_TO_SERVE));
  }

  window.morvanePage = page;
  start();
})();
