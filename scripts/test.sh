#!/usr/bin/env bash
# Builds everything and runs every test. Render tests draw with real GL
# (Mesa's software renderer) on a virtual X screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j2 "$@"
