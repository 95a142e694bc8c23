// How often the walk is shown while it runs, chosen once at load from what a picture costs.
import { $, dom, page } from "./context.js";

// A picture costs the browser's renderer and compositor about the same whatever changed, and
// that cost differs a thousandfold between browsers: next to nothing with a GPU, tens of
// milliseconds of a core where WebKit composites through a software GL. So it is measured once at
// load, before the first run: the animation frames' spacing while each frame changes one corner
// pixel of the canvas (black to nearly black, which nobody sees), less their spacing while none
// does (measured twice where the first says nothing, as a busy machine can hide it once). A
// picture that holds the next frame back by `cost` ms is shown at most PICTURE_BUDGET_MS / cost
// times a second; one that does not (a delay under NO_COST_MS is timing noise) as often as the
// window, 60. Chromium without a GPU pays 5 to 7 ms a picture in its GPU
// process, out of the page's sight and without delaying a frame: there a renderer that WebGL
// names as software caps the rate at 12. WebKit names every renderer "Apple GPU"; off Apple's own
// systems (WebKitGTK, WPE) it composites through Mesa, whose threads spread a picture's cost over
// every core, so that on a machine with cores to spare no frame shows it (about 100 ms of a core a
// picture, measured): there a picture is taken to cost MASKED_COST_MS.
const PICTURE_RATES = [60, 30, 20, 15, 12, 10, 6, 5, 4, 3, 2, 1];
const PICTURE_BUDGET_MS = 25;  // of each second, at most, that the pictures hold the frames back
const NO_COST_MS = 8;          // half a frame at 60 a second
const PROBE_FRAMES = 12;       // of each kind
const SOFTWARE_CAP = 12;
const MASKED_RENDERER = /^apple gpu$/i;
const MASKED_COST_MS = 100;
// Software renderers as WebGL names them (Chromium's SwiftShader, Mesa's llvmpipe and softpipe,
// Windows' Basic Render Driver, "Apple Software Renderer" and the like).
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software|basic render/i;

// The walk's slices come at least this often however few the pictures, so that a key reaches
// the program within a twelfth of a second.
export const LEAST_SLICES = 12;

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  return sorted[sorted.length >> 1];
}

// How long a changed picture holds the next animation frame back, in ms.
async function measurePictureCost() {
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  const canvas = dom.canvas;
  const context = canvas.getContext("2d", { alpha: false });
  const ratio = window.devicePixelRatio || 1;  // the canvas at the size the pictures will have
  canvas.width = Math.max(1, Math.round(dom.main.clientWidth * ratio));
  canvas.height = Math.max(1, Math.round(dom.main.clientHeight * ratio));
  const spacing = async (change) => {
    const intervals = [];
    let last = await frame();
    for (let i = 0; i < PROBE_FRAMES; ++i) {
      if (change) {
        context.fillStyle = i % 2 === 0 ? "#010101" : "#000";
        context.fillRect(0, 0, 1, 1);
      }
      const now = await frame();
      intervals.push(now - last);
      last = now;
    }
    return median(intervals);
  };
  const idle = await spacing(false);
  const changing = await spacing(true);
  context.fillStyle = "#000";
  context.fillRect(0, 0, 1, 1);
  return Math.max(0, changing - idle);
}

// What WebGL names as the renderer ("" where it hides it), from a throw-away context that is
// never shown; null without WebGL or with only a major performance caveat.
function webglRenderer() {
  let gl = null;
  try {
    gl = document.createElement("canvas").getContext(
        "webgl", { failIfMajorPerformanceCaveat: true, antialias: false, depth: false });
  } catch (error) {
    gl = null;
  }
  if (gl === null) return null;
  const info = gl.getExtension("WEBGL_debug_renderer_info");
  const renderer = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
  const lose = gl.getExtension("WEBGL_lose_context");
  if (lose) lose.loseContext();
  return renderer;
}

// Resolves once the rate is chosen; the key help says which and why (`<body data-pictures>`).
export async function choosePictureRate() {
  let cost = await measurePictureCost();
  if (cost < NO_COST_MS) cost = Math.max(cost, await measurePictureCost());
  page.pictureCostMs = cost;
  let rate = PICTURE_RATES[0];
  let why = "a picture costs this browser next to nothing, so as often as the window.";
  if (cost >= NO_COST_MS) {
    rate = PICTURE_RATES.find((r) => r * cost <= PICTURE_BUDGET_MS) || 1;
    why = "each picture holds this browser's drawing back about " + Math.round(cost) + " ms.";
  } else {
    // Asked only where pictures cost no measurable time: WebGL on a software GL is not free.
    const renderer = webglRenderer();
    page.renderer = renderer || "";
    const apple = /Mac|iPhone|iPad|iPod/.test(navigator.platform || "");
    if (renderer !== null && MASKED_RENDERER.test(renderer) && !apple) {
      cost = MASKED_COST_MS;
      page.pictureCostMs = cost;
      rate = PICTURE_RATES.find((r) => r * cost <= PICTURE_BUDGET_MS) || 1;
      why = "this browser hides its renderer and, away from Apple's systems, draws through a " +
            "software GL whose every picture costs about " + cost + " ms of a core.";
    } else if (renderer === null || SOFTWARE_RENDERER.test(renderer)) {
      rate = SOFTWARE_CAP;
      why = "this browser draws without a GPU, where every picture costs a few milliseconds " +
            "of a core.";
    }
  }
  page.picturesPerSecond = rate;
  document.body.dataset.pictures = String(rate);
  $("rate").textContent = "The walk is shown " + rate + " times a second: " + why;
}
