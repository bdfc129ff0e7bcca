#!/usr/bin/env bash
# Builds everything and runs every test. Render tests draw with real GL
# (Mesa's software renderer) on a virtual X screen. Then the Windows program
# (cross-built with mingw-w64) runs its tests under Wine on such a screen.
# ZELVANE_SKIP_WINDOWS=1 leaves the Windows half out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
export SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1
status=0
xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j2 "$@" || status=$?
if [[ "${ZELVANE_SKIP_WINDOWS:-0}" != 1 ]]; then
  bash scripts/build-win.sh
  ZELVANE_WIN_PREFIX=$(bash scripts/cross-deps.sh 2>/dev/null | tail -n1)
  export ZELVANE_WIN_PREFIX
  source scripts/wine-env.sh
  xvfb-run -a -s "-screen 0 1024x768x24" \
    ctest --test-dir build-win --output-on-failure -j2 "$@" || status=$?
fi
exit $status
