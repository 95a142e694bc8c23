// The page around the program: loading it, then one run after another. Everything is local:
// morvane-page.js and morvane-page.wasm beside this file.
import { $, dom, json, page } from "./context.js";
import { fillPaces, wireControls } from "./controls.js";
import { releaseAll, watchKeys } from "./keys.js";
import { changed, relayout, watchArea } from "./picture.js";
import { choosePictureRate, LEAST_SLICES } from "./rate.js";
import { askedReplay, shareRun, watchDrops } from "./runs.js";
import { consoleText, enterState, fail, onProgramState, say, showLabel, showNotice, showPace,
         showTitle } from "./status.js";

const MODULE_JS = "morvane-page.js";
const MODULE_WASM = "morvane-page.wasm";
const HOW_TO_SERVE = "Serve the folder over HTTP (./run --web builds it and prints the address).";

let rateChosen = null;  // resolves once the picture rate is chosen (at load, before the first run)

function run(note) {
  const M = page.module;
  page.console = "";
  page.layoutDirty = true;
  $("again").hidden = true;
  say("");
  delete document.body.dataset.exitCode;
  showNotice("");
  enterState("running");
  if (typeof note === "string" && note !== "") say(note, true);
  dom.main.focus({ preventScroll: true });
  relayout();
  const ended = M.ccall("morvane_run", "number", ["number"],
                        [Math.max(page.picturesPerSecond, LEAST_SLICES)], { async: true });
  // The run has begun: its rate, or the pictures' where they are fewer than its slices.
  page.frameMs = 1000 / Math.min(M._morvane_pictures_per_second(), page.picturesPerSecond);
  showTitle();  // and a replay's title
  showLabel();
  ended.then((exitCode) => {
    releaseAll();
    page.replay = null;
    document.body.dataset.exitCode = String(exitCode);
    const report = consoleText();
    say("The run has ended." + (report !== "" ? " It wrote: " + report : ""));
    enterState("ended");
    showNotice("The run has ended.", "ended");
    const again = $("again");
    again.hidden = false;
    again.focus({ focusVisible: !page.lastPointer });
    changed(1);
  }, (error) => fail("The program stopped: " + error + ".", "Reload the page."));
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

// The program runs: what it tells of itself, the controls, and the first run.
function started() {
  const M = window.Module;
  page.module = M;
  page.facts = json(M._morvane_facts());
  // Enabled before its options come: options added to a disabled list stay disabled in
  // Chromium's accessibility tree.
  dom.pace.disabled = false;
  fillPaces();
  showNotice("");
  showPace();
  Promise.all([askedReplay(), rateChosen]).then(([note]) => run(note));
  keepForOffline();
}

// The page and its program kept by a service worker, for the next visit without the network.
function keepForOffline() {
  if (!("serviceWorker" in navigator)) return;
  navigator.serviceWorker.register("service-worker.js").catch(
      (error) => console.warn("The page is not kept for a visit offline: " + error.message));
}

function start() {
  if (document.body.dataset.state === "failed") return;  // opened from the disk: said already
  rateChosen = choosePictureRate();
  wireControls({ share: shareRun, again: () => run() });
  watchKeys();
  watchDrops();
  watchArea();
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) releaseAll();
    const M = page.module;
    if (M === null) return;
    M._morvane_hidden(document.hidden ? 1 : 0);
    if (!document.hidden && M.morvaneWakeShown) setTimeout(M.morvaneWakeShown, 0);
  });
  showNotice("Loading the program…", "loading");
  window.Module = {
    morvanePage: { changed: changed, state: onProgramState,
                   consoleOut: (c) => { page.console += String.fromCharCode(c); } },
    print: (line) => console.log(line),
    printErr: (line) => console.warn(line),
    onAbort: (what) => fail("The program could not start (" + what + ").", HOW_TO_SERVE),
    onRuntimeInitialized: started,
  };
  fetchModule().then((bytes) => {
    window.Module.wasmBinary = bytes;
    loadScript();
  }, (error) => fail(error.message, HOW_TO_SERVE));
}

window.morvanePage = page;
start();
