#!/usr/bin/env bash
# The Windows half of the tests: the cross-built program (scripts/build-win.sh
# first) and its tests under Wine, on a virtual X screen. One Wine server
# serves the whole run: it is started before the first test and stopped
# after the last (only our prefix's), so no test meets a server that is
# starting or going away. A crash under Wine ends its test at once with
# Wine's own line; no debugger waits on the screen.
#   scripts/test-windows.sh [CTEST ARGS...]
set -euo pipefail
cd "$(dirname "$0")/.."
ZELVANE_WIN_PREFIX=$(bash scripts/cross-deps.sh 2>/dev/null | tail -n1)
export ZELVANE_WIN_PREFIX
source scripts/wine-env.sh

if [[ -z "${ZELVANE_WINE_SCREEN:-}" ]]; then
  # The X screen first, so the server's desktop process draws on it.
  export ZELVANE_WINE_SCREEN=1
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

# One run at a time on a prefix: the server is this run's to stop.
exec 7>"$WINEPREFIX.run-lock"
if ! flock -n 7; then
  echo "waiting for another Windows test run on $WINEPREFIX to end"
  flock 7
fi
wineserver -k 2>/dev/null || true   # a server a killed run left behind
wineserver -p                       # persistent: it stays until -k
trap 'wineserver -k 2>/dev/null || true' EXIT
# The server answers once wine can start a program; a generous limit.
for _ in $(seq 1 120); do
  wine cmd /c exit 0 >/dev/null 2>&1 && break
  sleep 1
done
ctest --test-dir build-win --output-on-failure -j2 "$@"
