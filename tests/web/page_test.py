#!/usr/bin/env python3
"""The page in a real browser: headless chromium loads it from the local server, keys are sent
over the DevTools protocol, and the canvas's pixels are read back."""
import argparse
import glob
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
BUILD_WEB = os.path.join(ROOT, "build-web")

# In-page helpers over the canvas: a digest of its pixels, the canvas pixel at the centre of a
# raster pixel, pixels outside the palette, and light-grey text pixels over raster rows.
HELPERS = r"""
window.__probe = {
  canvas() { return document.getElementById("screen"); },
  image() { const c = this.canvas(); return c.getContext("2d").getImageData(0, 0, c.width, c.height); },
  layout() {
    const c = this.canvas();
    const at = Module._morvane_layout(c.width, c.height, morvanePage.squarePixels ? 1 : 0) >> 2;
    return Array.from(Module.HEAP32.subarray(at, at + 7));
  },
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
  nonPalette() {
    const palette = new Set(PALETTE);
    const d = this.image().data;
    let count = 0;
    for (let i = 0; i < d.length; i += 4) {
      if (!palette.has((d[i] << 16) | (d[i + 1] << 8) | d[i + 2])) ++count;
    }
    return count;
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
};
"""
# Screen mode 9's sixteen colours.
PALETTE = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
           0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
SEED = (199, 175)  # world (0, 0) through the window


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


class Page(unittest.TestCase):
    """One page, one run after another: the tests follow each other in name order."""

    @classmethod
    def setUpClass(cls):
        cls.server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "scripts", "serve-web"), "--root", BUILD_WEB],
            stdout=subprocess.PIPE, text=True)
        line = cls.server.stdout.readline()
        if "http://127.0.0.1:" not in line:
            cls.server.kill()
            raise RuntimeError(f"the server did not start: {line!r}")
        cls.url = line.split()[-1]
        cls.browser = cdp.Browser(1024, 700)
        b = cls.browser
        b.call("Page.enable")
        b.call("Page.navigate", {"url": cls.url})
        b.wait_for("document.body && document.body.dataset.state === 'running'", what="the run")
        b.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")
        # A 4:3 picture of 1280 x 960: twice the raster across, nearest, then smooth down the rows.
        cls.nav = b.evaluate("document.querySelector('nav').offsetHeight")
        cls.use_size(1280, 960)

    @classmethod
    def use_size(cls, width, height):
        cls.browser.call("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": height + cls.nav, "deviceScaleFactor": 1,
                          "mobile": False})
        cls.browser.wait_for(f"__probe.canvas().width === {width} && "
                             f"__probe.canvas().height === {height}", timeout=5,
                             what=f"a canvas of {width} x {height}")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.server.terminate()
        cls.server.wait(timeout=10)
        cls.server.stdout.close()

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def digest(self):
        return self.evaluate("__probe.digest()")

    def test_1_seed_point_is_white_at_the_start(self):
        self.browser.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]}).join() === '255,255,255'",
                              timeout=5, what="the white seed point")
        self.assertEqual(self.evaluate("document.title"), "Morvane - 6000 points/s")
        self.assertEqual(self.evaluate("document.activeElement.id"), "main")

    def test_2_the_walker_moves(self):
        first = self.digest()
        self.browser.wait_for(f"__probe.digest() !== {first}", timeout=5, what="a change")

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

    def test_3_pause_holds_the_picture_and_a_letter_resumes(self):
        b = self.browser
        pause_keys = [
            ("Pause", lambda: b.key("Pause", "Pause", 19)),
            ("Ctrl+Num Lock", lambda: b.chord("Control", "NumLock", "NumLock", 144)),
            ("Ctrl+F10", lambda: b.chord("Control", "F10", "F10", 121)),
        ]
        for name, press in pause_keys:
            with self.subTest(name):
                press()
                held = self.assert_held()
                b.key("KeyA", "a", 65)
                b.wait_for(f"__probe.digest() !== {held}", timeout=5, what="the walk again")

    def test_3_keys_reach_the_walk_only_through_the_picture(self):
        b = self.browser
        self.evaluate("document.getElementById('pace').focus(); true")
        b.key("Pause", "Pause", 19)
        moving, plotted = self.settled()
        b.wait_for(f"__probe.digest() !== {moving} && "
                   f"Module._morvane_points_plotted() > {plotted}", timeout=5,
                   what="the walk going on")
        self.evaluate("document.getElementById('main').focus(); true")

    def test_4_the_title_shows_the_pace(self):
        b = self.browser
        b.chord("Control", "F12", "F12", 123)
        b.wait_for("document.title === 'Morvane - 20000 points/s'", timeout=3)
        self.evaluate("document.getElementById('slower').click()")
        b.wait_for("document.title === 'Morvane - 6000 points/s'", timeout=3)
        self.evaluate("const s = document.getElementById('pace'); s.value = '7';"
                      "s.dispatchEvent(new Event('change')); true")
        b.wait_for("document.title === 'Morvane - max'", timeout=3)
        self.evaluate("const p = document.getElementById('pace'); p.value = '3';"
                      "p.dispatchEvent(new Event('change')); true")
        b.wait_for("document.title === 'Morvane - 6000 points/s'", timeout=3)
        self.assertEqual(self.evaluate("document.activeElement.id"), "main")

    def test_5_square_pixels_show_palette_colours_only(self):
        b = self.browser
        # The picture area exactly twice the raster: nearest alone.
        self.use_size(1280, 700)
        try:
            b.chord("Control", "F7", "F7", 118)
            b.wait_for("morvanePage.squarePixels && __probe.layout()[6] === 1", timeout=5,
                       what="an exact square-pixel layout")
            time.sleep(0.3)
            self.assertEqual(self.evaluate("__probe.nonPalette()"), 0)
            self.assertEqual(self.evaluate("__probe.layout()"), [0, 0, 1280, 700, 2, 2, 1])
            # The 4:3 picture at the same size is smoothed between rows.
            b.chord("Control", "F7", "F7", 118)
            b.wait_for("!morvanePage.squarePixels", timeout=3)
            self.assertEqual(self.evaluate("__probe.layout()[6]"), 0)
        finally:
            self.use_size(1280, 960)

    def test_6_break_draws_the_report_and_a_key_ends_the_run(self):
        b = self.browser
        break_keys = [
            ("Ctrl+Pause", lambda: b.chord("Control", "Pause", "Pause", 19)),
            ("Ctrl+Scroll Lock", lambda: b.chord("Control", "ScrollLock", "ScrollLock", 145)),
            ("Ctrl+F9", lambda: b.chord("Control", "F9", "F9", 120)),
        ]
        for name, press in break_keys:
            with self.subTest(name):
                press()
                b.wait_for("morvanePage.console === "
                           "'*Break*\\r\\nHit any key to return to system'",
                           timeout=5, what="the report and the prompt")
                # "*Break*" in the first text row, the prompt in the second, light grey on the
                # picture.
                b.wait_for("__probe.greyInRows(0, 14) > 20 && __probe.greyInRows(14, 28) > 100",
                           timeout=5, what="the text on the picture")
                time.sleep(0.3)
                self.assertEqual(self.evaluate("document.body.dataset.state"), "running")
                b.key("KeyQ", "q", 81)
                b.wait_for("document.body.dataset.state === 'ended'", timeout=5,
                           what="the end of the run")
                self.assertEqual(self.evaluate("document.body.dataset.exitCode"), "0")
                self.assertFalse(self.evaluate("document.getElementById('again').hidden"))
                self.evaluate("document.getElementById('again').click()")
                b.wait_for("document.body.dataset.state === 'running'", timeout=5,
                           what="a new run")
                b.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]}).join() === '255,255,255'",
                           timeout=5, what="the seed point of the new run")


    def test_7_save_picture_downloads_the_exact_pngs(self):
        b = self.browser
        folder = tempfile.mkdtemp(prefix="morvane-downloads-")
        try:
            b.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder},
                   to_page=False)
            b.key("Pause", "Pause", 19)
            self.assert_held()
            raster = bytes.fromhex(self.evaluate("""(() => {
              const at = Module._morvane_picture(1), px = Module.HEAPU8, hex = [];
              for (let i = at; i < at + 640 * 350 * 4; i += 4) {
                hex.push(PALETTE.indexOf((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]).toString(16).padStart(2, "0"));
              }
              return hex.join("");
            })()"""))
            b.chord("Control", "F5", "F5", 116)  # the page's key, as the window's
            deadline = time.monotonic() + 10
            while len(glob.glob(os.path.join(folder, "morvane-*.png"))) < 2:
                self.assertLess(time.monotonic(), deadline, "the two downloads")
                time.sleep(0.1)
            exact = [p for p in glob.glob(os.path.join(folder, "*.png")) if "-4x3" not in p]
            scaled = glob.glob(os.path.join(folder, "*-4x3.png"))
            self.assertEqual((len(exact), len(scaled)), (1, 1))
            self.assertRegex(os.path.basename(exact[0]),
                             r"^morvane-\d{4}-\d\d-\d\d-\d\d-\d\d-\d\d\.png$")
            width, height, palette, indices = read_png(exact[0])
            self.assertEqual((width, height), (640, 350))
            self.assertEqual(palette, PALETTE)
            self.assertEqual(indices, raster)
            # The picture carries its run: the record tool replays it to the same picture.
            if RECORD:
                again = os.path.join(folder, "again.png")
                done = subprocess.run([RECORD, "--run", exact[0], "--png", again],
                                      capture_output=True, text=True, timeout=120)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(read_png(again)[3], raster)
            width, height, _, stretched = read_png(scaled[0])
            self.assertEqual((width, height), (640, 480))
            for row in range(480):  # each row the source row nearest its centre
                source = (2 * row + 1) * 350 // 960
                self.assertEqual(stretched[row * 640:(row + 1) * 640],
                                 raster[source * 640:(source + 1) * 640])
            b.key("KeyA", "a", 65)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


    def click(self, selector):
        """A real mouse click at the middle of the element."""
        x, y = self.evaluate(f"""(() => {{
          const r = document.querySelector({selector!r}).getBoundingClientRect();
          return [r.x + r.width / 2, r.y + r.height / 2];
        }})()""")
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y,
                                                            "button": "left", "clickCount": 1})

    def raster(self):
        return self.evaluate("""(() => {
          const at = Module._morvane_picture(1), px = Module.HEAPU8, hex = [];
          for (let i = at; i < at + 640 * 350 * 4; i += 4) {
            hex.push(PALETTE.indexOf((px[i] << 16) | (px[i + 1] << 8) | px[i + 2]).toString(16).padStart(2, "0"));
          }
          return hex.join("");
        })()""")

    def open_fresh(self, url):
        b = self.browser
        b.call("Page.navigate", {"url": "about:blank"})
        b.wait_for("document.readyState === 'complete' && location.href === 'about:blank'",
                   what="a blank page")
        b.call("Page.navigate", {"url": url})
        b.wait_for("document.body && document.body.dataset.state === 'running'", what="the run")
        b.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")

    def test_8_a_shared_link_and_a_dropped_file_replay_the_run_to_its_picture(self):
        b = self.browser
        b.key("KeyA", "a", 65)  # whatever the test before left
        time.sleep(1)
        b.key("Pause", "Pause", 19)
        self.assert_held()
        picture = self.raster()
        run = self.evaluate("Module.UTF8ToString(Module._morvane_run_text(0))")
        shot = bytes.fromhex(self.evaluate("""(() => {
          const at = Module._morvane_png(0), size = Module._morvane_png_size();
          return Array.from(Module.HEAPU8.subarray(at, at + size),
                            (b) => b.toString(16).padStart(2, "0")).join("");
        })()"""))
        self.click("#share")
        b.wait_for("!document.getElementById('share-link').hidden", timeout=10, what="the link")
        link = self.evaluate("document.getElementById('share-link').href")
        self.assertIn("#run=", link)
        self.assertRegex(link.split("#run=")[1], r"^[A-Za-z0-9_-]+$")

        # The link in a fresh page: the same run, held at the same picture.
        self.open_fresh(link)
        b.wait_for("Module._morvane_holding() === 1", timeout=60, what="the replay's picture")
        self.assertEqual(self.raster(), picture)
        self.assertIn("replay", self.evaluate("document.title"))
        self.assertEqual(self.evaluate("Module.UTF8ToString(Module._morvane_run_text(0))"), run)

        # The run file dropped on a fresh page's picture: it starts again, replaying it.
        folder = tempfile.mkdtemp(prefix="morvane-run-")
        try:
            with open(os.path.join(folder, "run.txt"), "w") as f:
                f.write(run)
            with open(os.path.join(folder, "shot.png"), "wb") as f:
                f.write(shot)
            for name in ("run.txt", "shot.png"):
                self.open_fresh(self.url)
                x, y = self.evaluate("""(() => {
                  const r = document.getElementById('main').getBoundingClientRect();
                  return [r.x + r.width / 2, r.y + r.height / 2];
                })()""")
                data = {"items": [], "files": [os.path.join(folder, name)], "dragOperationsMask": 1}
                for kind in ("dragEnter", "dragOver", "drop"):
                    b.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})
                b.wait_for("document.body && document.body.dataset.state === 'running' && "
                           "typeof Module._morvane_holding === 'function' && "
                           "Module._morvane_holding() === 1", timeout=60,
                           what=f"the dropped {name}'s picture")
                b.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")
                self.assertEqual(self.raster(), picture, name)
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        # A key goes on past the picture.
        b.key("KeyA", "a", 65)
        b.wait_for("Module._morvane_holding() === 0", timeout=10, what="the walk going on")


RECORD = ""


def main():
    global BUILD_WEB, RECORD
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--build-web", default=BUILD_WEB)
    parser.add_argument("--record", default="", help="the desktop morvane-record, to replay the "
                        "saved picture's run")
    args, rest = parser.parse_known_args()
    BUILD_WEB = os.path.abspath(args.build_web)
    RECORD = os.path.abspath(args.record) if args.record else ""
    unittest.main(argv=[sys.argv[0], "-v"] + rest)


if __name__ == "__main__":
    main()
