#!/usr/bin/env python3
"""The page's main paths in WebKit: MiniBrowser in automation mode under its own Xvfb, driven
through WebKitWebDriver, its keys and clicks given as real input events. WebKit composites
through a software GL there, where each picture costs tens of milliseconds of a core: the page
shows the walk rarely and keeps its pace. Each test has a fresh page."""
import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_probe  # noqa: E402
import webdriver  # noqa: E402
from page_probe import SEED, serve, stop  # noqa: E402


class WebKitPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.url = serve(page_probe.BUILD_WEB)
        cls.display = webdriver.Display()
        cls.browser = webdriver.WebKit(cls.display)

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.display.close()
        stop(cls.server)

    def setUp(self):
        self.open(self.url)

    def open(self, url, focus=True):
        b = self.browser
        b.navigate("about:blank")
        b.navigate(url)
        b.wait_for("document.body && document.body.dataset.state === 'running'", timeout=60,
                   what="the run")
        b.evaluate(f"(() => {{ {page_probe.HELPERS}; window.PALETTE = {page_probe.PALETTE};"
                   " return true; })()")
        if focus:
            b.click("#main")  # the picture has the keyboard (a click is a keystroke)

    def evaluate(self, expression):
        return self.browser.evaluate(expression)

    def wait_state(self, state):
        self.browser.wait_for(f"document.body.dataset.state === '{state}'", timeout=15, what=state)

    def plotted(self):
        return self.evaluate("Module._morvane_points_plotted()")

    def test_load_and_walk_at_the_pace_with_few_pictures(self):
        b = self.browser
        self.assertEqual(self.evaluate("document.title"), "Morvane - 6000 points/s")
        # The window's size is no whole multiple of the raster's: the seed point is smoothed grey.
        b.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]})[1] > 100", timeout=10,
                   what="the seed point on the canvas")
        # Each picture holds WebKit's frames back here: a few a second at most, not 60 or 12.
        pictures = int(self.evaluate("document.body.dataset.pictures"))
        self.assertLessEqual(pictures, 6)
        self.assertIn(f"shown {pictures} times a second",
                      self.evaluate("document.getElementById('rate').textContent"))
        # The pace is kept all the same, in twelve slices a second.
        before, start = self.plotted(), time.monotonic()
        time.sleep(2)
        rate = (self.plotted() - before) / (time.monotonic() - start)
        self.assertGreater(rate, 4500)
        self.assertLess(rate, 7500)
        self.assertEqual(self.plotted() % 500, 0)

    def test_pause_holds_and_a_key_resumes(self):
        b = self.browser
        b.press("Pause")
        self.wait_state("paused")
        self.assertEqual(self.evaluate("document.title"), "Morvane - paused")
        held = self.plotted()
        time.sleep(1)
        self.assertEqual(self.plotted(), held)
        b.press("a")
        self.wait_state("running")
        b.wait_for(f"Module._morvane_points_plotted() > {held}", timeout=5, what="the walk")

    def test_break_then_a_key_ends_the_run(self):
        b = self.browser
        b.press("F9", "Control")
        self.wait_state("prompt")
        self.assertTrue(self.evaluate("morvanePage.console.startsWith('*Break*')"))
        b.press("a")
        self.wait_state("ended")
        self.assertIsNotNone(self.evaluate("document.body.dataset.exitCode"))
        self.assertEqual(self.evaluate("document.activeElement.id"), "again")

    def test_save_picture_downloads_the_programs_png(self):
        b = self.browser
        b.press("Pause")
        self.wait_state("paused")
        b.click("#save")
        b.wait_for("document.getElementById('status').textContent.startsWith('Saved')",
                   timeout=5, what="the save")
        name = self.evaluate("/Saved (\\S+)\\.png and/.exec("
                             "document.getElementById('status').textContent)[1]")
        expected = bytes.fromhex(self.evaluate("""(() => {
          const at = Module._morvane_png(1), size = Module._morvane_png_size();
          return Array.from(Module.HEAPU8.subarray(at, at + size),
                            (b) => b.toString(16).padStart(2, "0")).join("");
        })()"""))
        # MiniBrowser puts downloads in its home folder; it keeps the second of the two.
        path = os.path.join(b.home, name + "-4x3.png")
        deadline = time.monotonic() + 10
        while not (os.path.exists(path) and os.path.getsize(path) == len(expected)):
            self.assertLess(time.monotonic(), deadline, f"no {path}")
            time.sleep(0.1)
        with open(path, "rb") as f:
            self.assertEqual(f.read(), expected)

    def test_a_shared_link_replays_to_its_picture(self):
        b = self.browser
        b.press("Pause")
        self.wait_state("paused")
        picture = self.evaluate("__probe.raster()")
        b.click("#share")
        b.wait_for("!document.getElementById('share-link').hidden", timeout=10, what="the link")
        link = self.evaluate("document.getElementById('share-link').href")
        self.open(link, focus=False)
        b.wait_for("Module._morvane_holding() === 1 && "
                   "document.body.dataset.replayCheck !== undefined", timeout=20,
                   what="the replay's picture")
        self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "match")
        self.assertEqual(self.evaluate("__probe.raster()"), picture)


if __name__ == "__main__":
    page_probe.main(__doc__)
