#!/usr/bin/env bash
# Main-thread CPU milliseconds per frame of the show drawn through the GL 1.1
# layer (zelvane-gl11, on Mesa's OpenGL ES 3.0) beside the same show on the
# desktop GL (zelvane), window by window: show_bench.sh on both in one run.
#
#   bench/gl11_bench.sh [BUILD]     (default: build; it holds zelvane,
#                                    zelvane-gl11 and veri/)
#
# REPEATS, SHOW and SHOW_FPS are passed on to show_bench.sh. The layer's
# goal: at most 1.5 times the desktop GL's main-thread ms per frame.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
[[ -x "$build/zelvane-gl11" ]] || { echo "no $build/zelvane-gl11: build first (scripts/build.sh)" >&2; exit 1; }
layer=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-gl11-bench-XXXXXX")
trap 'rm -rf "$layer"' EXIT
ln -s "$(realpath "$build/zelvane-gl11")" "$layer/zelvane"
ln -s "$(realpath "$build/veri")" "$layer/veri"
# show_bench.sh names each build by its folder.
mkdir -p "$layer/gl11-layer"
ln -s "$layer/zelvane" "$layer/gl11-layer/zelvane"
ln -s "$layer/veri" "$layer/gl11-layer/veri"
# Both builds present through EGL on X11 (the layer needs it for its ES
# context), so the figures compare the drawing, not two window-system paths:
# GLX hands frames to Xvfb through shared memory, EGL copies them through
# the socket, a few ms a frame on the main thread. ZELVANE_BENCH_GLX=1 lets
# the desktop GL build use GLX.
[[ "${ZELVANE_BENCH_GLX:-0}" == 1 ]] || export SDL_VIDEO_X11_FORCE_EGL=1
PROBE="${PROBE:-$build/bench/libzelvane_frame_probe.so}" bash bench/show_bench.sh "$build" "$layer/gl11-layer"
