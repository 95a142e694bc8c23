"""A small DevTools-protocol client: headless chromium driven over --remote-debugging-pipe."""
import json
import os
import shutil
import subprocess
import tempfile
import time


class ProtocolError(RuntimeError):
    pass


class Browser:
    """Headless chromium with one page, its protocol on a pair of pipes (fds 3 and 4)."""

    def __init__(self, width=1024, height=700, binary="/usr/bin/chromium"):
        self.profile = tempfile.mkdtemp(prefix="morvane-chromium-")
        to_browser_read, self._to_browser = os.pipe()
        self._from_browser, from_browser_write = os.pipe()
        os.set_inheritable(to_browser_read, True)
        os.set_inheritable(from_browser_write, True)
        # fds 3 and 4 in the child: what it reads, what it writes.
        def remap():
            os.dup2(to_browser_read, 3)
            os.dup2(from_browser_write, 4)
        self.process = subprocess.Popen(
            [binary, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--mute-audio",
             "--remote-debugging-pipe", f"--user-data-dir={self.profile}",
             f"--window-size={width},{height}", "about:blank"],
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=remap, close_fds=False)
        os.close(to_browser_read)
        os.close(from_browser_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []
        self.page = None
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.page = self.call("Target.attachToTarget",
                              {"targetId": page["targetId"], "flatten": True},
                              to_page=False)["sessionId"]

    def close(self):
        try:
            self.call("Browser.close", to_page=False, timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._to_browser)
        os.close(self._from_browser)
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            if time.monotonic() > deadline:
                raise TimeoutError("no answer from chromium")
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                raise ProtocolError("chromium closed its protocol pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, to_page=True, timeout=30):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if to_page and self.page is not None:
            message["sessionId"] = self.page
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise ProtocolError(f"{method}: {answer['error']}")
                return answer.get("result", {})
            self.events.append(answer)

    def evaluate(self, expression, timeout=30):
        result = self.call("Runtime.evaluate",
                           {"expression": expression, "returnByValue": True,
                            "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=20, what=None):
        """The expression's value once it is true; a page that navigates meanwhile is asked again."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except ProtocolError as error:
                if "navigated or closed" not in str(error) and "context" not in str(error):
                    raise
                value = None
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError(f"waited {timeout} s for {what or expression}")
            time.sleep(0.05)

    # Keys as a keyboard sends them: KeyboardEvent.code, key and the Windows key code.
    MODIFIERS = {"Alt": 1, "Control": 2, "Meta": 4, "Shift": 8}

    def key(self, code, key, key_code, modifiers=(), down=True, up=True, text=None):
        """A key pressed and released; with text, the press also types it (as Enter does)."""
        bits = sum(self.MODIFIERS[m] for m in modifiers)
        base = {"code": code, "key": key, "windowsVirtualKeyCode": key_code, "modifiers": bits}
        if down and text is not None:
            self.call("Input.dispatchKeyEvent", {"type": "keyDown", "text": text, **base})
        elif down:
            self.call("Input.dispatchKeyEvent", {"type": "rawKeyDown", **base})
        if up:
            self.call("Input.dispatchKeyEvent", {"type": "keyUp", **base})

    def chord(self, modifier, code, key, key_code):
        """Modifier held, the key pressed and released, the modifier released."""
        codes = {"Control": ("ControlLeft", 17), "Alt": ("AltLeft", 18), "Shift": ("ShiftLeft", 16)}
        mod_code, mod_key_code = codes[modifier]
        self.key(mod_code, modifier, mod_key_code, (modifier,), up=False)
        self.key(code, key, key_code, (modifier,))
        self.key(mod_code, modifier, mod_key_code, (), down=False)

    # Pointers as a mouse and a finger give them, at page coordinates in CSS pixels.
    def centre(self, selector):
        """The centre of the first element matching selector, in CSS pixels."""
        return self.evaluate(
            f"(() => {{ const r = document.querySelector({json.dumps(selector)})"
            ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")

    def click(self, x, y):
        self.call("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": x, "y": y})
        for kind, buttons in (("mousePressed", 1), ("mouseReleased", 0)):
            self.call("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": "left",
                                                   "buttons": buttons, "clickCount": 1})

    def tap(self, x, y):
        self.call("Input.dispatchTouchEvent",
                  {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        self.call("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
