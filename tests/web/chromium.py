"""Headless Chromium driven over the DevTools protocol through a pipe, and a
static file server on 127.0.0.1: what the web test and the web benchmark
need, from Python's standard library alone.

    with StaticServer(folder) as server, Browser() as browser:
        page = browser.open(server.url + "index.html?fixed-fps=25")
        page.wait_for("document.title == 'shot 3000'", limit=600)
"""
import functools
import http.server
import json
import os
import select
import shutil
import subprocess
import tempfile
import threading
import time

CHROMIUM = os.environ.get("ZELVANE_CHROMIUM", "/usr/bin/chromium")

# Headless, as root, on a machine without a network or a GPU: no sandbox,
# no connections of its own, a fresh profile; WebGL through ANGLE on
# SwiftShader, the CPU renderer.
FLAGS = [
    "--headless=new",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-default-apps",
    "--disable-features=Translate,MediaRouter,OptimizationHints",
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--ignore-gpu-blocklist",
    "--disable-background-timer-throttling",
    "--disable-renderer-backgrounding",
    "--disable-backgrounding-occluded-windows",
    "--window-size=1280,900",
    "--remote-debugging-pipe",
]


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class StaticServer:
    """Serves a folder on 127.0.0.1 at a free port, from a thread."""

    def __init__(self, folder):
        handler = functools.partial(_QuietHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *exc):
        self.httpd.shutdown()
        self.httpd.server_close()


class ProtocolError(Exception):
    pass


class Browser:
    """One Chromium process; commands go down fd 3, answers and events come
    back on fd 4, each a JSON text ending in a NUL byte."""

    def __init__(self, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="zelvane-chromium-")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()

        def arrange():
            # The browser reads fd 3 and writes fd 4. Both ends go to fresh
            # numbers first, so neither overwrites the other on the way.
            reads, writes = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(reads, 3)
            os.dup2(writes, 4)

        self.log = open(os.path.join(self.profile, "chromium.log"), "wb")
        self.process = subprocess.Popen(
            [CHROMIUM, *FLAGS, *extra_flags, "--user-data-dir=" + self.profile, "about:blank"],
            stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log,
            pass_fds=(3, 4), preexec_fn=arrange)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except Exception:
            pass
        try:
            self.process.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        for fd in (self._to_browser, self._from_browser):
            try:
                os.close(fd)
            except OSError:
                pass
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise TimeoutError("no answer from Chromium")
            ready, _, _ = select.select([self._from_browser], [], [], min(left, 1.0))
            if not ready:
                if self.process.poll() is not None:
                    raise ProtocolError("Chromium ended (status %s)" % self.process.returncode)
                continue
            chunk = os.read(self._from_browser, 1 << 20)
            if not chunk:
                raise ProtocolError("Chromium closed its pipe")
            self._buffer += chunk
        text, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(text)

    def send(self, method, params=None, session=None, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            answer = self._read_message(deadline)
            if answer.get("id") == self._next_id:
                if "error" in answer:
                    raise ProtocolError("%s: %s" % (method, answer["error"].get("message")))
                return answer.get("result", {})
            self.events.append(answer)

    def pump(self, seconds=0.0):
        """Takes the events that arrived (waiting up to `seconds`)."""
        deadline = time.monotonic() + seconds
        while True:
            try:
                self.events.append(self._read_message(deadline if seconds > 0 else time.monotonic() + 0.01))
            except TimeoutError:
                return

    def open(self, url, setup=None):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        page = Page(self, session, target)
        page.send("Page.enable")
        page.send("Runtime.enable")
        if setup:
            setup(page)
        page.send("Page.navigate", {"url": url})
        return page


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, session=self.session, timeout=timeout)

    def eval(self, expression, timeout=60):
        """The value of a JavaScript expression (awaited when a promise)."""
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True}, timeout=timeout)
        if "exceptionDetails" in result:
            details = result["exceptionDetails"]
            raise ProtocolError("%s: %s" % (expression[:60], details.get("exception", {}).get("description",
                                                                                           details.get("text"))))
        return result.get("result", {}).get("value")

    def wait_for(self, expression, limit, every=0.25):
        """Polls until the expression is true; its last value otherwise."""
        deadline = time.monotonic() + limit
        guarded = "(() => { try { return (%s); } catch (e) { return false; } })()" % expression
        while True:
            value = self.eval(guarded)
            if value:
                return value
            if time.monotonic() > deadline:
                raise TimeoutError("waited %.0f s for: %s" % (limit, expression))
            time.sleep(every)

    def console(self):
        """The console lines so far (text of each call)."""
        self.browser.pump()
        lines = []
        for event in self.browser.events:
            if event.get("sessionId") != self.session or event.get("method") != "Runtime.consoleAPICalled":
                continue
            args = event["params"].get("args", [])
            lines.append(" ".join(str(a.get("value", "")) for a in args))
        return lines

    def mouse(self, kind, x, y, button="none", buttons=0):
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button,
                                               "buttons": buttons, "clickCount": 1 if button != "none" else 0})

    def click(self, x, y, button="left"):
        mask = {"left": 1, "right": 2, "middle": 4}[button]
        self.mouse("mouseMoved", x, y)
        self.mouse("mousePressed", x, y, button, mask)
        self.mouse("mouseReleased", x, y, button, 0)

    def key(self, kind, code, key, keycode):
        params = {"type": kind, "code": code, "key": key, "windowsVirtualKeyCode": keycode,
                  "nativeVirtualKeyCode": keycode}
        if kind == "keyDown" and len(key) == 1:
            params["text"] = key
        self.send("Input.dispatchKeyEvent", params)

    def close(self):
        self.browser.send("Target.closeTarget", {"targetId": self.target})
