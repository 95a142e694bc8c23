"""A small W3C WebDriver client for WebKitGTK: MiniBrowser in automation mode under its own Xvfb,
driven through WebKitWebDriver over HTTP on the loopback."""
import glob
import json
import os
import shutil
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

MINIBROWSER = next(iter(glob.glob("/usr/lib/*/webkit2gtk-4.1/MiniBrowser")), "MiniBrowser")
DRIVER = "/usr/bin/WebKitWebDriver"


class WebDriverError(RuntimeError):
    def __init__(self, error, message):
        super().__init__(f"{error}: {message}")
        self.error = error


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Display:
    """Xvfb on a display number of its own choosing (-displayfd)."""

    def __init__(self, width=1280, height=1024):
        read, write = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", f"{width}x{height}x24", "-nolisten",
             "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as f:
            self.name = ":" + f.readline().strip()

    def close(self):
        self.process.terminate()
        self.process.wait()


class WebKit:
    """One MiniBrowser under its driver. Keys and pointers go through the driver's actions, which WebKit
    delivers as real input events to the page."""

    def __init__(self, display, width=1280, height=1000):
        self.home = tempfile.mkdtemp(prefix="morvane-webkit-")
        self.downloads = os.path.join(self.home, "Downloads")
        os.makedirs(self.downloads)
        env = dict(os.environ, DISPLAY=display.name, HOME=self.home,
                   XDG_DOWNLOAD_DIR=self.downloads, XDG_CONFIG_HOME=os.path.join(self.home, ".config"),
                   XDG_CACHE_HOME=os.path.join(self.home, ".cache"),
                   XDG_DATA_HOME=os.path.join(self.home, ".local"),
                   XDG_RUNTIME_DIR=self.home, NO_AT_BRIDGE="1")
        env.pop("WAYLAND_DISPLAY", None)
        self.port = free_port()
        self.driver = subprocess.Popen([DRIVER, f"--port={self.port}"], env=env,
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + 20
        while True:
            try:
                self._request("GET", "/status")
                break
            except (OSError, WebDriverError):
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        capabilities = {"capabilities": {"alwaysMatch": {
            "webkitgtk:browserOptions": {"binary": MINIBROWSER, "args": ["--automation"]}}}}
        self.session = self._request("POST", "/session", capabilities)["sessionId"]
        self.call("POST", "window/rect", {"width": width, "height": height, "x": 0, "y": 0})

    def _request(self, method, path, body=None, timeout=60):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=timeout) as response:
                answer = json.loads(response.read() or b"{}")
        except urllib.error.HTTPError as error:
            answer = json.loads(error.read() or b"{}")
            value = answer.get("value", {})
            raise WebDriverError(value.get("error", str(error.code)), value.get("message", ""))
        return answer.get("value")

    def call(self, method, path, body=None, timeout=60):
        if method == "POST" and body is None:
            body = {}
        return self._request(method, f"/session/{self.session}/{path}", body, timeout)

    def close(self):
        try:
            self._request("DELETE", f"/session/{self.session}", timeout=10)
        except Exception:
            pass
        self.driver.terminate()
        try:
            self.driver.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.driver.kill()
            self.driver.wait()
        shutil.rmtree(self.home, ignore_errors=True)

    def navigate(self, url):
        self.call("POST", "url", {"url": url})

    def evaluate(self, expression):
        return self.call("POST", "execute/sync",
                         {"script": f"return ({expression});", "args": []})

    def wait_for(self, expression, timeout=30, what=None):
        deadline = time.monotonic() + timeout
        while True:
            value = self.evaluate(expression)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited {timeout} s for {what or expression}")
            time.sleep(0.1)

    # WebDriver's key values for the keys the page uses (WebDriver's table of normalised keys).
    KEYS = {"Control": "\ue009", "Alt": "\ue00a", "Shift": "\ue008", "Pause": "\ue00b",
            "F5": "\ue035", "F9": "\ue039", "F10": "\ue03a", "Space": " ", "Enter": "\ue007"}

    def keys(self, *steps):
        """A key sequence: ("down", key) and ("up", key), keys named as in KEYS or characters."""
        actions = [{"type": "keyDown" if kind == "down" else "keyUp",
                    "value": self.KEYS.get(key, key)} for kind, key in steps]
        self.call("POST", "actions", {"actions": [
            {"type": "key", "id": "keyboard", "actions": actions}]})
        self.call("DELETE", "actions")

    def press(self, key, *modifiers):
        steps = [("down", m) for m in modifiers] + [("down", key), ("up", key)]
        steps += [("up", m) for m in reversed(modifiers)]
        self.keys(*steps)

    def click(self, selector):
        """A left click at the centre of the first element matching selector."""
        x, y = self.evaluate(
            f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
            ".getBoundingClientRect(); return [Math.round(r.x + r.width / 2),"
            " Math.round(r.y + r.height / 2)]; })()")
        self.call("POST", "actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": "viewport", "x": x, "y": y},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})
        self.call("DELETE", "actions")

