#!/usr/bin/env bash
# Builds everything and runs every test, on all three systems:
#   Linux    the program, its content and its tests; render tests draw with
#            real GL (Mesa's software renderer) on a virtual X screen
#   Windows  the program cross-built with mingw-w64, its tests under Wine on
#            such a screen (ZELVANE_SKIP_WINDOWS=1 leaves it out)
#   web      the program compiled with emscripten, its page in headless
#            Chromium against the Linux program (ZELVANE_SKIP_WEB=1 leaves
#            it out)
# Arguments go to the Linux and Windows ctest runs (e.g. -R NAME).
#
# One line per step; each step's output is kept in logs/ and shown only
# when it fails; the last line gives each step's time. The Windows and web
# libraries (once per machine) and programs build in the background at low
# priority while the Linux half builds and runs its tests, which spend much
# of their time waiting on the screen and the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/steps.sh
rm -f "$ZELVANE_LOGS/times"
began=$(date +%s)
windows=1 web=1
[[ "${ZELVANE_SKIP_WINDOWS:-0}" == 1 ]] && windows=0
[[ "${ZELVANE_SKIP_WEB:-0}" == 1 ]] && web=0

bash scripts/deps.sh

windows_build() {
  if ! bash scripts/cross-deps.sh --check >/dev/null 2>&1; then
    step windows-libraries "building the Windows libraries in the background (about 10 minutes, once per machine)" \
      bash scripts/cross-deps.sh || return 1
  fi
  step windows-build "building the Windows program and its tests in the background" bash scripts/build-win.sh
}
web_build() {
  source scripts/apt.sh
  apt_install web-tests chromium imagemagick || return 1
  step web-libraries "building the web toolchain, libraries and program in the background (the libraries about 15 minutes, once per machine)" \
    bash scripts/build-web.sh --program
}
# Each in a process group of its own, so a run that stops early stops them.
background=()
export -f step duration windows_build web_build
if [[ $windows == 1 ]]; then
  setsid nice -n 15 bash -c windows_build &
  winbuild=$!
  background+=("$winbuild")
fi
if [[ $web == 1 ]]; then
  setsid nice -n 15 bash -c web_build &
  webbuild=$!
  background+=("$webbuild")
fi
stop_background() {
  local pid
  for pid in "${background[@]}"; do kill -- -"$pid" 2>/dev/null || true; done
}
trap stop_background EXIT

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

if [[ $web == 1 ]]; then
  if wait "$webbuild"; then
    ZELVANE_LOG_LINES=200 step web-tests "running the web page's tests in headless Chromium" \
      bash scripts/test-web.sh || status=1
    grep -E '^test-web: [0-9]+ passed' "$ZELVANE_LOGS/web-tests.log" | sed 's/^/  /' || true
  else
    echo "the web half could not be built; its tests did not run"
    status=1
  fi
fi

echo "$([[ $status == 0 ]] && echo passed || echo FAILED) in $(duration $(( $(date +%s) - began ))): $(step_times)"
exit $status
