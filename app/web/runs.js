// Runs shared and replayed: a link that carries the run file, a run file or a screenshot dropped
// on the page. A replay runs unpaced to its picture, holds there, and goes on at the pace after a
// key; a link's or a screenshot's picture is compared with the replay's.
import { COLUMNS, ROWS, dom, page, text } from "./context.js";
import { downloadBlob, stamp } from "./controls.js";
import { say, showLabel, showNotice, showTitle, tapping } from "./status.js";

// A run in a link: its run file deflated, in URL-safe base64, after "#run="; after "&picture=",
// a digest of its picture. Longer links than this are cut short by many mail and chat programs:
// the run file is offered instead.
const RUN_PREFIX = "#run=";
const PICTURE_PARAMETER = "&picture=";
const MOST_LINK = 32000;
const DROPPED = "morvane-dropped";  // the dropped file's bytes in base64, over the reload
const PROGRESS_AFTER_MS = 300;  // a replay that takes longer shows how far it got

async function streamed(bytes, stream) {
  const response = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await response.arrayBuffer());
}

async function packRun(words) {
  const packed = await streamed(new TextEncoder().encode(words), new CompressionStream("deflate-raw"));
  let binary = "";
  for (let i = 0; i < packed.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, packed.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

async function unpackRun(packed) {
  const binary = atob(packed.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return streamed(bytes, new DecompressionStream("deflate-raw"));
}

// The raster as it stands, RGBA at 640 x 350. The next picture is drawn whole again.
function rasterRgba() {
  const M = page.module;
  const patch = JSON.parse(text(M._morvane_picture(1, 1, 1)));
  page.layoutDirty = true;
  return M.HEAPU8.slice(patch.pixels, patch.pixels + COLUMNS * ROWS * 4);
}

// The report's light grey, which the walk never draws: text rows (14 pixels) that hold it are
// left out of the digest (a link made at the key prompt replays to the picture under the report).
const GREY = [0xAA, 0xAA, 0xAA];
const TEXT_ROW = 14;

function textRows(rgba) {
  let rows = 0;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rgba[i] === GREY[0] && rgba[i + 1] === GREY[1] && rgba[i + 2] === GREY[2]) {
      rows |= 1 << Math.floor(i / 4 / COLUMNS / TEXT_ROW);
    }
  }
  return rows;
}

// "DIGEST" of the picture, or "DIGEST.ROWS" with the text rows left out as a bit mask.
function pictureDigest(rgba, rows) {
  let h = 2166136261;
  for (let i = 0; i < rgba.length; i += 4) {
    if (rows & (1 << Math.floor(i / 4 / COLUMNS / TEXT_ROW))) continue;
    h = Math.imul(h ^ (rgba[i] | (rgba[i + 1] << 8) | (rgba[i + 2] << 16)), 16777619);
  }
  return (h >>> 0).toString(16).padStart(8, "0") + (rows ? "." + rows.toString(16) : "");
}

export async function shareRun() {
  // The run and its picture together, before the walk goes on while the run is packed.
  const words = text(page.module._morvane_run_text(0));
  const rgba = rasterRgba();
  const digest = pictureDigest(rgba, textRows(rgba));
  const link = location.href.split("#")[0] + RUN_PREFIX + await packRun(words) +
      PICTURE_PARAMETER + digest;
  if (link.length > MOST_LINK) {
    dom.shareLink.hidden = true;
    const name = stamp() + "-run.txt";
    downloadBlob(name, new Blob([words], { type: "text/plain" }));
    say("The run is too long for a link: saved as " + name + "; drop it on the page to replay it.",
        true);
    return;
  }
  dom.shareLink.href = link;
  dom.shareLink.hidden = false;
  say("The link replays this run:", true);
  if (navigator.clipboard) {
    navigator.clipboard.writeText(link).then(
        () => say("The link is copied; it replays this run:", true), () => {});
  }
}

// A run file's or a screenshot's bytes as the run the next run replays: null, or why not.
function loadRun(bytes) {
  const M = page.module;
  const at = M._morvane_buffer(bytes.length);
  M.HEAPU8.set(bytes, at);
  return M._morvane_load_run() === 0 ? null : text(M._morvane_run_error());
}

function base64(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary);
}

function unbase64(packed) {
  const binary = atob(packed);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// The run a link or a dropped file asked for, loaded for the run about to start: a note for the
// status line.
export async function askedReplay() {
  let bytes = null;
  const replay = { what: "", phase: "on its way", digest: null, started: 0, shown: 0 };
  const dropped = sessionStorage.getItem(DROPPED);
  if (dropped !== null) {
    sessionStorage.removeItem(DROPPED);
    bytes = unbase64(dropped);
    replay.what = "the dropped run";
  } else if (location.hash.startsWith(RUN_PREFIX)) {
    replay.what = "the link's run";
    const [packed, digest] = location.hash.slice(RUN_PREFIX.length).split(PICTURE_PARAMETER);
    if (/^[0-9a-f]{8}(\.[0-9a-f]+)?$/.test(digest || "")) replay.digest = digest;
    try {
      bytes = await unpackRun(packed);
    } catch (error) {
      return "The link's run cannot be read: the link is damaged or cut short.";
    }
  }
  if (bytes === null) return "";
  const why = loadRun(bytes);
  if (why !== null) return "The run cannot be replayed: " + why + ".";
  page.replay = replay;
  return "Replaying " + replay.what + ".";
}

// The replay reached its picture: held there, checked against its run's log and the picture it
// came with (a screenshot's own pixels, or a link's digest).
function reached(replay) {
  replay.phase = "held";
  showNotice("");
  let fault = text(page.module._morvane_replay_check());
  if (fault === "" && replay.digest !== null) {
    const rows = parseInt(replay.digest.split(".")[1] || "0", 16);
    if (pictureDigest(rasterRgba(), rows) !== replay.digest) {
      fault = "the run does not match the picture the link was made from";
    }
  }
  const mismatch = fault === "" ? "" : " " + fault[0].toUpperCase() + fault.slice(1) + ".";
  replay.mismatch = mismatch;
  document.body.dataset.replayCheck = fault === "" ? "match" : "mismatch";
  say("The replayed run's picture." + mismatch +
      (tapping() ? " A tap on the picture goes on." : " Any key goes on."), true);
  showTitle();
  showLabel();
}

// After each slice of the walk, and before each wait: how far a replay has got.
page.onChanged = (now) => {
  const replay = page.replay;
  if (replay === null) return;
  if (replay.phase === "on its way") {
    if (now && page.module._morvane_holding() === 1) {
      reached(replay);
      return;
    }
    const time = performance.now();
    if (replay.started === 0) replay.started = time;
    if (time - replay.started > PROGRESS_AFTER_MS && time - replay.shown > 100) {
      replay.shown = time;
      const progress = page.module._morvane_replay_progress();
      if (progress >= 0) {
        showNotice("Replaying " + replay.what + " to its picture: " +
                   Math.floor(progress * 100) + "%", "loading");
      }
    }
  } else if (replay.phase === "held" && !now) {
    replay.phase = "gone on";
    say(replay.mismatch ? replay.mismatch.trim() : "", replay.mismatch !== "");
    showTitle();
    showLabel();
  }
};

// A run file or a screenshot dropped anywhere on the page: the page starts again, replaying it.
async function dropped(event) {
  event.preventDefault();
  const file = event.dataTransfer.files[0];
  if (!file || page.module === null) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const why = loadRun(bytes);
  if (why !== null) {
    say(file.name + ": " + why + ".", true);
    return;
  }
  try {
    sessionStorage.setItem(DROPPED, base64(bytes));
  } catch (error) {
    say(file.name + ": too large to keep over the page's new start (" + error.name + ").", true);
    return;
  }
  location.reload();
}

// No drop anywhere on the page opens the file in the browser instead.
export function watchDrops() {
  document.addEventListener("dragover", (e) => e.preventDefault());
  document.addEventListener("drop", dropped);
}
