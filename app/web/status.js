// What the page shows of the program's state: the title, the status line, the notice on the
// picture, the picture's label, which controls can act, and where the keyboard is.
import { $, LIVE, WALKING, dom, page, text } from "./context.js";

// The states in which each control can act; disabled in the others.
const ENABLED = {
  slower: LIVE, pace: LIVE, faster: LIVE,
  pause: ["running", "paused"], break: WALKING,
  aspect: LIVE, fullscreen: LIVE, save: LIVE, share: LIVE,
  again: ["ended"],
};
export const CONTROL_IDS = Object.keys(ENABLED);

const SCREEN = "The program's screen";
const WALK = "a white seed point in the middle of a black 640 by 350 screen, and a yellow " +
    "walker with a fading trail taking random steps around it";

// The picture's label: what it shows now.
function pictureLabel() {
  const replay = page.replay;
  switch (page.state) {
    case "loading": return SCREEN + ", while the program loads";
    case "failed": return SCREEN + ": the program could not start";
    case "paused": return SCREEN + ", paused: the seed point and the walker hold still";
    case "held": return SCREEN + ", held while the page is hidden";
    case "prompt": return SCREEN + " at the key prompt: " + consoleText();
    case "ended": return SCREEN + ", dimmed: the run has ended";
  }
  if (replay && replay.phase === "on its way") return SCREEN + ": a replayed run on its way to its picture";
  if (replay && replay.phase === "held") return SCREEN + ": the replayed run's picture, held";
  return SCREEN + ": " + WALK;
}

export function showLabel() {
  const label = pictureLabel();
  if (dom.canvas.getAttribute("aria-label") !== label) dom.canvas.setAttribute("aria-label", label);
}

export function showTitle() {
  let title = "Morvane";
  const M = page.module;
  if (page.replay && page.replay.phase === "on its way" && WALKING.includes(page.state)) {
    title = "Morvane - replaying";
  } else if (page.state === "running") {
    title = text(M._morvane_title());
  } else if (page.state === "paused") {
    title = "Morvane - paused";
  } else if (page.state === "held") {
    title = "Morvane - held";
  }
  document.title = title;
}

export function showPace() {
  if (page.module === null) return;
  dom.pace.value = String(page.module._morvane_pace_index());
  showTitle();
}

// The console's lines as one sentence: "*Break* Hit any key to return to system".
export function consoleText() {
  return page.console.split(/\r?\n|\r/).map((line) => line.trim()).filter((l) => l).join(" ");
}

export function showNotice(words, kind) {
  dom.notice.textContent = words;
  dom.notice.hidden = words === "";
  dom.notice.className = kind || "";
}

// The status line; a note ("saved", a replay's) stays until the next state says more.
export function say(words, note) {
  dom.status.textContent = words;
  if (note) dom.status.dataset.kind = "note";
  else delete dom.status.dataset.kind;
}

export function tapping() {
  return page.touch || matchMedia("(pointer: coarse)").matches;
}

export function enterState(state) {
  if (state === page.state) return;
  page.state = state;
  document.body.dataset.state = state;
  const focused = document.activeElement;
  for (const id of CONTROL_IDS) $(id).disabled = !ENABLED[id].includes(state);
  // A control that cannot act now gives the keyboard to the picture, where keys work, with its
  // ring when the control was used from the keyboard.
  if (focused !== null && focused.disabled) {
    dom.main.focus({ preventScroll: true, focusVisible: !page.lastPointer });
  }
  $("pause").setAttribute("aria-pressed", state === "paused" ? "true" : "false");
  if (state === "paused") {
    say("Paused. " + (tapping() ? "A tap on the picture" : "Any key, a click on the picture") +
        " or Pause again goes on.");
  } else if (state === "prompt") {
    say(consoleText());
    if (tapping()) showNotice("Tap the picture to continue", "prompt");
  } else if (state === "running" || state === "held") {
    if (dom.status.dataset.kind !== "note") say("");
  }
  if (state !== "prompt" && dom.notice.className === "prompt") showNotice("");
  showTitle();
  showLabel();
}

export function onProgramState(code) {
  if (page.state === "ended" || page.state === "failed") return;
  enterState(page.facts.states[code]);
}

export function fail(what, todo) {
  if (page.state === "failed") return;
  enterState("failed");
  document.body.dataset.failure = what;
  showNotice(what + " " + todo, "failed");
  say(what);
}
