#!/usr/bin/env bash
# The web build in headless Chromium beside the native program at the same
# windows of the show, in one run (bench/web_bench.py says how each side is
# timed), then the page's first picture and whole download over a line of
# 50 Mbit/s.
#
#   bench/web_bench.sh [WEB_FOLDER [NATIVE_BUILD]]   (default: build-web build)
#
# Build both first (scripts/build.sh, scripts/build-web.sh); the native side
# runs under the frame probe of bench/show_bench.sh, in its own Xvfb when
# there is no display. REPEATS=N runs each window N times (median).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
web=${1:-build-web}
native=${2:-build}
probe=${PROBE:-build/bench/libzelvane_frame_probe.so}
[[ -f "$web/zelvane.wasm" ]] || { echo "no web build in $web: run scripts/build-web.sh" >&2; exit 1; }
[[ -x "$native/zelvane" && -f "$probe" ]] || { echo "no $native/zelvane or frame probe: run scripts/build.sh" >&2; exit 1; }
exec python3 bench/web_bench.py "$(realpath "$web")" "$(realpath "$native")" "$(realpath "$probe")"
