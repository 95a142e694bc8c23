// The picture: the raster on the canvas, whole-number nearest and then smooth to the size, as in
// the window. Only what changed is drawn again, each pixel exactly as a whole redraw gives it.
import { COLUMNS, ROWS, dom, json, page } from "./context.js";

const context = dom.canvas.getContext("2d", { alpha: false });
const scaled = document.createElement("canvas");  // the raster enlarged by whole numbers, nearest
const scaledContext = scaled.getContext("2d");

// The canvas takes the picture area's whole device pixels, and its box is set to exactly that
// size: a box of a fraction of a pixel more (a wrapped line of 19.6 pixels above it) would have
// the browser resample the whole picture.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const area = dom.main.getBoundingClientRect();
  const width = Math.max(1, Math.floor(area.width * ratio + 0.01));
  const height = Math.max(1, Math.floor(area.height * ratio + 0.01));
  let resized = false;
  if (dom.canvas.width !== width || dom.canvas.height !== height) {
    dom.canvas.width = width;
    dom.canvas.height = height;
    resized = true;
  }
  const cssWidth = width / ratio + "px", cssHeight = height / ratio + "px";
  if (dom.canvas.style.width !== cssWidth) dom.canvas.style.width = cssWidth;
  if (dom.canvas.style.height !== cssHeight) dom.canvas.style.height = cssHeight;
  const M = page.module;
  const layout = json(M._morvane_layout(width, height, page.squarePixels ? 1 : 0));
  if (!resized && page.layout !== null && JSON.stringify(layout) === JSON.stringify(page.layout)) {
    return false;
  }
  page.layout = layout;
  if (scaled.width !== COLUMNS * layout.scaleX || scaled.height !== ROWS * layout.scaleY) {
    scaled.width = COLUMNS * layout.scaleX;
    scaled.height = ROWS * layout.scaleY;
  }
  return true;
}

// The changed rectangle of the raster is put into `scaled`, and only the canvas pixels that sample
// it are drawn again (the smooth step reads one pixel around each).
export function draw() {
  const M = page.module;
  if (M === null) return;
  const all = fitCanvas() || page.layoutDirty;
  page.layoutDirty = false;
  const { x, y, w, h, scaleX, scaleY, exact } = page.layout;
  const patch = json(M._morvane_picture(all ? 1 : 0, scaleX, scaleY));
  if (patch === null) return;
  const data = new Uint8ClampedArray(M.HEAPU8.buffer, patch.pixels, patch.w * patch.h * 4);
  scaledContext.putImageData(new ImageData(data, patch.w, patch.h), patch.x, patch.y);
  let left = x, top = y, right = x + w, bottom = y + h;
  if (all) {
    context.fillStyle = "#000";
    context.fillRect(0, 0, dom.canvas.width, dom.canvas.height);
  } else {
    const fx = w / scaled.width, fy = h / scaled.height;
    left = Math.max(left, Math.floor(x + (patch.x - 1) * fx) - 1);
    top = Math.max(top, Math.floor(y + (patch.y - 1) * fy) - 1);
    right = Math.min(right, Math.ceil(x + (patch.x + patch.w + 1) * fx) + 1);
    bottom = Math.min(bottom, Math.ceil(y + (patch.y + patch.h + 1) * fy) + 1);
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

// Everything again at the next animation frame: the picture area changed, or the aspect.
export function relayout() {
  page.layoutDirty = true;
  if (page.frameRequested) return;
  page.frameRequested = true;
  requestAnimationFrame(() => {
    page.frameRequested = false;
    draw();
  });
}

// Called by the program after each slice of the walk (`now` 0), and before it waits (1): the
// picture may have changed. The walk's own slices are the clock: no animation frames are
// requested while it runs.
export function changed(now) {
  if (page.onChanged) page.onChanged(now);
  const time = performance.now();
  if (!now && time - page.lastDraw < page.frameMs - 2) return;
  page.lastDraw = time;
  draw();
}

// The picture area's size follows the window, full screen and anything around it.
export function watchArea() {
  window.addEventListener("resize", relayout);
  if (window.ResizeObserver) new ResizeObserver(relayout).observe(dom.main);
}
