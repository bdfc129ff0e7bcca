#!/usr/bin/env bash
# Builds everything and plays the show fullscreen with its music.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "play: no display here (DISPLAY and WAYLAND_DISPLAY are unset); run this on a desktop" >&2
  exit 1
fi
exec ./build/zelvane --data build "$@"
