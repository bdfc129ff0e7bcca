#!/usr/bin/env python3
"""Light in the show's frames: mean brightness of the picture between the
letterbox bars and burnt-out white blocks, from shots taken with --shot.

    bench/frame_light.py SHOT.png...          one line per shot, then a summary
    bench/frame_light.py --run FROM TO STEP   takes the shots first (build/zelvane,
                                              50 frames a second), then measures

Brightness is the mean of R, G and B over the 1024 x 568 band (rows 100 to 667
from the top), 0..100 %. A block is burnt when every pixel of a 64 x 64 square
(on a 32-pixel grid inside the band) is 250 or more in all three channels.
Pictures are decoded with ImageMagick's convert (a test dependency already).
"""
import os
import subprocess
import sys
import tempfile

BAND_TOP, BAND_ROWS = 100, 568
BLOCK, STEP = 64, 32


def read_rgb(path):
    """Width, height and packed RGB bytes of a picture, via convert to PPM."""
    ppm = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE).stdout
    fields, pos = [], 0
    while len(fields) < 4:  # magic, width, height, maxval, separated by white space
        while ppm[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not ppm[pos:pos + 1].isspace():
            pos += 1
        fields.append(ppm[start:pos])
    assert fields[0] == b"P6" and fields[3] == b"255", path
    width, height = int(fields[1]), int(fields[2])
    return width, height, ppm[pos + 1:pos + 1 + width * height * 3]


def measure(path):
    """(brightness in %, number of burnt blocks) of one shot."""
    width, height, rgb = read_rgb(path)
    rows = range(BAND_TOP, min(BAND_TOP + BAND_ROWS, height))
    total = 0
    # hot[y][x]: the pixel is 250+ in all channels.
    hot = []
    for y in rows:
        line = rgb[y * width * 3:(y + 1) * width * 3]
        total += sum(line)
        r, g, b = line[0::3], line[1::3], line[2::3]
        hot.append(bytes(1 if (r[x] >= 250 and g[x] >= 250 and b[x] >= 250) else 0 for x in range(width)))
    brightness = 100.0 * total / (len(rows) * width * 3 * 255)
    # Column sums over each run of BLOCK rows, then runs of BLOCK columns.
    burnt = 0
    for top in range(0, len(hot) - BLOCK + 1, STEP):
        cols = [0] * width
        for line in hot[top:top + BLOCK]:
            if any(line):
                for x in range(width):
                    cols[x] += line[x]
        for left in range(0, width - BLOCK + 1, STEP):
            if sum(cols[left:left + BLOCK]) == BLOCK * BLOCK:
                burnt += 1
    return brightness, burnt


def take_shots(first, last, step, folder):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    times = list(range(first, last + 1, step))
    args = [os.path.join(root, "build", "zelvane"), "--data", os.path.join(root, "build"), "--fixed-fps", "50",
            "--start", str(max(0, first - 3000))]
    shots = []
    for ms in times:
        shots.append(os.path.join(folder, "s%06d.png" % ms))
        args += ["--shot", "%d=%s" % (ms, shots[-1])]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return shots


def main(argv):
    if len(argv) >= 1 and argv[0] == "--run":
        first, last, step = (int(v) for v in argv[1:4])
        folder = tempfile.mkdtemp(prefix="frame-light-")
        shots = take_shots(first, last, step, folder)
    else:
        shots = argv
    if not shots:
        print(__doc__)
        return 2
    results = []
    for path in shots:
        brightness, burnt = measure(path)
        results.append((path, brightness, burnt))
        print("%-40s %5.1f %%  %d burnt" % (os.path.basename(path), brightness, burnt))
    mean = sum(r[1] for r in results) / len(results)
    darkest = min(results, key=lambda r: r[1])
    print("mean %.1f %%, darkest %.1f %% (%s), burnt blocks %d" %
          (mean, darkest[1], os.path.basename(darkest[0]), sum(r[2] for r in results)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
