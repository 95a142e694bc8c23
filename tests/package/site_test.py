#!/usr/bin/env python3
"""The site as a web host serves it: a plain static server (python's http.server) on the
unpacked folder, and the page in headless chromium: it runs, the seed point is white, the walk
moves, and the favicon it names and the window's picture are there."""
import os
import subprocess
import sys
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
import cdp  # noqa: E402
from page_test import HELPERS, PALETTE, SEED  # noqa: E402


def main():
    site = sys.argv[1]
    server = subprocess.Popen(
        [sys.executable, "-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory", site],
        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    browser = None
    try:
        line = server.stdout.readline()
        if " port " not in line:
            raise RuntimeError(f"the server did not start: {line!r}")
        url = f"http://127.0.0.1:{line.split(' port ')[1].split()[0]}/"
        for name in ("favicon.png", "window.png"):
            with urllib.request.urlopen(url + name) as reply:
                assert reply.status == 200 and reply.read(8) == b"\x89PNG\r\n\x1a\n", name
        browser = cdp.Browser(1024, 700)
        browser.call("Page.enable")
        browser.call("Page.navigate", {"url": url})
        browser.wait_for("document.body && document.body.dataset.state === 'running'",
                         what="the run")
        icon = browser.evaluate("document.querySelector('link[rel=icon]').href")
        assert icon == url + "favicon.png", icon
        browser.evaluate(HELPERS + f"window.PALETTE = {PALETTE}; true")
        # A 4:3 picture of 1280 x 960, where a raster pixel's centre keeps its colour.
        # What is not the picture area: the controls and the key help below it.
        nav = browser.evaluate(
            "document.body.clientHeight - document.getElementById('main').clientHeight")
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": 1280, "height": 960 + nav, "deviceScaleFactor": 1, "mobile": False})
        browser.wait_for("__probe.canvas().width === 1280 && __probe.canvas().height === 960",
                         timeout=5, what="a canvas of 1280 x 960")
        browser.wait_for(f"__probe.rasterPixel({SEED[0]}, {SEED[1]}).join() === '255,255,255'",
                         timeout=5, what="the white seed point")
        first = browser.evaluate("__probe.digest()")
        browser.wait_for(f"__probe.digest() !== {first}", timeout=5, what="the walk moving")
        print(f"{url}: the page runs, the seed point is white, the walk moves")
    finally:
        if browser is not None:
            browser.close()
        server.terminate()
        server.wait(timeout=10)


if __name__ == "__main__":
    main()
