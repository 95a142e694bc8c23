"""What the page's tests share: the local server, in-page probes over the canvas and the
program, the PNG reader, and a test case that opens a fresh page for each test."""
import os
import struct
import subprocess
import sys
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BUILD_WEB = os.path.join(ROOT, "build-web")
RECORD = ""  # the desktop morvane-record, when given

# In-page helpers over the canvas: a digest of its pixels, the canvas pixel at the centre of a
# raster pixel, light-grey text pixels over raster rows, and a screenshot compared with the picture
# drawn whole from the raster (whole-number nearest, then smooth to the size by the canvas's own
# bilinear filter, nearest alone when exact, letterboxed in black).
HELPERS = r"""
window.__probe = {
  canvas() { return document.getElementById("screen"); },
  image() { const c = this.canvas(); return c.getContext("2d").getImageData(0, 0, c.width, c.height); },
  layout() { const l = morvanePage.layout; return l && [l.x, l.y, l.w, l.h, l.scaleX, l.scaleY, l.exact ? 1 : 0]; },
  digest() {
    const d = this.image().data;
    let h = 2166136261;
    for (let i = 0; i < d.length; i += 4) {
      h = Math.imul(h ^ (d[i] | (d[i + 1] << 8) | (d[i + 2] << 16)), 16777619);
    }
    return h >>> 0;
  },
  rasterPixel(column, row) {
    const [x, y, w, h] = this.layout();
    const cx = Math.floor(x + (column + 0.5) * w / 640);
    const cy = Math.floor(y + (row + 0.5) * h / 350);
    const d = this.canvas().getContext("2d").getImageData(cx, cy, 1, 1).data;
    return [d[0], d[1], d[2]];
  },
  greyInRows(top, bottom) {
    const [x, y, w, h] = this.layout();
    const y0 = Math.floor(y + top * h / 350), y1 = Math.ceil(y + bottom * h / 350);
    const d = this.canvas().getContext("2d").getImageData(x, y0, Math.ceil(w * 256 / 640), y1 - y0).data;
    let count = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 120 && Math.abs(d[i] - d[i + 1]) < 8 && Math.abs(d[i + 1] - d[i + 2]) < 8) ++count;
    }
    return count;
  },
  // The raster as it stands, RGBA at 640 x 350: its address. The page's next picture is whole.
  rgba() {
    morvanePage.layoutDirty = true;
    return JSON.parse(Module.UTF8ToString(Module._morvane_picture(1, 1, 1))).pixels;
  },
  // The raster's palette indices as hex, two digits a pixel.
  raster() {
    const at = this.rgba(), px = Module.HEAPU8, hex = [];
    for (let i = at; i < at + 640 * 350 * 4; i += 4) {
      hex.push(PALETTE.indexOf((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]).toString(16).padStart(2, "0"));
    }
    return hex.join("");
  },
  // The picture drawn whole from the raster as it stands.
  whole(width, height) {
    const at = this.rgba();
    const source = document.createElement("canvas");
    source.width = 640; source.height = 350;
    source.getContext("2d").putImageData(
        new ImageData(new Uint8ClampedArray(Module.HEAPU8.slice(at, at + 640 * 350 * 4).buffer), 640, 350), 0, 0);
    const [x, y, w, h, sx, sy, exact] = this.layout();
    const scaled = document.createElement("canvas");
    scaled.width = 640 * sx; scaled.height = 350 * sy;
    const s = scaled.getContext("2d");
    s.imageSmoothingEnabled = false;
    s.drawImage(source, 0, 0, scaled.width, scaled.height);
    const reference = document.createElement("canvas");
    reference.width = width; reference.height = height;
    const r = reference.getContext("2d", { alpha: false });
    r.fillStyle = "#000";
    r.fillRect(0, 0, width, height);
    r.imageSmoothingEnabled = !exact;
    r.imageSmoothingQuality = "low";
    r.drawImage(scaled, x, y, w, h);
    return r.getImageData(0, 0, width, height).data;
  },
  async compareShot(base64, border) {
    const image = new Image();
    image.src = "data:image/png;base64," + base64;
    await image.decode();
    const width = image.width, height = image.height;
    const shot = document.createElement("canvas");
    shot.width = width; shot.height = height;
    const s = shot.getContext("2d");
    s.drawImage(image, 0, 0);
    const got = s.getImageData(0, 0, width, height).data;
    const want = this.whole(width, height);
    let differ = 0, most = 0, lit = 0;
    for (let row = border; row < height - border; ++row) {
      for (let column = border; column < width - border; ++column) {
        const i = (row * width + column) * 4;
        const d = Math.max(Math.abs(got[i] - want[i]), Math.abs(got[i + 1] - want[i + 1]),
                           Math.abs(got[i + 2] - want[i + 2]));
        if (d > 0) ++differ;
        if (d > most) most = d;
        if (want[i] + want[i + 1] + want[i + 2] > 0) ++lit;
      }
    }
    return { differ, most, lit, size: [width, height] };
  },
};
"""
# Screen mode 9's sixteen colours.
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SEED = (199, 175)  # world (0, 0) through the window


def png_phys(path):
    """The pHYs chunk's (pixels a unit across, down, unit), or None."""
    with open(path, "rb") as f:
        data = f.read()
    at = 8
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"pHYs":
            return struct.unpack(">IIB", data[at + 8:at + 17])
        at += 12 + size
    return None


def read_png(path):
    """Width, height, palette and indices of a 4-bit palette PNG without filters."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    at, idat, palette = 8, b"", []
    while at < len(data):
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + size]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (4, 3), path
        elif kind == b"PLTE":
            palette = [int.from_bytes(body[i:i + 3], "big") for i in range(0, len(body), 3)]
        elif kind == b"IDAT":
            idat += body
        at += 12 + size
    raw = zlib.decompress(idat)
    stride = (width + 1) // 2 + 1
    indices = bytearray()
    for row in range(height):
        line = raw[row * stride:(row + 1) * stride]
        assert line[0] == 0, "filter"
        pixels = bytearray()
        for byte in line[1:]:
            pixels += bytes((byte >> 4, byte & 15))
        indices += pixels[:width]
    return width, height, palette, bytes(indices)


CONTROLS = ["slower", "pace", "faster", "pause", "break", "aspect", "fullscreen", "save", "share"]
BREAK_PROMPT = "*Break*\\r\\nHit any key to return to system"


def budgets(browser):
    """The points plotted, read 30 times over more than half a second: each reading a whole number
    of the pace's budgets, one budget for each picture the page shows."""
    readings = []
    for _ in range(30):
        readings.append(browser.evaluate("Module._morvane_points_plotted()"))
        time.sleep(0.02)
    return readings


def assert_picture_rate(test, browser, pictures):
    """The page shows the walk `pictures` times a second, says so in its key help, and the walk's
    budgets at the default pace follow: 6,000 / slices points each, in one slice a picture and
    at least 12 slices a second."""
    test.assertEqual(browser.evaluate("document.body.dataset.pictures"), str(pictures))
    test.assertIn(f"shown {pictures} times a second",
                  browser.evaluate("document.getElementById('rate').textContent"))
    test.assertEqual(browser.evaluate("document.title"), "Morvane - 6000 points/s")
    readings = budgets(browser)
    test.assertGreater(readings[-1], readings[0], "the walk plots")
    test.assertEqual({r % (6000 // max(pictures, 12)) for r in readings}, {0}, readings)
    if pictures > 12:
        test.assertTrue(any(r % 500 for r in readings), f"budgets of 500 points: {readings}")


def serve(root):
    server = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "scripts", "serve-web"), "--root", root],
        stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    if "http://127.0.0.1:" not in line:
        server.kill()
        raise RuntimeError(f"the server did not start: {line!r}")
    return server, line.split()[-1]


def stop(server):
    server.terminate()
    server.wait(timeout=10)
    server.stdout.close()



class PageCase(unittest.TestCase):
    """A fresh page for each test, in one browser for the class: one fault fails one test. The
    picture area is 1280 x 960 (a 4:3 picture of twice the raster across, nearest, then smooth
    down the rows) unless a test sets another."""

    WIDTH, HEIGHT = 1280, 960

    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(BUILD_WEB)
        cls.browser = cdp.Browser(1024, 700)
        cls.browser.call("Page.enable")
        cls.nav = None

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        stop(cls.server)

    def setUp(self):
        b = self.browser
        b.call("Emulation.setTouchEmulationEnabled", {"enabled": False})
        b.call("Emulation.clearDeviceMetricsOverride")
        self.open_fresh(self.url)
        if type(self).nav is None:
            type(self).nav = self.evaluate(
                "document.body.clientHeight - document.getElementById('main').clientHeight")
        self.use_size(self.WIDTH, self.HEIGHT)

    def open_fresh(self, url):
        b = self.browser
        b.call("Page.navigate", {"url": "about:blank"})
        b.wait_for("document.readyState === 'complete' && location.href === 'about:blank'",
                   what="a blank page")
        b.call("Page.navigate", {"url": url})
        b.wait_for("document.body && document.body.dataset.state === 'running'", what="the run")
        self.probe()

    def probe(self):
        self.browser.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")

    def use_size(self, width, height):
        """A picture area of width x height: the window as high again as what is below it at
        that width."""
        metrics = {"width": width, "height": height + self.nav, "deviceScaleFactor": 1,
                   "mobile": False}
        self.browser.call("Emulation.setDeviceMetricsOverride", metrics)
        below = self.evaluate(
            "document.body.clientHeight - document.getElementById('main').clientHeight")
        if below != self.nav:
            metrics["height"] = height + below
            self.browser.call("Emulation.setDeviceMetricsOverride", metrics)
        self.browser.wait_for(f"(() => {{ const m = document.getElementById('main');"
                              f" return m.clientWidth === {width} && m.clientHeight === {height}"
                              f" && __probe.layout() !== null && __probe.layout()[2] > 0; }})()",
                              timeout=5, what=f"a picture area of {width} x {height}")

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def digest(self):
        return self.evaluate("__probe.digest()")

    def state(self):
        return self.evaluate("document.body.dataset.state")

    def status(self):
        return self.evaluate("document.getElementById('status').textContent")

    def click(self, selector):
        self.browser.click(*self.browser.centre(selector))

    def click_picture(self):
        """A click on the picture: a keystroke to the program."""
        self.click("#main")

    def settled(self):
        """The digest and the points plotted once a batch begun before the last key has landed."""
        time.sleep(0.4)
        return self.digest(), self.evaluate("Module._morvane_points_plotted()")

    def assert_held(self):
        held, plotted = self.settled()
        time.sleep(0.8)
        self.assertEqual(self.digest(), held)
        self.assertEqual(self.evaluate("Module._morvane_points_plotted()"), plotted)
        return held

    def assert_moving(self):
        moving, plotted = self.settled()
        self.browser.wait_for(f"__probe.digest() !== {moving} && "
                              f"Module._morvane_points_plotted() > {plotted}", timeout=5,
                              what="the walk moving")

    def wait_state(self, state, what=None):
        self.browser.wait_for(f"document.body.dataset.state === '{state}'", timeout=5,
                              what=what or f"the state {state}")

    def end_prompt_and_run_again(self):
        self.click_picture()
        self.wait_state("ended", "the end of the run")
        self.click("#again")
        self.wait_state("running", "a new run")
        self.assertEqual(self.evaluate("document.activeElement.id"), "main")

    def shot(self, width, height):
        """The page's pixels at the picture area, compared with the picture drawn whole."""
        data = self.browser.call("Page.captureScreenshot", {
            "format": "png", "clip": {"x": 0, "y": 0, "width": width, "height": height,
                                      "scale": 1}})["data"]
        # The focus ring is drawn over the picture's edge: three pixels left out.
        return self.evaluate(f"__probe.compareShot({data!r}, 3)")


def main(doc):
    """The tests of the calling module, with the build's folder and the record tool as given."""
    import argparse
    global BUILD_WEB, RECORD
    parser = argparse.ArgumentParser(description=doc)
    parser.add_argument("--build-web", default=BUILD_WEB)
    parser.add_argument("--record", default="", help="the desktop morvane-record, to replay the "
                        "saved picture's run")
    args, rest = parser.parse_known_args()
    BUILD_WEB = os.path.abspath(args.build_web)
    RECORD = os.path.abspath(args.record) if args.record else ""
    unittest.main(module="__main__", argv=[sys.argv[0], "-v"] + rest)
