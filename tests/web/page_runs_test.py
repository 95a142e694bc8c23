#!/usr/bin/env python3
"""Runs in and out of the page, and the page as it loads: shared links and dropped files replay
their run unpaced to its picture, checked against the picture they came with; the page kept by
its service worker for a visit without the network; a page that cannot load its program says
what failed; how often the walk is shown follows how the browser renders."""
import os
import shutil
import struct
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402
import page_probe  # noqa: E402
from page_probe import CONTROLS, PageCase, assert_picture_rate, serve, stop  # noqa: E402


class Replays(PageCase):
    def paused_run(self):
        """The walk paused: its picture (palette indices as hex), run file and screenshot."""
        b = self.browser
        b.key("Pause", "Pause", 19)
        self.wait_state("paused")
        self.assert_held()
        picture = self.evaluate("__probe.raster()")
        run = self.evaluate("Module.UTF8ToString(Module._morvane_run_text(0))")
        shot = bytes.fromhex(self.evaluate("""(() => {
          const at = Module._morvane_png(0), size = Module._morvane_png_size();
          return Array.from(Module.HEAPU8.subarray(at, at + size),
                            (b) => b.toString(16).padStart(2, "0")).join("");
        })()"""))
        return picture, run, shot

    def plots(self):
        """The plots made so far, as the run file of the picture now counts them."""
        return int(self.evaluate(
            "/plots (\\d+)/.exec(Module.UTF8ToString(Module._morvane_run_text(0)))[1]"))

    def share(self):
        self.click("#share")
        self.browser.wait_for("!document.getElementById('share-link').hidden", timeout=10,
                              what="the link")
        link = self.evaluate("document.getElementById('share-link').href")
        self.assertRegex(link, r"#run=[A-Za-z0-9_-]+&picture=[0-9a-f]{8}(\.[0-9a-f]+)?$")
        return link

    def wait_held(self, what, timeout=20):
        self.browser.wait_for("!window.__beforeDrop && "
                              "document.body && document.body.dataset.state === 'running' && "
                              "typeof Module._morvane_holding === 'function' && "
                              "Module._morvane_holding() === 1 && "
                              "document.body.dataset.replayCheck !== undefined",
                              timeout=timeout, what=what)
        self.probe()

    def test_a_shared_link_replays_to_its_picture_and_goes_on_at_the_pace(self):
        picture, run, _ = self.paused_run()
        link = self.share()
        self.open_fresh(link)
        self.wait_held("the replay's picture")
        self.assertEqual(self.evaluate("__probe.raster()"), picture)
        self.assertEqual(self.evaluate("Module.UTF8ToString(Module._morvane_run_text(0))"), run)
        self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "match")
        self.assertIn("replay", self.evaluate("document.title"))
        self.assertTrue(self.status().startswith("The replayed run's picture."), self.status())
        # A key goes on past the picture, at the pace; the status no longer names the picture.
        plotted = self.plots()
        self.browser.key("KeyA", "a", 65)
        self.browser.wait_for("Module._morvane_holding() === 0", timeout=5, what="going on")
        time.sleep(1.0)
        self.assertLess(self.plots() - plotted, 9000)
        self.assertEqual(self.status(), "")
        self.assertEqual(self.evaluate("document.title"), "Morvane - 6000 points/s - replay")

    def test_a_link_made_while_the_walk_runs_is_of_one_picture(self):
        """Unpaced, the walk goes on while the link is packed: the link's run and its picture's
        digest are of the same moment."""
        self.max_pace()
        time.sleep(0.3)
        self.open_fresh(self.share())
        self.wait_held("the replay's picture")
        self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "match")

    def max_pace(self):
        self.evaluate("document.getElementById('pace').value = '7';"
                      "document.getElementById('pace').dispatchEvent(new Event('change'))")
        self.browser.wait_for("document.title === 'Morvane - max'", timeout=3)

    def test_a_link_of_a_long_run_reaches_its_picture_at_once(self):
        """A run of millions of points, hours at the default pace, replays unpaced in seconds,
        saying how far it got meanwhile."""
        b = self.browser
        b.call("Page.addScriptToEvaluateOnNewDocument", {"source": """
            window.__notices = [];
            addEventListener("DOMContentLoaded", () => new MutationObserver(() => {
              __notices.push(document.getElementById("notice").textContent);
            }).observe(document.getElementById("notice"), { childList: true }));"""})
        self.max_pace()
        time.sleep(1.5)
        picture, _, _ = self.paused_run()
        plots = self.plots()
        self.assertGreater(plots, 6000 * 600, "at least ten minutes at the default pace")
        link = self.share()
        started = time.monotonic()
        self.open_fresh(link)
        self.wait_held("the long run's picture", timeout=30)
        took = time.monotonic() - started
        self.assertEqual(self.evaluate("__probe.raster()"), picture)
        # Seconds, where the pace would take ten minutes or more (a loaded machine allowed for).
        self.assertLess(took, 20, f"{plots} plots")
        if took > 1.5:
            self.assertTrue(self.evaluate(
                "__notices.some((n) => /^Replaying the link's run to its picture: \\d+%$/.test(n))"))

    def test_a_link_whose_picture_differs_says_so(self):
        _, _, _ = self.paused_run()
        link = self.share()
        digest = link[-8:]
        wrong = link[:-8] + ("0" if digest[0] != "0" else "1") + digest[1:]
        self.open_fresh(wrong)
        self.wait_held("the replay's picture")
        self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "mismatch")
        self.assertIn("does not match", self.status())

    def drop(self, path, selector):
        """The file dropped at the element's centre; wait_held then waits for the page's new
        start, not this one."""
        b = self.browser
        b.evaluate("window.__beforeDrop = true")
        x, y = b.centre(selector)
        data = {"items": [], "files": [path], "dragOperationsMask": 1}
        for kind in ("dragEnter", "dragOver", "drop"):
            b.call("Input.dispatchDragEvent", {"type": kind, "x": x, "y": y, "data": data})

    def test_a_run_file_or_a_screenshot_dropped_anywhere_replays(self):
        """Dropped on the picture, on a control or on the share row: the page starts again,
        replaying the run to the same picture, and checks a screenshot against it."""
        picture, run, shot = self.paused_run()
        folder = tempfile.mkdtemp(prefix="morvane-run-")
        try:
            with open(os.path.join(folder, "run.txt"), "w") as f:
                f.write(run)
            with open(os.path.join(folder, "shot.png"), "wb") as f:
                f.write(shot)
            for name, where, check in [("run.txt", "#main", "match"),
                                       ("shot.png", "#main", "match"),
                                       ("run.txt", "#save", "match"),
                                       ("shot.png", "#share-row", "match")]:
                with self.subTest(f"{name} on {where}"):
                    self.open_fresh(self.url)
                    self.drop(os.path.join(folder, name), where)
                    self.wait_held(f"the dropped {name}'s picture")
                    self.assertEqual(self.evaluate("location.href"), self.url)
                    self.assertEqual(self.evaluate("__probe.raster()"), picture, name)
                    self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), check)
        finally:
            shutil.rmtree(folder, ignore_errors=True)


    def test_a_screenshot_whose_pixels_were_changed_says_so(self):
        """One byte of the screenshot's picture changed (two pixels), its run left as it was: the
        replay reaches the run's picture, and the status says how far the screenshot is off."""
        _, _, shot = self.paused_run()
        folder = tempfile.mkdtemp(prefix="morvane-run-")
        try:
            path = os.path.join(folder, "edited.png")
            with open(path, "wb") as f:
                f.write(edited_png(shot))
            self.open_fresh(self.url)
            self.drop(path, "#main")
            self.wait_held("the edited screenshot's picture")
            self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "mismatch")
            self.assertIn("does not match its picture: its replay differs in 2 pixels",
                          self.status())
        finally:
            shutil.rmtree(folder, ignore_errors=True)

    def test_a_link_made_at_the_key_prompt_is_of_the_picture_under_the_report(self):
        self.click("#break")
        self.wait_state("prompt")
        time.sleep(0.3)
        link = self.share()
        self.assertRegex(link, r"&picture=[0-9a-f]{8}\.[0-9a-f]+$")
        self.open_fresh(link)
        self.wait_held("the replay's picture")
        self.assertEqual(self.evaluate("document.body.dataset.replayCheck"), "match")


def edited_png(png):
    """The PNG with one byte of its first image row's middle changed, its chunk's CRC made
    good."""
    at, out = 8, bytearray(png[:8])
    while at < len(png):
        size, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + size]
        if kind == b"IDAT":
            raw = bytearray(zlib.decompress(body))
            raw[1 + 160] ^= 0x11  # row 0: the filter byte, then two pixels a byte
            body = zlib.compress(bytes(raw))
        out += struct.pack(">I4s", len(body), kind) + body
        out += struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
        at += 12 + size
    return bytes(out)


class Offline(unittest.TestCase):
    """The service worker keeps the page and its program: a second visit works with the server
    gone, and a new build's worker replaces the old cache."""

    def test_a_second_visit_without_the_network(self):
        folder = tempfile.mkdtemp(prefix="morvane-site-")
        site = os.path.join(folder, "site")
        shutil.copytree(page_probe.BUILD_WEB, site, ignore=shutil.ignore_patterns(
            "CMake*", "*.cmake", "Makefile", "native-tools", "*.a", "*.sh", "*.json", "app",
            "data", "display", "error", "extended", "frame", "host", "random", "tests", "walk",
            "json-include", "morvane-record.*", "morvane-icon.*", "morvane-report-address.*"))
        server, url = serve(site)
        browser = cdp.Browser(1024, 700)
        running = "document.body && document.body.dataset.state === 'running'"
        try:
            browser.call("Page.enable")
            browser.call("Page.navigate", {"url": url})
            browser.wait_for(running, what="the run")
            browser.wait_for("navigator.serviceWorker.ready.then((r) => r.active !== null)",
                             timeout=20, what="the service worker")
            browser.wait_for("caches.keys().then((k) => k.length === 1 && k[0].startsWith("
                             "'morvane-'))", timeout=20, what="the cache")
            first = browser.evaluate("caches.keys().then((k) => k[0])")
            # A new build: another page file, so another worker; its cache replaces the old.
            with open(os.path.join(site, "page.css"), "a") as f:
                f.write("\n/* another build */\n")
            with open(os.path.join(site, "service-worker.js")) as f:
                worker = f.read()
            with open(os.path.join(site, "service-worker.js"), "w") as f:
                f.write(worker.replace(first, "morvane-anotherbuild"))
            browser.call("Page.reload")
            browser.wait_for(running, what="the run again")
            browser.wait_for("caches.keys().then((k) => k.join() === 'morvane-anotherbuild')",
                             timeout=20, what="the new cache alone")
            stop(server)
            server = None
            browser.call("Page.reload")
            browser.wait_for(running, timeout=20, what="the run without the network")
            browser.wait_for("Module._morvane_points_plotted() > 0", timeout=5)
            self.assertIn("another build", browser.evaluate(
                "fetch('page.css').then((r) => r.text())"))
        finally:
            browser.close()
            if server is not None:
                stop(server)
            shutil.rmtree(folder, ignore_errors=True)

    def test_the_manifest_and_its_icons(self):
        server, url = serve(page_probe.BUILD_WEB)
        browser = cdp.Browser(1024, 700)
        try:
            browser.call("Page.enable")
            browser.call("Page.navigate", {"url": url})
            browser.wait_for("document.body && document.body.dataset.state === 'running'")
            manifest = browser.call("Page.getAppManifest")
            self.assertEqual(manifest.get("errors"), [], manifest)
            sizes = browser.evaluate("""(async () => {
                const response = await fetch(document.querySelector("link[rel=manifest]").href);
                const manifest = await response.json();
                const sizes = [response.headers.get("Content-Type")];
                for (const icon of manifest.icons) {
                  const image = new Image();
                  image.src = icon.src;
                  await image.decode();
                  sizes.push(icon.sizes + " " + image.naturalWidth + "x" + image.naturalHeight);
                }
                return sizes;
              })()""")
            self.assertEqual(sizes, ["application/manifest+json", "192x192 192x192",
                                     "512x512 512x512"])
        finally:
            browser.close()
            stop(server)


class PictureRate(unittest.TestCase):
    """The walk is shown as often as the browser can afford, found once at load: as often as the
    window where a picture holds no frame back, fewer where one does, and 12 where WebGL names a
    software renderer. Headless chromium renders in software (see Page); here the browser's WebGL
    answers as a GPU's would, or is missing, or a GPU's pictures each hold the next frame back
    40 ms (as WebKit's do through a software GL)."""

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
        ("a GPU whose pictures hold the frames back", f"""(() => {{
            const real = WebGLRenderingContext.prototype.getParameter;
            WebGLRenderingContext.prototype.getParameter = function (name) {{
              return name === 0x9246 ? "{GPU}" : real.call(this, name);
            }};
            let late = 0, drawn = false;
            const fill = CanvasRenderingContext2D.prototype.fillRect;
            CanvasRenderingContext2D.prototype.fillRect = function (...rest) {{
              drawn = true;
              return fill.apply(this, rest);
            }};
            const frame = window.requestAnimationFrame;
            window.requestAnimationFrame = (callback) => frame((time) => {{
              if (drawn) late += 40;
              drawn = false;
              callback(time + late);
            }});
          }})()""", 1),
        ("no WebGL", """(() => {
            const real = HTMLCanvasElement.prototype.getContext;
            HTMLCanvasElement.prototype.getContext = function (kind, options) {
              return kind === "webgl" ? null : real.call(this, kind, options);
            };
          })()""", 12),
    ]

    def test_rate_follows_the_renderer(self):
        server, url = serve(page_probe.BUILD_WEB)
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


# The page's files, without its service worker (which would keep what a case took away).
PAGE_FILES = ["index.html", "page.css", "context.js", "controls.js", "keys.js", "page.js",
              "picture.js", "rate.js", "runs.js", "status.js", "morvane-page.js",
              "morvane-page.wasm"]


class FailedLoad(unittest.TestCase):
    """A page that cannot load its program says what failed and what to do, with its controls
    disabled."""

    def test_failures(self):
        folder = tempfile.mkdtemp(prefix="morvane-broken-")
        browser = cdp.Browser(1024, 700)
        server = None
        with open(os.path.join(page_probe.BUILD_WEB, "morvane-page.wasm"), "rb") as f:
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
                for name in PAGE_FILES:
                    shutil.copy(os.path.join(page_probe.BUILD_WEB, name), case)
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


if __name__ == "__main__":
    page_probe.main(__doc__)
