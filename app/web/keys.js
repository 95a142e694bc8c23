// Keys: KeyboardEvent.code as its USB usage, the host's own keys by the program's table, and
// everything else to the program's key translation as the window's keys.
import { dom, page } from "./context.js";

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

export const USAGE_PAUSE = USAGES.Pause;
const USAGE_SPACE = USAGES.Space;  // the keystroke a tap on the picture, or Pause again, gives

// What each of the host's keys does here, by the action's name in the program's table; filled in
// by the controls.
export const hostActions = {};

// The modifiers held, as the bits the program's key translation reads.
function modifiers(event) {
  const bits = page.facts.modifiers;
  return (event.ctrlKey ? bits.ctrl : 0) | (event.altKey ? bits.alt : 0) |
      (event.shiftKey ? bits.shift : 0) | (event.metaKey ? bits.gui : 0);
}

function wakeProgram() {
  const wake = page.module.morvaneWakeInput;
  if (wake) setTimeout(wake, 0);
}

export function sendKey(usage, pressed, mods) {
  if (pressed) page.keysDown.add(usage);
  else page.keysDown.delete(usage);
  page.module._morvane_key(usage, pressed ? 1 : 0, mods);
  wakeProgram();
}

// An ordinary keystroke, pressed and released: what a tap on the picture and Pause again give.
export function keystroke() {
  sendKey(USAGE_SPACE, true, 0);
  sendKey(USAGE_SPACE, false, 0);
}

// The break key, as the window's close button sends it: it ends the run even during a pause.
export function pressBreak() {
  page.module._morvane_break();
  wakeProgram();
}

// Everything the page sent as pressed is released, so that no key stays held for the program
// once the page no longer sees the keyboard (its focus left, the tab hidden).
export function releaseAll() {
  page.hostKeysHeld.clear();
  if (page.module === null || page.keysDown.size === 0) return;
  for (const usage of Array.from(page.keysDown)) sendKey(usage, false, 0);
}

// The page's own keys, as the window's: never seen by the program. Returns "page" when the
// page took it, "browser" when the browser should (Tab moves the focus), else null.
function hostKey(event, usage, pressed) {
  if (event.code === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) return "browser";
  if (!pressed) {
    if (!page.hostKeysHeld.has(usage)) return null;
    page.hostKeysHeld.delete(usage);
    return "page";
  }
  const index = page.module._morvane_host_key(usage, modifiers(event));
  if (index < 0) return null;
  const key = page.facts.hostKeys[index];
  if (!event.repeat || key.repeats) hostActions[key.action]();
  page.hostKeysHeld.add(usage);
  return "page";
}

function onKey(event, pressed) {
  page.lastPointer = false;
  if (page.module === null || page.facts === null) return;
  const usage = USAGES[event.code];
  if (usage === undefined) return;
  const host = hostKey(event, usage, pressed);
  if (host === "browser") return;
  event.preventDefault();
  if (host === null && page.state !== "ended") sendKey(usage, pressed, modifiers(event));
}

// A press on the picture is a keystroke: it ends a pause and the key prompt as a key does.
function onPicturePress(event) {
  page.lastPointer = true;
  page.touch = event.pointerType === "touch";
  if (event.button !== 0) return;
  dom.main.focus({ preventScroll: true });
  if (page.module === null || !["running", "paused", "prompt"].includes(page.state)) return;
  event.preventDefault();
  sendKey(USAGE_SPACE, true, 0);
}

function onPictureRelease() {
  if (page.module !== null && page.keysDown.has(USAGE_SPACE)) sendKey(USAGE_SPACE, false, 0);
}

export function watchKeys() {
  dom.main.addEventListener("keydown", (e) => onKey(e, true));
  dom.main.addEventListener("keyup", (e) => onKey(e, false));
  dom.main.addEventListener("pointerdown", onPicturePress);
  dom.main.addEventListener("pointerup", onPictureRelease);
  dom.main.addEventListener("pointercancel", onPictureRelease);
  dom.main.addEventListener("blur", releaseAll);
  window.addEventListener("blur", releaseAll);
}
