#!/usr/bin/env python3
"""The page for people who use it without a mouse on a desktop: from the keyboard, with a screen
reader (the accessibility tree through the DevTools protocol's accessibility domain), and on a
phone with a finger. Each test has a fresh page."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import page_probe  # noqa: E402
from page_probe import CONTROLS, PageCase  # noqa: E402


class Access(PageCase):
    def phone(self):
        """A phone, 390 x 844 at three device pixels a CSS pixel, with a finger."""
        b = self.browser
        b.call("Emulation.setDeviceMetricsOverride",
               {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        b.call("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        b.wait_for("__probe.layout() !== null && __probe.layout()[2] === 390 * 3", timeout=5,
                   what="the picture across the phone")
        return lambda selector: b.tap(*b.centre(selector))

    def test_phone_taps_do_what_keys_do(self):
        tap = self.phone()
        tap("#pause")
        self.wait_state("paused")
        self.assertIn("A tap on the picture", self.status())
        self.assert_held()
        tap("#main")  # a tap ends the pause, as a key does
        self.wait_state("running")
        self.assert_moving()
        top = self.evaluate("__probe.canvas().getBoundingClientRect().top")
        tap("#break")
        self.wait_state("prompt")
        self.assertEqual(self.evaluate("document.getElementById('notice').textContent"),
                         "Tap the picture to continue")
        tap("#main")
        self.wait_state("ended")
        # The end's longer status line and Run again do not move the picture.
        self.assertEqual(self.evaluate("__probe.canvas().getBoundingClientRect().top"), top)
        self.assertEqual(self.evaluate("__probe.layout()[2]"), 390 * 3)
        tap("#again")
        self.wait_state("running")

    def test_phone_targets_fit_a_finger(self):
        """Every control, the shared link and the key help's toggle at least 44 CSS pixels each
        way, inside the screen, and nothing left highlighted after a tap."""
        tap = self.phone()
        self.assertEqual(self.evaluate(
            "document.getElementById('share-link').getBoundingClientRect().width"), 0,
            "no link before one is asked for")
        self.click("#share")
        self.browser.wait_for("!document.getElementById('share-link').hidden", timeout=10,
                              what="the link")
        self.assertLessEqual(self.evaluate("document.documentElement.scrollWidth"), 390)
        targets = CONTROLS + ["share-link", "help-toggle"]
        boxes = self.evaluate(
            f"{targets}.map((id) => document.getElementById(id).getBoundingClientRect())"
            ".map((r) => [r.width, r.height, r.right <= 390])")
        for target, (width, height, inside) in zip(targets, boxes):
            with self.subTest(target):
                self.assertGreaterEqual(min(width, height), 44, (width, height))
                self.assertTrue(inside)
        style = "(() => { const s = getComputedStyle(document.getElementById('faster'));" \
                " return [s.backgroundColor, s.webkitTapHighlightColor]; })()"
        untouched = self.evaluate(style)
        tap("#faster")
        self.browser.wait_for("document.title === 'Morvane - 20000 points/s'", timeout=3)
        time.sleep(0.2)
        self.assertEqual(self.evaluate(style), untouched)
        self.assertEqual(untouched[1], "rgba(0, 0, 0, 0)")

    def test_break_by_keyboard_then_a_key_ends_the_run(self):
        """Break pressed from the keyboard disables itself at the prompt; the keyboard lands on
        the picture, with its ring, where the next key ends the run."""
        b = self.browser
        for _ in range(CONTROLS.index("break") + 1):
            b.key("Tab", "Tab", 9)
        self.assertEqual(self.evaluate("document.activeElement.id"), "break")
        b.key("Space", " ", 32)
        self.wait_state("prompt")
        b.wait_for("document.activeElement.id === 'main'", timeout=3, what="the picture focused")
        self.assertTrue(self.evaluate("document.getElementById('main').matches(':focus-visible')"))
        self.assertIn("3px", self.evaluate(
            "getComputedStyle(document.getElementById('main'), '::after').boxShadow"))
        b.key("KeyQ", "q", 81)
        self.wait_state("ended", "the end of the run")

    def accessible(self):
        """The accessibility tree's buttons, the pace list and the picture: {name: properties}."""
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        found = {"options": []}
        for node in nodes:
            role = node.get("role", {}).get("value")
            name = node.get("name", {}).get("value")
            props = {p["name"]: p["value"].get("value") for p in node.get("properties", [])}
            if role == "option":
                found["options"].append((name, props.get("disabled", False),
                                         props.get("selected", False)))
            elif role in ("button", "combobox"):
                found[name] = props
            elif role == "image" and not node.get("ignored"):
                found["picture"] = name
        return found

    def test_accessibility_tree(self):
        """What a screen reader hears, from load on: toggles with one name each and their
        pressed state, the pace list's options enabled and one selected, and the picture's label
        as the state is: walking, paused, at the prompt, ended."""
        b = self.browser
        b.call("Accessibility.enable")
        try:
            self.open_fresh(self.url)
            steps = [
                ("load", lambda: None, "a yellow walker", "false"),
                ("paused", lambda: (b.key("Pause", "Pause", 19), self.wait_state("paused")),
                 "paused", "true"),
                ("prompt", lambda: (self.click("#break"), self.wait_state("prompt")),
                 "Hit any key to return to system", "false"),
                ("ended", lambda: (b.key("KeyQ", "q", 81), self.wait_state("ended")),
                 "the run has ended", "false"),
            ]
            for name, action, picture, paused in steps:
                with self.subTest(name):
                    action()
                    time.sleep(0.3)
                    tree = self.accessible()
                    self.assertIn(picture, tree["picture"])
                    self.assertEqual(tree["Pause"].get("pressed"), paused)
                    self.assertEqual(tree["Square pixels"].get("pressed"), "false")
                    self.assertEqual(tree["Full screen"].get("pressed"), "false")
                    options = tree["options"]
                    self.assertEqual(len(options), 8)
                    self.assertEqual([o for o in options if o[1]], [], "none disabled")
                    self.assertEqual([o[0] for o in options if o[2]], ["6000 points/s"])
            self.click("#aspect")
            b.wait_for("morvanePage.squarePixels", timeout=3)
            time.sleep(0.2)
            self.assertEqual(self.accessible()["Square pixels"].get("pressed"), "true")
        finally:
            b.call("Accessibility.disable")


if __name__ == "__main__":
    page_probe.main(__doc__)
