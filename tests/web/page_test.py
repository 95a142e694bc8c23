#!/usr/bin/env python3
"""The page in a real browser: headless chromium loads it from the local server, keys and clicks
are sent over the DevTools protocol as a keyboard and a mouse give them, and the canvas's pixels
are read back. Each test has a fresh page. (The site's test imports the probes from here.)"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_probe  # noqa: E402
from page_probe import (BREAK_PROMPT, CONTROLS, HELPERS, PALETTE, SEED,  # noqa: E402,F401
                        PageCase, assert_picture_rate, png_phys, read_png)


class Page(PageCase):
    def click_away(self):
        """A click on the controls' bar beside every control: the picture loses the focus."""
        self.browser.click(*self.evaluate(
            "(() => { const r = document.querySelector('nav').getBoundingClientRect();"
            " return [r.right - 3, r.top + 3]; })()"))

    def test_start(self):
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

    def test_the_walker_moves(self):
        self.assert_moving()

    def test_pause_holds_the_picture_and_a_letter_resumes(self):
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
                # A toggle: its name stays, it is pressed.
                self.assertEqual(self.evaluate("document.getElementById('pause').textContent"),
                                 "Pause")
                self.assertEqual(self.evaluate(
                    "document.getElementById('pause').getAttribute('aria-pressed')"), "true")
                self.assertEqual(self.evaluate("document.title"), "Morvane - paused")
                self.assert_held()
                b.key("KeyA", "a", 65)
                self.wait_state("running")
                self.assert_moving()

    def picture_after(self, size, square=False, save=False):
        """The picture shown at `size`, after many frames of only what changed, then a pause,
        and maybe a save: the screenshot compared with the picture drawn whole."""
        b = self.browser
        if size != (self.WIDTH, self.HEIGHT):
            self.use_size(*size)
        if square:
            b.chord("Control", "F7", "F7", 118)
            b.wait_for("morvanePage.squarePixels", timeout=3)
        time.sleep(1.5)  # many walkers, drawn as they change
        b.key("Pause", "Pause", 19)
        self.wait_state("paused")
        layout = self.evaluate("__probe.layout()")
        if save:
            b.call("Browser.setDownloadBehavior", {"behavior": "deny"}, to_page=False)
            b.chord("Control", "F5", "F5", 116)
            b.wait_for("document.getElementById('status').textContent.startsWith('Saved')",
                       timeout=3, what="the save")
        time.sleep(0.3)
        result = self.shot(*size)
        self.assertEqual(result["size"], list(size))
        self.assertGreater(result["lit"], 0)
        self.assertEqual(result["differ"], 0, result)
        # The status line's words never change the picture's size.
        self.assertEqual(self.evaluate("__probe.layout()"), layout)
        return layout

    def test_the_picture_as_shown_4_by_3(self):
        """What the browser shows is the picture drawn whole: sharp, smoothed to the size."""
        self.picture_after((1280, 960))

    def test_the_picture_as_shown_letterboxed(self):
        self.picture_after((1280, 1100))

    def test_the_picture_as_shown_square_pixels_exact(self):
        """Nearest alone where the size is a whole multiple."""
        self.assertEqual(self.picture_after((1280, 700), square=True), [0, 0, 1280, 700, 2, 2, 1])

    def test_the_picture_after_a_save(self):
        """The long "Saved ..." line, paused (nothing drawn after it): still the whole picture,
        at a size where the status line wraps and on a phone's narrow screen."""
        for name, size in [("1280 x 960", (1280, 960)), ("narrow", (500, 375))]:
            with self.subTest(name):
                self.setUp()
                self.picture_after(size, save=True)

    def test_tab_order_and_keys_on_the_controls(self):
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

    def test_every_control_by_mouse(self):
        b = self.browser
        # Each control, clicked; what it shows afterwards. The picture has the keyboard again.
        controls = [
            ("faster", "document.title === 'Morvane - 20000 points/s'"),
            ("slower", "document.title === 'Morvane - 6000 points/s'"),
            ("pause", "document.body.dataset.state === 'paused' &&"
                      " document.getElementById('pause').getAttribute('aria-pressed') === 'true'"),
            ("pause", "document.body.dataset.state === 'running' &&"
                      " document.getElementById('pause').getAttribute('aria-pressed') === 'false'"),
            ("aspect", "morvanePage.squarePixels &&"
                       " document.getElementById('aspect').getAttribute('aria-pressed') === 'true'"),
            ("aspect", "!morvanePage.squarePixels"),
            ("fullscreen", "document.fullscreenElement === document.documentElement &&"
                           " document.getElementById('fullscreen').getAttribute('aria-pressed') === 'true'"),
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

    def test_no_key_stays_held_once_the_page_loses_the_keyboard(self):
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

    def test_a_hidden_page_holds_the_walk(self):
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

    def test_break_draws_the_report_and_a_key_ends_the_run(self):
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

    def test_save_picture_downloads_the_exact_pngs(self):
        b = self.browser
        folder = tempfile.mkdtemp(prefix="morvane-downloads-")
        try:
            b.call("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": folder},
                   to_page=False)
            b.key("Pause", "Pause", 19)
            self.assert_held()
            raster = bytes.fromhex(self.evaluate("__probe.raster()"))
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
            if page_probe.RECORD:
                again = os.path.join(folder, "again.png")
                done = subprocess.run([page_probe.RECORD, "--run", exact[0], "--png", again],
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


if __name__ == "__main__":
    page_probe.main(__doc__)
