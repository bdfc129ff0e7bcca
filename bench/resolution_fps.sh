#!/usr/bin/env bash
# Frames per second of the show drawn off screen at 1x (1024 x 768), 2x
# (2048 x 1536) and 2.8x (2880 x 2160), each without and with 4x
# multisampling, over two windows: the stage (34-36 s) and the hall's dance
# with its screen feedback (100-102 s). Loading is timed apart and taken off.
#
#   bench/resolution_fps.sh        (build first: scripts/build.sh)
#   FRAMES=20 bench/resolution_fps.sh   (fewer frames a window: 4K is slow)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
frames=${FRAMES:-100}

now() { date +%s%N; }
# Wall milliseconds of one run.
run() {
  local start end
  start=$(now)
  env -u DISPLAY SDL_AUDIODRIVER=dummy ./build/zelvane --data build --no-dialogs --fixed-fps 50 "$@" >/dev/null 2>&1
  end=$(now)
  echo $(( (end - start) / 1000000 ))
}

printf '%-6s %-10s %-5s %8s %8s\n' scale size msaa stage dance
for size in 1024x768 2048x1536 2880x2160; do
  case $size in 1024x768) scale=1x ;; 2048x1536) scale=2x ;; *) scale=2.8x ;; esac
  for msaa in 0 4; do
    extra=(--size "$size")
    [[ $msaa -gt 0 ]] && extra+=(--msaa "$msaa")
    line=""
    for window in 34000 100000; do
      # The load and the first frame alone, then $frames frames at 50 fps.
      load=$(run "${extra[@]}" --start "$window" --shot "$window=$out/a.png")
      total=$(run "${extra[@]}" --start "$window" --shot "$((window + frames * 20))=$out/b.png")
      line+=$(awk -v t="$total" -v l="$load" -v n="$frames" 'BEGIN { d = t - l; printf " %8.2f", (d > 0 ? n * 1000 / d : 0) }')
    done
    printf '%-6s %-10s %-5s%s\n' "$scale" "$size" "$msaa" "$line"
  done
done
