#!/usr/bin/env bash
# Builds everything and runs every test. Render tests draw with real GL
# (Mesa's software renderer) on a virtual X screen. Then the Windows program
# (cross-built with mingw-w64) runs its tests under Wine on such a screen.
# ZELVANE_SKIP_WINDOWS=1 leaves the Windows half out. Arguments go to both
# ctest runs (e.g. -R NAME).
#
# One line per step; each step's output is kept in logs/ and shown only
# when it fails. On a machine that has never built the Windows libraries
# they build in the background, at low priority, while the Linux half
# builds and runs its tests, which spend much of their time waiting on the
# screen and the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
rm -f "$ZELVANE_LOGS/times"
began=$(date +%s)
windows=1
[[ "${ZELVANE_SKIP_WINDOWS:-0}" == 1 ]] && windows=0

bash scripts/deps.sh

# The Windows half builds in the background, at low priority: its libraries
# (once per machine) and then its program and tests.
windows_build() {
  if ! bash scripts/cross-deps.sh --check >/dev/null 2>&1; then
    step windows-libraries "building the Windows libraries in the background (about 15 minutes, once per machine)" \
      bash scripts/cross-deps.sh || return 1
  fi
  step windows-build "building the Windows program and its tests in the background" bash scripts/build-win.sh
}
winbuild=""
if [[ $windows == 1 ]]; then
  # In a process group of its own, so a run that stops early stops it too.
  export -f step duration windows_build
  setsid nice -n 15 bash -c windows_build &
  winbuild=$!
  trap 'kill -- -"$winbuild" 2>/dev/null || true' EXIT
fi

status=0
step build "building the Linux program, its content and its tests" bash scripts/build.sh || exit 1

export SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1
ZELVANE_LOG_LINES=0 step linux-tests "running the Linux tests under Xvfb" \
  xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir build --output-on-failure -j2 "$@" || status=1
[[ $status == 0 ]] || failed_tests "$ZELVANE_LOGS/linux-tests.log"
grep -E '^[0-9]+% tests passed|Total Test time' "$ZELVANE_LOGS/linux-tests.log" | sed 's/^/  /' || true

if [[ $windows == 1 ]]; then
  if wait "$winbuild"; then
    ZELVANE_LOG_LINES=0 step windows-tests "running the Windows tests under Wine" \
      bash scripts/test-windows.sh "$@" || { status=1; failed_tests "$ZELVANE_LOGS/windows-tests.log"; }
    grep -E '^[0-9]+% tests passed|Total Test time' "$ZELVANE_LOGS/windows-tests.log" | sed 's/^/  /' || true
  else
    echo "the Windows half could not be built; its tests did not run"
    status=1
  fi
fi

echo "$([[ $status == 0 ]] && echo passed || echo FAILED) in $(duration $(( $(date +%s) - began ))): $(step_times)"
exit $status
