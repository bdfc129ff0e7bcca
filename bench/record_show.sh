#!/usr/bin/env bash
# Records the whole show (or FROM..TO ms) to a video and reports how fast it
# went and where the time went: drawing (our code and the GL calls), the
# software renderer finishing each frame, the read-back, waiting for the
# encoder, and the encoder's own CPU time.
#
#   bench/record_show.sh [FPS] [FROM_MS] [TO_MS]     (build first: scripts/build.sh)
set -euo pipefail
cd "$(dirname "$0")/.."
fps=${1:-60}
from=${2:-0}
to=${3:-143000}
out=$(mktemp -d)/show.mp4
start=$(date +%s%N)
env -u DISPLAY SDL_AUDIODRIVER=dummy ./build/zelvane --data build --no-dialogs \
  --record "$out" --fps "$fps" --from "$from" --to "$to" 2>&1 | grep -E '^(recorded|time:)'
end=$(date +%s%N)
ms=$(( (end - start) / 1000000 ))
printf 'wall time %d.%03d s, %s written\n' $((ms / 1000)) $((ms % 1000)) "$(du -h "$out" | cut -f1)"
rm -rf "$(dirname "$out")"
