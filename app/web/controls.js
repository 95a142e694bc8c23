// The controls below the picture and what they do, by mouse, finger or keys. A control used with
// a pointer gives the keyboard back to the picture; used with keys it keeps the focus.
import { $, dom, page } from "./context.js";
import { hostActions, keystroke, pressBreak, sendKey, USAGE_PAUSE } from "./keys.js";
import { relayout } from "./picture.js";
import { say, showPace } from "./status.js";

function stepPace(delta) {
  page.module._morvane_pace_step(delta);
  showPace();
}

function selectPace() {
  page.module._morvane_pace_select(Number(dom.pace.value));
  showPace();
}

// The presets as the program has them, the default chosen.
export function fillPaces() {
  for (const [index, preset] of page.facts.presets.entries()) {
    const option = document.createElement("option");
    option.value = String(index);
    option.textContent = preset.pointsPerSecond === 0 ? preset.name : preset.name + " points/s";
    dom.pace.appendChild(option);
  }
  dom.pace.value = String(page.facts.defaultPace);
}

// A toggle keeps its name; only its pressed state changes.
function press(id, on) {
  $(id).setAttribute("aria-pressed", on ? "true" : "false");
}

function toggleAspect() {
  page.squarePixels = !page.squarePixels;
  press("aspect", page.squarePixels);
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
  press("fullscreen", document.fullscreenElement !== null);
  relayout();
}

// Pause, or while paused an ordinary keystroke, which ends the pause.
function pauseOrResume() {
  if (page.state === "paused") {
    keystroke();
  } else if (page.state === "running") {
    sendKey(USAGE_PAUSE, true, 0);
    sendKey(USAGE_PAUSE, false, 0);
  }
}

export function stamp() {
  const d = new Date();
  const two = (n) => String(n).padStart(2, "0");
  return "morvane-" + d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) +
      "-" + two(d.getHours()) + "-" + two(d.getMinutes()) + "-" + two(d.getSeconds());
}

export function downloadBlob(name, blob) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  return true;
}

function download(name, fourByThree) {
  const M = page.module;
  const at = M._morvane_png(fourByThree ? 1 : 0);
  const size = M._morvane_png_size();
  if (at === 0 || size === 0) return false;
  return downloadBlob(name, new Blob([M.HEAPU8.slice(at, at + size)], { type: "image/png" }));
}

function savePictures() {
  const name = stamp();
  const saved = download(name + ".png", false) && download(name + "-4x3.png", true);
  say(saved ? "Saved " + name + ".png and " + name + "-4x3.png."
            : "The picture could not be saved.", true);
}

Object.assign(hostActions, {
  fullScreen: toggleFullScreen,
  aspect: toggleAspect,
  slower: () => stepPace(-1),
  faster: () => stepPace(+1),
  screenshot: savePictures,
  recording: () => say("The page does not record; Save picture saves the picture.", true),
});

// Every control and what it does; `more` adds the ones the rest of the page does (share, again).
export function wireControls(more) {
  const actions = {
    slower: () => stepPace(-1), faster: () => stepPace(+1), pause: pauseOrResume,
    break: pressBreak, aspect: toggleAspect, fullscreen: toggleFullScreen, save: savePictures,
    ...more,
  };
  const done = () => {
    if (page.lastPointer && page.state !== "ended") dom.main.focus({ preventScroll: true });
  };
  for (const [id, action] of Object.entries({ pace: null, ...actions })) {
    const element = $(id);
    element.addEventListener("pointerdown", (e) => {
      page.lastPointer = true;
      page.touch = e.pointerType === "touch";
    });
    element.addEventListener("keydown", () => { page.lastPointer = false; });
    if (action === null) {
      element.addEventListener("change", () => { selectPace(); done(); });
      continue;
    }
    element.addEventListener("click", (e) => {
      if (e.detail === 0) page.lastPointer = false;  // Enter or Space on the button
      if (element.disabled || page.module === null) return;
      action();
      done();
    });
  }
  document.addEventListener("fullscreenchange", showFullScreen);
}
