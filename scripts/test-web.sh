#!/usr/bin/env bash
# The web half of the tests: builds the web target (scripts/build-web.sh)
# and runs it in Debian's Chromium, headless, against the Linux program in
# build/ (tests/web/page_test.py says what it checks). Run it from a tree
# that scripts/build.sh has built. Quiet: one line a step; a failing step
# shows its log. Exit status 0 when every check passed, 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-test-web.XXXXXX")
trap 'rm -rf "$work"' EXIT
log="$work/log"
say() { echo "test-web: $*"; }
fail() {
  echo "test-web: FAILED: $1" >&2
  [[ -s "$log" ]] && tail -n "${2:-80}" "$log" >&2
  exit 1
}

[[ -x build/zelvane && -d build/veri ]] || fail "no build/zelvane or build/veri: run scripts/build.sh first"

say "building the web target"
bash scripts/build-web.sh >"$log" 2>&1 || fail "scripts/build-web.sh"

# The browser is a large install: once per machine.
source scripts/apt.sh
apt_install web-tests chromium imagemagick || fail "installing chromium"

say "the page in headless Chromium against the Linux program"
: >"$log"
status=0
python3 tests/web/page_test.py "$root/build-web" "$root/build" "$work/run" >"$log" 2>&1 || status=$?
grep -E '^(FAIL|      PSNR)' "$log" || true
summary=$(tail -n 1 "$log")
if [[ $status -ne 0 ]]; then
  fail "the page's checks (${summary})" 200
fi
say "$summary"
