#!/usr/bin/env bash
# Builds everything and plays the show fullscreen with its music. The
# build's output is kept in logs/build.log and shown only if it fails.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
bash scripts/deps.sh
step build "building the program and its content (a few minutes the first time)" bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  # No screen here: record the show, frame-exact with its music, instead.
  out="$PWD/zelvane06.mp4"
  echo "play: no display here; recording the show to $out"
  ./build/zelvane --data build --record "$out" "$@"
  echo "play: the show is in $out"
  exit 0
fi
exec ./build/zelvane --data build "$@"
