# Sourced by the set-up and test scripts: one line per step on the terminal
# as it starts, the step's own output (apt, compilers, test runners) in a
# log file that is shown only when the step fails, and each step's time
# kept for a summary at the end.
#   ZELVANE_LOGS   the folder of the logs (default: logs/ in the checkout)
ZELVANE_LOGS=${ZELVANE_LOGS:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/logs}
mkdir -p "$ZELVANE_LOGS"
export ZELVANE_LOGS

# Seconds as "42 s" or "3 min 05 s".
duration() {
  local s=$1
  if (( s < 60 )); then printf '%d s' "$s"; else printf '%d min %02d s' $((s / 60)) $((s % 60)); fi
}

# step NAME "what it does" COMMAND...: says what it does, runs COMMAND with
# its output in $ZELVANE_LOGS/NAME.log and notes how long it took in
# $ZELVANE_LOGS/times. On a failure the end of the log follows, and the
# step's status is returned.
step() {
  local name=$1 what=$2 start status=0
  shift 2
  local log="$ZELVANE_LOGS/$name.log"
  start=$(date +%s)
  echo "$what"
  "$@" >"$log" 2>&1 </dev/null || status=$?
  local took=$(( $(date +%s) - start ))
  printf '%s\t%d\t%d\n' "$name" "$took" "$status" >>"$ZELVANE_LOGS/times"
  if [[ $status != 0 ]]; then
    echo "FAILED: $what (status $status, after $(duration "$took")); the end of $log:"
    tail -n "${ZELVANE_LOG_LINES:-60}" "$log" | sed 's/^/  | /'
  fi
  return $status
}

# The steps' times so far, on one line: "packages 3 min 10 s, build 5 min ...".
step_times() {
  [[ -f "$ZELVANE_LOGS/times" ]] || return 0
  local name took status out=()
  while IFS=$'\t' read -r name took status; do
    out+=("$name $(duration "$took")")
  done <"$ZELVANE_LOGS/times"
  local IFS=,
  echo "${out[*]}" | sed 's/,/, /g'
}

# A ctest log cut to what matters when tests fail: every line but those of
# the tests that passed.
failed_tests() {
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$|^ +Start +[0-9]+: ' "$1" | sed 's/^/  | /' || true
}
