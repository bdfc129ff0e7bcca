#!/usr/bin/env python3
"""The web build in headless Chromium beside the native program, window by
window (bench/web_bench.sh runs it; see bench/README.md).

    web_bench.py WEB_FOLDER NATIVE_BUILD PROBE

Each window of the show plays with a fixed clock of 50 frames a second,
natively under the frame probe (as bench/show_bench.sh plays it) and in the
page (?fixed-fps=50&start=FROM&to=TO); both time the last 100 frames: frames
per second and main-thread milliseconds per frame (natively the main
thread's CPU time; in the page the time the browser spends in the show's
frame callback, which is where its GL calls turn into WebGL commands; the
GPU process's own work is not in it). Then the page once more over a line of
50 Mbit/s (DevTools network emulation): when its first picture (the loading
screen) came, when all content was in, and the whole download.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from chromium import Browser, StaticServer  # noqa: E402

WINDOWS = [
    ("intro", 9500, 12500),
    ("stage-screens", 23500, 26500),
    ("stage", 30000, 33000),
    ("logo-wall", 55000, 58000),
    ("hall-columns", 84000, 87000),
    ("screen-feedback", 120000, 123000),
    ("end", 136000, 139000),
]
LAST = 100
REPEATS = int(os.environ.get("REPEATS", "1"))


def native_window(native, probe, start, end, work):
    out = os.path.join(work, "probe.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ZELVANE_NO_DIALOGS="1", ZELVANE_PROBE_OUT=out,
               ZELVANE_PROBE_LAST=str(LAST), LD_PRELOAD=probe)
    subprocess.run([os.path.join(native, "zelvane"), "--data", native, "--windowed", "--no-dialogs",
                    "--fixed-fps", "50", "--start", str(start), "--to", str(end)],
                   env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    words = open(out).read().split() if os.path.exists(out) else []
    fields = dict(zip(words[0::2], words[1::2]))
    return float(fields.get("fps", "nan")), float(fields.get("main_ms", "nan"))


def web_window(browser, server, start, end):
    page = browser.open(server.url + "index.html?fixed-fps=50&start=%d&to=%d" % (start, end))
    try:
        page.wait_for("zelvane.phase == 3 || zelvane.phase == 4", limit=900, every=0.5)
        samples = page.eval("zelvane.frameTimes")
    finally:
        page.close()
    last = samples[-LAST:]
    if len(last) < 2:
        return float("nan"), float("nan")
    seconds = (last[-1][0] - last[0][0]) / 1000.0
    fps = (len(last) - 1) / seconds if seconds > 0 else float("nan")
    return fps, statistics.fmean(s[1] for s in last)


def first_picture(browser, server, bits_per_second):
    def slow(page):
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        page.send("Network.emulateNetworkConditions", {
            "offline": False, "latency": 20, "downloadThroughput": bits_per_second / 8,
            "uploadThroughput": bits_per_second / 8})

    page = browser.open(server.url + "index.html", setup=slow)
    try:
        page.wait_for("window.zelvane && zelvane.firstPictureMs !== null", limit=300, every=0.05)
        first = page.eval("zelvane.firstPictureMs")
        page.wait_for("zelvane.phase == 1", limit=900, every=0.2)
        ready = page.eval("performance.now()")
        fetched = page.eval("performance.getEntriesByType('resource').reduce((s, e) => s + e.transferSize, 0)"
                            " + performance.getEntriesByType('navigation')[0].transferSize")
    finally:
        page.close()
    return first, ready, fetched


def main():
    web, native, probe = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="zelvane-web-bench-")
    rows = []
    with StaticServer(web) as server, Browser() as browser:
        print("%s, %s" % (browser.send("Browser.getVersion")["product"], "WebGL on SwiftShader (CPU)"))
        print("%-16s %9s %9s %9s %9s %7s" % ("window", "nat_fps", "nat_ms", "web_fps", "web_ms", "web/nat"))
        for name, start, end in WINDOWS:
            nat, webs = [], []
            for _ in range(REPEATS):
                nat.append(native_window(native, probe, start, end, work))
                webs.append(web_window(browser, server, start, end))
            nf = statistics.median(n[0] for n in nat)
            nm = statistics.median(n[1] for n in nat)
            wf = statistics.median(w[0] for w in webs)
            wm = statistics.median(w[1] for w in webs)
            rows.append((nm, wm))
            print("%-16s %9.2f %9.2f %9.2f %9.2f %7.2f" % (name, nf, nm, wf, wm, wm / nm if nm else float("nan")))
            sys.stdout.flush()
        nat_total = sum(r[0] for r in rows)
        web_total = sum(r[1] for r in rows)
        print("%-16s %9s %9.2f %9s %9.2f %7.2f" % ("all windows", "", nat_total / len(rows), "",
                                                 web_total / len(rows), web_total / nat_total))
        print()
        first, ready, fetched = first_picture(browser, server, 50e6)
        print("over 50 Mbit/s (20 ms latency): first picture %.0f ms, all content in and loaded %.0f ms,"
              " %.1f MB transferred" % (first, ready, fetched / 1e6))


if __name__ == "__main__":
    main()
