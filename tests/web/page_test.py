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
# raster pixel, light-grey text pixels over raster rows, and a screenshot compared with the picture
# drawn whole from the raster (whole-number nearest, then smooth to the size by the canvas's own
# bilinear filter, nearest alone when exact, letterboxed in black).
HELPERS = r"""
window.__probe = {
  canvas() { return document.getElementById("screen"); },
  image() { const c = this.canvas(); return c.getContext("2d").getImageData(0, 0, c.width, c.height); },
  layout() { return morvanePage.layout; },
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
  // The picture drawn whole from the raster as it stands.
  whole(width, height) {
    const at = Module.HEAP32[(Module._morvane_picture(1, 1, 1) >> 2) + 4];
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
    budgets at the default pace follow: 6,000 / pictures points each."""
    test.assertEqual(browser.evaluate("document.body.dataset.pictures"), str(pictures))
    test.assertIn(f"shown {pictures} times a second",
                  browser.evaluate("document.getElementById('rate').textContent"))
    test.assertEqual(browser.evaluate("document.title"), "Morvane - 6000 points/s")
    readings = budgets(browser)
    test.assertGreater(readings[-1], readings[0], "the walk plots")
    test.assertEqual({r % (6000 // pictures) for r in readings}, {0}, readings)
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


class Page(unittest.TestCase):
    """One page, one run after another: the tests follow each other in name order."""

    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(BUILD_WEB)
        cls.browser = cdp.Browser(1024, 700)
        b = cls.browser
        b.call("Page.enable")
        b.call("Page.navigate", {"url": cls.url})
        b.wait_for("document.body && document.body.dataset.state === 'running'", what="the run")
        b.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")
        # A 4:3 picture of 1280 x 960: twice the raster across, nearest, then smooth down the rows.
        cls.nav = b.evaluate("document.body.clientHeight - document.getElementById('main').clientHeight")
        cls.use_size(1280, 960)

    @classmethod
    def use_size(cls, width, height):
        cls.browser.call("Emulation.setDeviceMetricsOverride",
                         {"width": width, "height": height + cls.nav, "deviceScaleFactor": 1,
                          "mobile": False})
        cls.browser.wait_for(f"(() => {{ const m = document.getElementById('main');"
                             f" return m.clientWidth === {width} && m.clientHeight === {height}"
                             f" && __probe.layout() !== null && __probe.layout()[2] > 0; }})()",
                             timeout=5, what=f"a picture area of {width} x {height}")

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        stop(cls.server)

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def digest(self):
        return self.evaluate("__probe.digest()")

    def state(self):
        return self.evaluate("document.body.dataset.state")

    def click(self, selector):
        self.browser.click(*self.browser.centre(selector))

    def click_picture(self):
        """A click on the picture: a keystroke to the program."""
        self.click("#main")

    def click_away(self):
        """A click on the controls' bar beside every control: the picture loses the focus."""
        self.browser.click(*self.evaluate(
            "(() => { const r = document.querySelector('nav').getBoundingClientRect();"
            " return [r.right - 3, r.top + 3]; })()"))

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

    def test_01_start(self):
        self.browser.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]}).join() === '255,255,255'",
                              timeout=5, what="the white seed point")
        self.assertEqual(self.evaluate("document.title"), "Morvane - 6000 points/s")
        self.assertEqual(self.evaluate("document.activeElement.id"), "main")
        # The icon is the program's own, drawn at build time; the page says what it is.
        self.assertEqual(self.evaluate("""(async () => {
            const link = document.querySelector("link[rel=icon]");
            const image = new Image();
            image.src = link.href;
            await image.decode();
            return [image.naturalWidth, image.naturalHeight];
          })()"""), [32, 32])
        self.assertGreater(len(self.evaluate(
            "document.querySelector('meta[name=description]').content")), 40)
        self.assertEqual(self.evaluate("__probe.canvas().getAttribute('role')"), "img")
        self.assertTrue(self.evaluate("__probe.canvas().getAttribute('aria-label').length > 20"))
        self.assertFalse(self.evaluate("document.getElementById('help').open"))
        self.assertEqual(self.evaluate("document.getElementById('status').getAttribute('role')"),
                         "status")
        self.assertTrue(self.evaluate("document.getElementById('notice').hidden"))
        # Headless chromium renders in software: the walk is shown 12 times a second.
        assert_picture_rate(self, self.browser, 12)

    def test_02_the_walker_moves(self):
        self.assert_moving()

    def test_03_pause_holds_the_picture_and_a_letter_resumes(self):
        b = self.browser
        pause_keys = [
            ("Pause", lambda: b.key("Pause", "Pause", 19)),
            ("Ctrl+Num Lock", lambda: b.chord("Control", "NumLock", "NumLock", 144)),
            ("Ctrl+F10", lambda: b.chord("Control", "F10", "F10", 121)),
        ]
        for name, press in pause_keys:
            with self.subTest(name):
                press()
                self.wait_state("paused")
                self.assertEqual(self.evaluate("document.getElementById('pause').textContent"),
                                 "Resume")
                self.assertEqual(self.evaluate("document.title"), "Morvane - paused")
                self.assert_held()
                b.key("KeyA", "a", 65)
                self.wait_state("running")
                self.assert_moving()

    def test_04_the_picture_as_shown(self):
        """What the browser shows, after many frames of only what changed, is the picture drawn
        whole: sharp, smoothed to the size (nearest alone when exact), letterboxed."""
        b = self.browser
        try:
            for name, size, square in [("4:3", (1280, 960), False),
                                       ("4:3, letterboxed", (1280, 1100), False),
                                       ("square pixels, exact", (1280, 700), True)]:
                with self.subTest(name):
                    self.use_size(*size)
                    if square:
                        b.chord("Control", "F7", "F7", 118)
                        b.wait_for("morvanePage.squarePixels", timeout=3)
                    time.sleep(1.5)  # many walkers, drawn as they change
                    b.key("Pause", "Pause", 19)
                    self.wait_state("paused")
                    time.sleep(0.3)
                    shot = b.call("Page.captureScreenshot", {
                        "format": "png", "clip": {"x": 0, "y": 0, "width": size[0],
                                                  "height": size[1], "scale": 1}})["data"]
                    # The focus ring is drawn over the picture's edge: three pixels left out.
                    result = self.evaluate(f"__probe.compareShot({shot!r}, 3)")
                    self.assertEqual(result["size"], list(size))
                    self.assertGreater(result["lit"], 0)
                    self.assertEqual(result["differ"], 0, result)
                    if square:
                        self.assertEqual(self.evaluate("__probe.layout()"),
                                         [0, 0, 1280, 700, 2, 2, 1])
                        b.chord("Control", "F7", "F7", 118)
                        b.wait_for("!morvanePage.squarePixels", timeout=3)
                    b.key("KeyA", "a", 65)
                    self.wait_state("running")
        finally:
            self.use_size(1280, 960)

    def test_05_tab_order_and_keys_on_the_controls(self):
        b = self.browser
        tab = lambda shift=False: b.key("Tab", "Tab", 9, ("Shift",) if shift else ())
        active = lambda: self.evaluate("document.activeElement.id")
        order = CONTROLS + ["help-toggle"]
        for expected in order:
            tab()
            self.assertEqual(active(), expected)
        for expected in reversed(["main"] + order[:-1]):
            tab(shift=True)
            self.assertEqual(active(), expected)
        # The picture shows that it has the keyboard.
        self.assertIn("3px", self.evaluate(
            "getComputedStyle(document.getElementById('main'), '::after').boxShadow"))
        # Keys on a control operate it and leave the focus there; none reaches the walk.
        tab()
        tab()
        self.assertEqual(active(), "pace")
        b.key("ArrowDown", "ArrowDown", 40)
        b.wait_for("document.title === 'Morvane - 20000 points/s'", timeout=3)
        b.key("ArrowDown", "ArrowDown", 40)
        b.wait_for("document.title === 'Morvane - 60000 points/s'", timeout=3)
        self.assertEqual(active(), "pace")
        tab(shift=True)
        b.key("Enter", "Enter", 13, text="\r")
        b.wait_for("document.title === 'Morvane - 20000 points/s'", timeout=3)
        self.assertEqual(active(), "slower")
        b.key("Space", " ", 32)
        b.wait_for("document.title === 'Morvane - 6000 points/s'", timeout=3)
        b.key("Pause", "Pause", 19)  # on a control: not the program's
        time.sleep(0.3)
        self.assertEqual(self.state(), "running")
        self.assert_moving()
        tab(shift=True)
        self.assertEqual(active(), "main")

    def test_06_every_control_by_mouse(self):
        b = self.browser
        # Each control, clicked; what it shows afterwards. The picture has the keyboard again.
        controls = [
            ("faster", "document.title === 'Morvane - 20000 points/s'"),
            ("slower", "document.title === 'Morvane - 6000 points/s'"),
            ("pause", "document.body.dataset.state === 'paused' &&"
                      " document.getElementById('pause').getAttribute('aria-pressed') === 'true'"),
            ("pause", "document.body.dataset.state === 'running' &&"
                      " document.getElementById('pause').textContent === 'Pause'"),
            ("aspect", "morvanePage.squarePixels &&"
                       " document.getElementById('aspect').getAttribute('aria-pressed') === 'true'"),
            ("aspect", "!morvanePage.squarePixels"),
            ("fullscreen", "document.fullscreenElement === document.documentElement &&"
                           " document.getElementById('fullscreen').textContent === 'Leave full screen'"),
            ("fullscreen", "document.fullscreenElement === null"),
            ("save", "document.getElementById('status').textContent.startsWith('Saved morvane-')"),
            ("pause", "document.body.dataset.state === 'paused'"),
            # Break ends the run even during a pause, as the window's close button does.
            ("break", f"morvanePage.console === '{BREAK_PROMPT}' &&"
                      " document.body.dataset.state === 'prompt'"),
        ]
        folder = tempfile.mkdtemp(prefix="morvane-downloads-")
        try:
            b.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder},
                   to_page=False)
            for number, (control, shown) in enumerate(controls):
                with self.subTest(f"{number}: {control}"):
                    self.click("#" + control)
                    b.wait_for(shown, timeout=5, what=f"{control}: {shown}")
                    b.wait_for("document.activeElement.id === 'main'", timeout=3,
                               what="the keyboard back on the picture")
        finally:
            shutil.rmtree(folder, ignore_errors=True)
        # At the key prompt Pause and Break can do nothing: disabled. The status reads the report.
        self.assertEqual(self.evaluate("['pause', 'break'].map((id) => document.getElementById(id).disabled)"),
                         [True, True])
        self.assertEqual(self.evaluate("document.getElementById('status').textContent"),
                         "*Break* Hit any key to return to system")
        self.end_prompt_and_run_again()

    def test_07_no_key_stays_held_once_the_page_loses_the_keyboard(self):
        b = self.browser
        ctrl = ("ControlLeft", "Control", 17)
        alt = ("AltLeft", "Alt", 18)

        def away_by_click():
            self.click_away()
            b.wait_for("document.activeElement.id !== 'main'", timeout=3)

        def back_by_click():
            self.click_picture()

        def other_tab():
            target = b.call("Target.createTarget", {"url": "about:blank"}, to_page=False)
            b.wait_for("document.hidden", timeout=3)
            return target["targetId"]

        def scroll_lock_alone():
            b.key("ScrollLock", "ScrollLock", 145)

        def ctrl_pause():
            b.chord("Control", "Pause", "Pause", 19)

        # Held, focus taken away, released elsewhere, back, then: does the key break?
        cases = [
            ("Ctrl, released over the controls; Scroll Lock alone", ctrl, "click", scroll_lock_alone, False),
            ("Ctrl, released in another tab; Scroll Lock alone", ctrl, "tab", scroll_lock_alone, False),
            ("Alt, released over the controls; Ctrl+Pause", alt, "click", ctrl_pause, True),
        ]
        for name, (code, key, key_code), how, then, breaks in cases:
            with self.subTest(name):
                modifier = {"Control": ("Control",), "Alt": ("Alt",)}[key]
                b.key(code, key, key_code, modifier, up=False)
                if how == "click":
                    away_by_click()
                    b.key(code, key, key_code, (), down=False)
                    back_by_click()
                else:
                    target = other_tab()
                    b.call("Target.closeTarget", {"targetId": target}, to_page=False)
                    b.wait_for("!document.hidden", timeout=3)
                    b.key(code, key, key_code, (), down=False)  # not in the picture: elsewhere
                    back_by_click()
                self.assertEqual(self.evaluate("document.activeElement.id"), "main")
                then()
                if breaks:
                    self.wait_state("prompt", "the break")
                    self.end_prompt_and_run_again()
                else:
                    time.sleep(0.5)
                    self.assertEqual(self.evaluate("morvanePage.console"), "")
                    self.assertEqual(self.state(), "running")

    def test_08_a_hidden_page_holds_the_walk(self):
        b = self.browser
        target = b.call("Target.createTarget", {"url": "about:blank"}, to_page=False)["targetId"]
        try:
            b.wait_for("document.body.dataset.state === 'held'", timeout=5, what="the hold")
            self.assertEqual(self.evaluate("document.title"), "Morvane - held")
            plotted = self.evaluate("Module._morvane_points_plotted()")
            time.sleep(1.5)
            self.assertEqual(self.evaluate("Module._morvane_points_plotted()"), plotted)
        finally:
            b.call("Target.closeTarget", {"targetId": target}, to_page=False)
        self.wait_state("running")
        self.assertEqual(self.evaluate("document.title"), "Morvane - 6000 points/s")
        # It goes on at its pace, not catching up what the hold missed.
        plotted = self.evaluate("Module._morvane_points_plotted()")
        time.sleep(1.0)
        self.assertLess(self.evaluate("Module._morvane_points_plotted()") - plotted, 9000)

    def test_09_break_draws_the_report_and_a_key_ends_the_run(self):
        b = self.browser
        break_keys = [
            ("Ctrl+Pause", lambda: b.chord("Control", "Pause", "Pause", 19)),
            ("Ctrl+Scroll Lock", lambda: b.chord("Control", "ScrollLock", "ScrollLock", 145)),
            ("Ctrl+F9", lambda: b.chord("Control", "F9", "F9", 120)),
        ]
        for name, press in break_keys:
            with self.subTest(name):
                press()
                b.wait_for(f"morvanePage.console === '{BREAK_PROMPT}'",
                           timeout=5, what="the report and the prompt")
                # "*Break*" in the first text row, the prompt in the second, light grey on the
                # picture.
                b.wait_for("__probe.greyInRows(0, 14) > 20 && __probe.greyInRows(14, 28) > 100",
                           timeout=5, what="the text on the picture")
                time.sleep(0.3)
                self.assertEqual(self.state(), "prompt")
                b.key("KeyQ", "q", 81)
                self.wait_state("ended", "the end of the run")
                self.assertEqual(self.evaluate("document.body.dataset.exitCode"), "0")
                # Nothing asks for what can no longer happen.
                self.assertEqual(self.evaluate(
                    "['pause', 'break'].map((id) => document.getElementById(id).disabled)"),
                    [True, True])
                self.assertEqual(self.evaluate("document.getElementById('notice').textContent"),
                                 "The run has ended.")
                self.assertIn("*Break*", self.evaluate("document.getElementById('status').textContent"))
                self.assertEqual(self.evaluate("document.activeElement.id"), "again")
                b.key("Enter", "Enter", 13, text="\r")
                self.wait_state("running", "a new run")
                b.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]}).join() === '255,255,255'",
                           timeout=5, what="the seed point of the new run")

    def test_10_save_picture_downloads_the_exact_pngs(self):
        b = self.browser
        folder = tempfile.mkdtemp(prefix="morvane-downloads-")
        try:
            b.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder},
                   to_page=False)
            b.key("Pause", "Pause", 19)
            self.assert_held()
            raster = bytes.fromhex(self.evaluate("""(() => {
              const at = Module.HEAP32[(Module._morvane_picture(1, 1, 1) >> 2) + 4], px = Module.HEAPU8, hex = [];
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
            self.assertEqual(png_phys(exact[0]), (48, 35, 0))  # a 4:3 display's pixel shape
            self.assertIsNone(png_phys(scaled[0]))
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

    def test_11_phone(self):
        """A phone, 390 x 844 with a finger: everything fits, and taps do what keys do."""
        b = self.browser
        b.call("Emulation.setDeviceMetricsOverride",
               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        b.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        tap = lambda selector: b.tap(*b.centre(selector))
        try:
            b.wait_for("__probe.layout() !== null && __probe.layout()[2] === 390 * 3", timeout=5,
                       what="the picture across the phone")
            self.assertLessEqual(self.evaluate("document.documentElement.scrollWidth"), 390)
            heights = self.evaluate(
                f"{CONTROLS}.map((id) => document.getElementById(id).getBoundingClientRect())"
                ".map((r) => [Math.round(r.height), r.right <= 390])")
            for control, (height, inside) in zip(CONTROLS, heights):
                self.assertGreaterEqual(height, 32, control)
                self.assertTrue(inside, control)
            tap("#pause")
            self.wait_state("paused")
            self.assertIn("A tap on the picture",
                          self.evaluate("document.getElementById('status').textContent"))
            self.assert_held()
            tap("#main")  # a tap ends the pause, as a key does
            self.wait_state("running")
            self.assert_moving()
            tap("#break")
            self.wait_state("prompt")
            self.assertEqual(self.evaluate("document.getElementById('notice').textContent"),
                             "Tap the picture to continue")
            tap("#main")
            self.wait_state("ended")
            tap("#again")
            self.wait_state("running")
        finally:
            b.call("Emulation.setTouchEmulationEnabled", {"enabled": False})
            self.use_size(1280, 960)


    def raster(self):
        return self.evaluate("""(() => {
          const at = Module.HEAP32[(Module._morvane_picture(1, 1, 1) >> 2) + 4], px = Module.HEAPU8, hex = [];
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

    def test_12_a_shared_link_and_a_dropped_file_replay_the_run_to_its_picture(self):
        b = self.browser
        b.key("Pause", "Pause", 19)
        self.wait_state("paused")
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

        # A run file, and a screenshot, dropped on a fresh page's picture: it starts again,
        # replaying the run to the same picture.
        folder = tempfile.mkdtemp(prefix="morvane-run-")
        try:
            with open(os.path.join(folder, "run.txt"), "w") as f:
                f.write(run)
            with open(os.path.join(folder, "shot.png"), "wb") as f:
                f.write(shot)
            for name in ("run.txt", "shot.png"):
                self.open_fresh(self.url)
                x, y = b.centre("#main")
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


class PictureRate(unittest.TestCase):
    """The walk is shown as often as the browser can afford: what its WebGL names as the renderer
    decides, found once at load. Headless chromium renders in software (see Page); here the
    browser's WebGL answers as a GPU's would, or is missing."""

    GPU = "ANGLE (NVIDIA, NVIDIA GeForce GTX 1650 Direct3D11 vs_5_0 ps_5_0, D3D11)"
    RENDERERS = [
        ("a GPU", f"""(() => {{
            const real = WebGLRenderingContext.prototype.getParameter;
            WebGLRenderingContext.prototype.getParameter = function (name) {{
              return name === 0x9246 ? "{GPU}" : real.call(this, name);  // UNMASKED_RENDERER
            }};
          }})()""", 60),
        ("llvmpipe", """(() => {
            const real = WebGLRenderingContext.prototype.getParameter;
            WebGLRenderingContext.prototype.getParameter = function (name) {
              return name === 0x9246 ? "llvmpipe (LLVM 15.0.6, 256 bits)" : real.call(this, name);
            };
          })()""", 12),
        ("no WebGL", """(() => {
            const real = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, options) {
              return kind === "webgl" ? null : real.call(this, kind, options);
            };
          })()""", 12),
    ]

    def test_rate_follows_the_renderer(self):
        server, url = serve(BUILD_WEB)
        browser = cdp.Browser(1024, 700)
        try:
            browser.call("Page.enable")
            if not browser.evaluate("!!document.createElement('canvas').getContext('webgl')"):
                self.skipTest("this chromium has no WebGL")
            for name, renderer, pictures in self.RENDERERS:
                with self.subTest(name):
                    script = browser.call("Page.addScriptToEvaluateOnNewDocument",
                                          {"source": renderer})["identifier"]
                    browser.call("Page.navigate", {"url": url})
                    browser.wait_for("document.body && document.body.dataset.state === 'running'"
                                     " && document.body.dataset.pictures !== undefined",
                                     timeout=10, what="the run")
                    assert_picture_rate(self, browser, pictures)
                    browser.call("Page.removeScriptToEvaluateOnNewDocument",
                                 {"identifier": script})
        finally:
            browser.close()
            stop(server)


class FailedLoad(unittest.TestCase):
    """A page that cannot load its program says what failed and what to do, with its controls
    disabled."""

    def test_failures(self):
        folder = tempfile.mkdtemp(prefix="morvane-broken-")
        browser = cdp.Browser(1024, 700)
        server = None
        with open(os.path.join(BUILD_WEB, "morvane-page.wasm"), "rb") as f:
            whole = f.read()

        def missing(name):
            return lambda case: os.remove(os.path.join(case, name))

        def truncated(case):
            with open(os.path.join(case, "morvane-page.wasm"), "wb") as f:
                f.write(whole[:len(whole) // 2])

        # Each case in a folder of its own: what the browser cached of one never serves another.
        cases = [
            ("the module's code missing", missing("morvane-page.wasm"), "http",
             "morvane-page.wasm could not be loaded (HTTP 404"),
            ("the module's code cut short", truncated, "http",
             "morvane-page.wasm is damaged or incomplete"),
            ("the module's script missing", missing("morvane-page.js"), "http",
             "morvane-page.js could not be loaded"),
            ("opened from the disk", lambda case: None, "file",
             "opened from the disk (file://)"),
        ]
        try:
            for number, (_, damage, _, _) in enumerate(cases):
                case = os.path.join(folder, str(number))
                os.mkdir(case)
                for name in ("index.html", "page.js", "page.css", "morvane-page.js",
                             "morvane-page.wasm"):
                    shutil.copy(os.path.join(BUILD_WEB, name), case)
                damage(case)
            with open(os.path.join(folder, "index.html"), "w") as f:
                f.write("The cases are in the folders beside this page.\n")
            server, url = serve(folder)
            browser.call("Page.enable")
            for number, (name, _, scheme, message) in enumerate(cases):
                with self.subTest(name):
                    address = (f"{url}{number}/" if scheme == "http"
                               else f"file://{folder}/{number}/index.html")
                    browser.call("Page.navigate", {"url": address})
                    browser.wait_for("document.body && document.body.dataset.state === 'failed'",
                                     timeout=10, what="the failure")
                    notice = browser.evaluate("document.getElementById('notice').textContent")
                    self.assertIn(message, notice)
                    self.assertIn("./run --web", notice)
                    self.assertFalse(browser.evaluate("document.getElementById('notice').hidden"))
                    self.assertEqual(browser.evaluate(
                        f"{CONTROLS}.filter((id) => !document.getElementById(id).disabled)"), [])
        finally:
            browser.close()
            if server is not None:
                stop(server)
            shutil.rmtree(folder, ignore_errors=True)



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
