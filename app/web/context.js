// What every part of the page shares: its elements, its state, and the program once it runs.

export const COLUMNS = 640;
export const ROWS = 350;

export const $ = (id) => document.getElementById(id);

export const dom = {
  main: $("main"),
  canvas: $("screen"),
  status: $("status"),
  notice: $("notice"),
  pace: $("pace"),
  shareLink: $("share-link"),
};

// The page's states: loading, failed, then running, paused, prompt or held (the program's), then
// ended.
export const LIVE = ["running", "paused", "prompt", "held", "ended"];
export const WALKING = ["running", "paused", "held"];

export const page = {
  module: null,      // the program, once it runs
  facts: null,       // what the program tells of itself (morvane_facts)
  state: "loading",
  squarePixels: false,
  frameRequested: false,
  lastDraw: -1e9,
  picturesPerSecond: 12,  // the walk's pictures while it runs, chosen from what one costs
  pictureCostMs: 0,       // how long a changed picture held the next frame back at load
  renderer: "",           // what WebGL named as the renderer, where it was asked
  frameMs: 0,             // the walk's pictures at most this often (the rate the run keeps)
  layoutDirty: true,
  layout: null,           // {x, y, w, h, scaleX, scaleY, exact} in device pixels
  keysDown: new Set(),    // usages the page has sent as pressed
  hostKeysHeld: new Set(),
  console: "",
  touch: false,           // the last pointer was a finger
  lastPointer: false,     // the last input was a pointer rather than a key
  replay: null,           // a replayed run: {what, phase: "on its way" | "held" | "gone on", picture}
};

// The program's string at `address`, or null for a null pointer.
export function text(address) {
  return address === 0 ? null : page.module.UTF8ToString(address);
}

export function json(address) {
  const value = text(address);
  return value === null ? null : JSON.parse(value);
}
