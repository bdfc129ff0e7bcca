#!/usr/bin/env python3
"""The web build in headless Chromium against the Linux program.

    page_test.py WEB_FOLDER NATIVE_BUILD WORK_FOLDER

1. Shots at ten times across every scene, from one run of the page
   (?fixed-fps=10&shot=...), each within 40 dB PSNR of the Linux program's
   shot at the same time; and every file the page restored is the baked
   file byte for byte.
2. The music: one click starts it, and the show clock runs with the page's
   audio clock.
3. The authoring overlay: shown with D held and the right button, paused
   and resumed with Space.
4. A damaged picture: the page says the same line the Linux program says,
   in the page and on the console, and the show goes on.

Prints one line per check and "N passed, N failed" at the end; exit 0 when
all passed. Waits poll with generous limits.
"""
import base64
import gzip
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium import Browser, StaticServer  # noqa: E402

TIMES = [1000, 7000, 13000, 17000, 30000, 46000, 55000, 74000, 100000, 140000]
# A coarse fixed clock (250 ms a frame) keeps the play-through to 560
# frames on either side; both draw the same frames.
FPS = 4
MIN_PSNR = 40.0

passed = 0
failed = 0


START = time.monotonic()


def check(ok, what, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok    %s%s [%.0f s]" % (what, (": " + detail) if detail else "", time.monotonic() - START))
    else:
        failed += 1
        print("FAIL  %s%s [%.0f s]" % (what, (": " + detail) if detail else "", time.monotonic() - START))
    sys.stdout.flush()


def psnr(a, b):
    """PSNR of two PNG files in dB (inf when equal), by ImageMagick's compare."""
    run = subprocess.run(["compare", "-metric", "PSNR", a, b, "null:"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, text=True)
    word = (run.stderr.strip().split() or ["0"])[0]
    try:
        return float(word)
    except ValueError:
        return -1.0


def native_shots(native, work):
    folder = os.path.join(work, "linux")
    os.makedirs(folder, exist_ok=True)
    args = [os.path.join(native, "zelvane"), "--data", native, "--fixed-fps", str(FPS), "--no-dialogs"]
    for t in TIMES:
        args += ["--shot", "%d=shot_%d.png" % (t, t)]
    run = subprocess.run(args, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    check(run.returncode == 0, "the Linux program takes its ten shots", run.stderr.strip()[-300:])
    return folder


def test_shots(browser, server, linux):
    page = browser.open(server.url + "index.html?fixed-fps=%d&shot=%s" % (FPS, ",".join(map(str, TIMES))))
    try:
        page.wait_for("document.title == 'shot %d'" % TIMES[-1], limit=1500, every=1.0)
    except TimeoutError as error:
        check(False, "the page takes its ten shots", "%s; page state %s" % (error, page.eval("JSON.stringify(zelvane.state)")))
        page.close()
        return
    wrong = page.eval("zelvane.verify()", timeout=120)
    check(wrong == [], "every restored content file equals the baked one", ", ".join(wrong or []))
    shots = page.eval("zelvane.shots()", timeout=120)
    first = page.eval("zelvane.firstPictureMs")
    page.close()
    print("      the page's first picture came %.0f ms after it was opened (local server)" % first)
    table = []
    for t in TIMES:
        name = "%d.png" % t
        if name not in shots:
            check(False, "shot at %d ms" % t, "the page took none")
            continue
        web_shot = os.path.join(linux, "web_%d.png" % t)
        with open(web_shot, "wb") as f:
            f.write(base64.b64decode(shots[name]))
        value = psnr(web_shot, os.path.join(linux, "shot_%d.png" % t))
        table.append((t, value))
        check(value >= MIN_PSNR, "shot at %6d ms matches the Linux program's" % t, "PSNR %.1f dB" % value)
    print("      PSNR table: " + ", ".join("%d ms %.1f dB" % row for row in table))


def canvas_point(page, fx, fy):
    box = page.eval("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                    " return [r.left, r.top, r.width, r.height]; })()")
    return box[0] + fx * box[2], box[1] + fy * box[3]


def test_music_and_overlay(browser, server):
    page = browser.open(server.url + "index.html")
    page.wait_for("zelvane.phase == 1", limit=600)
    box = page.eval("(() => { const r = document.getElementById('play').getBoundingClientRect();"
                    " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    page.click(box[0], box[1])
    page.wait_for("zelvane.phase == 2 && zelvane.state && zelvane.state.frames > 5", limit=300)
    # The show clock against the page's audio clock, over a few seconds.
    read = ("(() => { const a = Module.SDL2 && Module.SDL2.audioContext;"
            " return [zelvane.state.showTime, a ? a.currentTime * 1000 : -1, a ? a.state : 'none',"
            " performance.now()]; })()")
    show0, audio0, state, wall0 = page.eval(read)
    page.wait_for("performance.now() > %f" % (wall0 + 4000), limit=60)
    show1, audio1, _, wall1 = page.eval(read)
    heard = audio1 - audio0
    shown = show1 - show0
    check(state == "running" and heard > 2000, "the page's audio plays after the click",
          "audio context %s, %.0f ms of audio in %.0f ms" % (state, heard, wall1 - wall0))
    check(heard > 0 and abs(shown - heard) < 0.15 * heard + 150, "the show clock advances with the audio",
          "show %.0f ms, audio %.0f ms" % (shown, heard))

    # The overlay: D held, the right button on the canvas.
    x, y = canvas_point(page, 0.5, 0.5)
    page.mouse("mouseMoved", x, y)
    page.key("keyDown", "KeyD", "d", 68)
    page.wait_for("true", limit=1)
    frames = page.eval("zelvane.state.frames")
    page.wait_for("zelvane.state.frames > %d" % (frames + 2), limit=60)
    page.mouse("mousePressed", x, y, "right", 2)
    frames = page.eval("zelvane.state.frames")
    page.wait_for("zelvane.state.frames > %d" % (frames + 2), limit=60)
    page.mouse("mouseReleased", x, y, "right", 0)
    page.key("keyUp", "KeyD", "d", 68)
    shown = page.wait_for("zelvane.state.overlayVisible", limit=60)
    check(bool(shown), "D with the right button shows the authoring overlay")
    page.key("keyDown", "Space", " ", 32)
    page.key("keyUp", "Space", " ", 32)
    paused = page.wait_for("zelvane.state.paused", limit=60)
    t0 = page.eval("zelvane.state.showTime")
    frames = page.eval("zelvane.state.frames")
    page.wait_for("zelvane.state.frames > %d" % (frames + 10), limit=120)
    t1 = page.eval("zelvane.state.showTime")
    check(bool(paused) and t0 == t1, "Space pauses the show", "show time %.0f then %.0f ms" % (t0, t1))
    page.key("keyDown", "Space", " ", 32)
    page.key("keyUp", "Space", " ", 32)
    page.wait_for("!zelvane.state.paused && zelvane.state.showTime > %f" % (t1 + 500), limit=120)
    check(True, "Space again resumes it")
    page.close()


def damaged_copy(web, work):
    """build-web/ with robot.bmp damaged as the Windows test damages it."""
    folder = os.path.join(work, "damaged-web")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(web, folder, copy_function=os.link, ignore=shutil.ignore_patterns(".cmake"))
    return folder


def test_damaged_picture(browser, native, web, work):
    original = open(os.path.join(native, "veri/resim/robot.bmp"), "rb").read()
    damaged = original[:54] + b"not a picture"
    # The Linux program with the same file.
    data = os.path.join(work, "damaged-native")
    shutil.rmtree(data, ignore_errors=True)
    shutil.copytree(os.path.join(native, "veri"), os.path.join(data, "veri"), copy_function=os.link)
    os.remove(os.path.join(data, "veri/resim/robot.bmp"))
    with open(os.path.join(data, "veri/resim/robot.bmp"), "wb") as f:
        f.write(damaged)
    run = subprocess.run([os.path.join(native, "zelvane"), "--data", data, "--fixed-fps", "50", "--no-dialogs",
                          "--shot", "2000=" + os.path.join(work, "damaged.png")],
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    expected = [line for line in run.stderr.splitlines() if "robot.bmp" in line]
    check(run.returncode == 0 and len(expected) == 1, "the Linux program says one line of the damaged picture",
          " | ".join(expected))
    if not expected:
        return
    folder = damaged_copy(web, work)
    stored = os.path.join(folder, "veri/resim/robot.bmp.zdata")
    os.remove(stored)
    with open(stored, "wb") as f:
        f.write(gzip.compress(damaged, mtime=0))
    with StaticServer(folder) as server:
        page = browser.open(server.url + "index.html?fixed-fps=50&shot=2000")
        page.wait_for("document.title == 'shot 2000'", limit=600)
        lines = page.eval("zelvane.lines")
        state = page.eval("zelvane.state")
        console = page.console()
        page.close()
    said = [line for line in lines if "robot.bmp" in line]
    check(said == expected, "the page says the Linux program's line of the damaged picture", " | ".join(said))
    check(any(expected[0] in line for line in console), "the console has that line too")
    check(state is not None and state["showTime"] >= 2000, "the show goes on past the damaged picture",
          "show time %s" % (state or {}).get("showTime"))


def main():
    web, native, work = (os.path.abspath(p) for p in sys.argv[1:4])
    os.makedirs(work, exist_ok=True)
    start = time.monotonic()
    linux = native_shots(native, work)
    with StaticServer(web) as server, Browser() as browser:
        version = browser.send("Browser.getVersion")["product"]
        print("      %s" % version)
        for test in (lambda: test_shots(browser, server, linux),
                     lambda: test_music_and_overlay(browser, server),
                     lambda: test_damaged_picture(browser, native, web, work)):
            try:
                test()
            except Exception as error:  # a test that could not finish is a failure, and the rest still run
                check(False, "a check did not finish", "%s: %s" % (type(error).__name__, error))
    print("      (%.0f s)" % (time.monotonic() - start))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
