#!/usr/bin/env bash
# Frame rate of the show, window by window, for one or more builds measured
# side by side in one run (builds interleaved, so the machine's load falls on
# all of them alike).
#
#   bench/show_bench.sh [BUILD ...]       (default: build; each BUILD holds
#                                          zelvane and veri/)
#
# Each window runs `zelvane --windowed --fixed-fps 50 --start FROM --to TO`
# under the frame probe (bench/frame_probe.cpp, built as
# build/bench/libzelvane_frame_probe.so), which times the last 100 frames:
# the first 50 frames of a window warm the renderer up (shader variants are
# compiled on first use). Every window runs REPEATS times per build (default
# 3) and the median is shown; one more run per build counts primitives with
# a GL_PRIMITIVES_GENERATED query. Then the whole show runs once per build at
# SHOW_FPS frames a second (default 25; SHOW=0 skips it): its frame rate,
# start-up time to the first show frame and peak resident memory.
#
# Columns: fps; main % = the main thread's share of the process's CPU time
# (our code, Mesa's API and vertex processing; the rest is the renderer's
# rasterizer threads); main and total CPU ms per frame; primitives per frame
# (triangles; a quad counts as two).
#
# Without DISPLAY it starts its own Xvfb through xvfb-run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
builds=("$@")
[[ ${#builds[@]} -eq 0 ]] && builds=(build)
repeats=${REPEATS:-3}
probe=${PROBE:-build/bench/libzelvane_frame_probe.so}
[[ -f "$probe" ]] || { echo "no frame probe at $probe: build first (scripts/build.sh)" >&2; exit 1; }
probe=$(realpath "$probe")
for b in "${builds[@]}"; do
  [[ -x "$b/zelvane" && -d "$b/veri" ]] || { echo "$b: no zelvane or veri/ there" >&2; exit 1; }
done

# name from to
windows=(
  "intro 9500 12500"
  "stage-screens 23500 26500"
  "stage 30000 33000"
  "logo-wall 55000 58000"
  "hall-columns 84000 87000"
  "screen-feedback 120000 123000"
  "end 136000 139000"
)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run BUILD FROM TO FPS LAST OUTFILE [env...]
run() {
  local build=$1 from=$2 to=$3 fps=$4 last=$5 out=$6
  shift 6
  env SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1 ZELVANE_PROBE_OUT="$out" ZELVANE_PROBE_LAST="$last" \
    LD_PRELOAD="$probe" "$@" "$build/zelvane" --data "$build" --windowed --no-dialogs \
    --fixed-fps "$fps" --start "$from" --to "$to" > /dev/null 2>> "$tmp/stderr" || {
      # A failed run leaves no sample; the medians use the others.
      echo "$build $from..$to failed (sample dropped): $(tail -1 "$tmp/stderr")" >&2; }
}

# field FILE NAME: the values of NAME in FILE, one a line
field() { awk -v k="$2" '{for (i = 1; i < NF; ++i) if ($i == k) print $(i + 1)}' "$1"; }
median() { sort -g | awk '{a[NR] = $1} END {if (NR) print a[int((NR + 1) / 2)]; else print "-"}'; }

printf '%-16s %-24s %7s %6s %8s %9s %9s\n' window build fps "main%" main_ms total_ms prims
for w in "${windows[@]}"; do
  read -r name from to <<< "$w"
  for ((r = 0; r < repeats; ++r)); do
    for i in "${!builds[@]}"; do run "${builds[$i]}" "$from" "$to" 50 100 "$tmp/$name.$i"; done
  done
  for i in "${!builds[@]}"; do
    run "${builds[$i]}" "$from" "$to" 50 100 "$tmp/$name.$i.count" ZELVANE_PROBE_COUNT=1
    f=$tmp/$name.$i
    printf '%-16s %-24s %7.2f %6.1f %8.2f %9.2f %9s\n' "$name" "${builds[$i]}" \
      "$(field "$f" fps | median)" "$(field "$f" main_share | median | awk '{print 100 * $1}')" \
      "$(field "$f" main_ms | median)" "$(field "$f" process_ms | median)" \
      "$(field "$f.count" primitives)"
  done
done

if [[ "${SHOW:-1}" != 0 ]]; then
  echo
  show_fps=${SHOW_FPS:-25}
  printf '%-16s %-24s %7s %6s %8s %9s %10s %9s\n' window build fps "main%" main_ms total_ms startup_ms peak_MB
  for i in "${!builds[@]}"; do run "${builds[$i]}" 0 143000 "$show_fps" 0 "$tmp/show.$i"; done
  for i in "${!builds[@]}"; do
    f=$tmp/show.$i
    printf '%-16s %-24s %7.2f %6.1f %8.2f %9.2f %10s %9.0f\n' "whole-show@$show_fps" "${builds[$i]}" \
      "$(field "$f" fps)" "$(field "$f" main_share | awk '{print 100 * $1}')" "$(field "$f" main_ms)" \
      "$(field "$f" process_ms)" "$(field "$f" startup_ms)" "$(field "$f" hwm_kb | awk '{print $1 / 1024}')"
  done
fi
