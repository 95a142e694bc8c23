// How often the walk is shown while it runs, chosen once at load from how the browser renders.
import { $, page } from "./context.js";

// Software renderers as WebGL names them (Chromium's SwiftShader, Mesa's llvmpipe and softpipe,
// Windows' Basic Render Driver, "Apple Software Renderer" and the like).
const SOFTWARE_RENDERER = /swiftshader|llvmpipe|softpipe|software|basic render/i;

// Where the browser renders with a GPU a picture costs it next to nothing, so the walk is shown
// 60 times a second as in the window; without one every picture costs the renderer and the
// compositor a few milliseconds of a core, so 12. Found once at load from a throw-away WebGL
// context that is never shown: no WebGL (or only with a major performance caveat) or a
// software renderer means no GPU. A browser that hides the renderer's name is taken to have one.
export function choosePictureRate() {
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
