#!/usr/bin/env bash
# The Windows program under Wine against the native program, on the same X
# screen, in parts that ctest runs as tests of their own:
#   shots     shots at ten times across every scene, the same on both systems
#   damaged   a damaged picture: the same one line, and the show goes on
#   short     a track too short for --to: exit 1 with the same line
#   escape    Escape ends the show (needs the focus: run alone)
#   record    a recording through a stand-in ffmpeg.exe, and none without one
#   program_under_wine.sh PART ZELVANE_EXE NATIVE_BUILD [FAKE_FFMPEG_DIR]
# Needs DISPLAY (the test script's Xvfb), WINEPREFIX and ZELVANE_WIN_PREFIX
# (the cross-built DLLs); scripts/wine-env.sh sets them up.
set -uo pipefail
part=$1
exe=$2
native=$3
fake_ffmpeg=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/wine-env.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-wine-XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A Windows name for a path; winepath now and then answers nothing while the
# Wine server is still busy with the last program, so it is asked again.
wpath() {
  local name=""
  for _ in $(seq 1 30); do
    name=$(command winepath -w "$1" 2>/dev/null) && [[ -n "$name" ]] && break
    sleep 1
  done
  printf '%s\n' "$name"
}
# One line of a program's stderr, without Windows' carriage returns.
lines() { tr -d '\r' <"$1" | grep -v '^$' || true; }

# A data folder whose name has non-ASCII letters, so the wide-character paths
# are used: veri/ links to the native build's baked content.
data="$work/gösteri şarkı"
mkdir -p "$data"
ln -s "$native/veri" "$data/veri"

part_shots() {
  # 1. Shots at ten times across every scene (intro, stage with its screen
  # copies, the wall, the hall, the end), the same run on both systems.
  times=(1000 7000 13000 17000 30000 46000 55000 74000 100000 140000)
  args=(--fixed-fps 10 --no-dialogs)
  for t in "${times[@]}"; do args+=(--shot "$t=shot_$t.png"); done
  mkdir -p "$work/linux" "$work/windows ü"
  # The two systems draw at the same time, one core each.
  (cd "$work/linux" && exec "$native/zelvane" --data "$data" "${args[@]}" 2>"$work/linux.err") &
  local linux_run=$!
  (cd "$work/windows ü" && wine "$exe" --data "$(wpath "$data")" "${args[@]}" 2>"$work/windows.err"); windows_status=$?
  wait "$linux_run"; linux_status=$?
  [[ $linux_status == 0 ]] || fail "linux shots exit $linux_status: $(lines "$work/linux.err")"
  [[ $windows_status == 0 ]] || fail "windows shots exit $windows_status: $(lines "$work/windows.err")"
  identical=0
  for t in "${times[@]}"; do
    a="$work/linux/shot_$t.png" b="$work/windows ü/shot_$t.png"
    if [[ ! -f "$b" ]]; then fail "no windows shot at $t ms"; continue; fi
    # Decoded pixels, not PNG bytes: the two zlib builds may pack differently.
    different=$(compare -metric AE "$a" "$b" null: 2>&1 >/dev/null || true)
    psnr=$(compare -metric PSNR "$a" "$b" null: 2>&1 >/dev/null || true)
    echo "shot $t ms: $different pixels differ, PSNR $psnr dB"
    if [[ "$different" == 0 ]]; then
      identical=$((identical + 1))
    elif ! awk -v p="${psnr%% *}" 'BEGIN { exit !(p == "inf" || p >= 40) }'; then
      fail "shot $t ms differs from linux: PSNR $psnr dB"
      cp "$a" "${ZELVANE_WINE_KEEP:-/tmp}/linux_$t.png" 2>/dev/null || true
      cp "$b" "${ZELVANE_WINE_KEEP:-/tmp}/windows_$t.png" 2>/dev/null || true
    fi
  done
  echo "shots pixel-identical to linux: $identical of ${#times[@]}"
  # A shot is a real picture, not a black frame.
  mean=$(convert "$work/windows ü/shot_30000.png" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "the windows shot at 30000 ms is black (mean $mean)"
}

part_damaged() {
  # 2. A damaged picture: the same one-line message on both systems, and the
  # show goes on (exit 0).
  damaged="$work/damaged"
  mkdir -p "$damaged/veri"
  for entry in "$native/veri"/*; do ln -s "$entry" "$damaged/veri/"; done
  rm "$damaged/veri/resim"
  mkdir "$damaged/veri/resim"
  for entry in "$native/veri/resim"/*; do ln -s "$entry" "$damaged/veri/resim/"; done
  rm "$damaged/veri/resim/robot.bmp"
  head -c 54 "$native/veri/resim/robot.bmp" >"$damaged/veri/resim/robot.bmp"
  printf 'not a picture' >>"$damaged/veri/resim/robot.bmp"
  short=(--fixed-fps 50 --shot 200=damaged.png --no-dialogs)
  (cd "$work" && "$native/zelvane" --data "$damaged" "${short[@]}" 2>"$work/linux.err"); linux_status=$?
  (cd "$work" && wine "$exe" --data "$(wpath "$damaged")" "${short[@]}" 2>"$work/windows.err"); windows_status=$?
  linux_line=$(lines "$work/linux.err" | grep robot.bmp || true)
  windows_line=$(lines "$work/windows.err" | grep robot.bmp || true)
  echo "damaged picture: linux '$linux_line' (exit $linux_status), windows '$windows_line' (exit $windows_status)"
  [[ -n "$linux_line" ]] || fail "linux said nothing about the damaged picture"
  [[ "$windows_line" == "$linux_line" ]] || fail "the damaged picture's line differs: '$windows_line'"
  [[ $windows_status == "$linux_status" ]] || fail "damaged picture: windows exit $windows_status, linux $linux_status"
}

part_short() {
  # 3. A track too short for --to: exit 1 with the same line.
  track="$work/track"
  mkdir -p "$track/veri/muzikler"
  ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=2" -ac 2 -ar 44100 -c:a libmp3lame -b:a 128k \
    "$track/veri/muzikler/funk_me.mp3"
  to=(--windowed --to 5000 --fixed-fps 50 --no-dialogs)
  (cd "$work" && "$native/zelvane" --data "$track" "${to[@]}" 2>"$work/linux.err"); linux_status=$?
  (cd "$work" && wine "$exe" --data "$(wpath "$track")" "${to[@]}" 2>"$work/windows.err"); windows_status=$?
  linux_line=$(lines "$work/linux.err" | grep funk_me || true)
  windows_line=$(lines "$work/windows.err" | grep funk_me || true)
  echo "short track: linux '$linux_line' (exit $linux_status), windows '$windows_line' (exit $windows_status)"
  [[ $windows_status == 1 ]] || fail "short track with --to: windows exit $windows_status, not 1"
  [[ -n "$windows_line" && "$windows_line" == "$linux_line" ]] || fail "the short track's line differs"
}

part_escape() {
  # 4. Escape ends the show (the real clock, a window with the focus). Every
  # wait polls with a generous limit: a busy machine or a new Wine prefix can
  # take minutes to show the window. Left alone the show would run for its
  # 143 s, so an end well before that is Escape's doing.
  (cd "$work" && exec wine "$exe" --data "$(wpath "$data")" --windowed --no-dialogs 2>"$work/escape.err") &
  runner=$!
  window=""
  shown=$SECONDS
  while (( SECONDS - shown < 300 )); do
    kill -0 "$runner" 2>/dev/null || break
    # A search can fail outright while Wine's own windows come and go.
    window=$(xdotool search --name '^Zelvane 06$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    sleep 0.5
  done
  if [[ -z "$window" ]]; then
    if kill -0 "$runner" 2>/dev/null; then
      fail "the show's window did not appear within 300 s: $(lines "$work/escape.err")"
      kill "$runner" 2>/dev/null
    else
      wait "$runner"; status=$?
      fail "the show ended (exit $status) before its window appeared: $(lines "$work/escape.err")"
    fi
  else
    # Escape, again every second until the show has gone: the first may
    # arrive while the loading screen is still up.
    status=timeout
    first=$SECONDS
    next=0
    while (( SECONDS - first <= 90 )); do
      if ! kill -0 "$runner" 2>/dev/null; then
        wait "$runner"; status=$?
        break
      fi
      if (( SECONDS >= next )); then
        next=$((SECONDS + 1))
        xdotool windowactivate "$window" 2>/dev/null || xdotool windowfocus "$window" 2>/dev/null || true
        xdotool key --window "$window" Escape 2>/dev/null || true
        xdotool key Escape 2>/dev/null || true
      fi
      sleep 0.1
    done
    echo "escape: exit $status"
    if [[ $status == timeout ]]; then
      fail "Escape did not end the show within 90 s"
      kill "$runner" 2>/dev/null
    elif [[ $status != 0 ]]; then
      fail "Escape ended the show with status $status: $(lines "$work/escape.err")"
    fi
  fi
}

part_record() {
  # 5. A recording: the frames go down the pipe to the encoder (a stand-in
  # ffmpeg.exe found on the PATH), which is handed the checked track and
  # writes the file that is then renamed into place; without an encoder, one
  # line and exit 1.
  if [[ -n "$fake_ffmpeg" ]]; then
    mkdir -p "$work/windows ü"
    out="$work/windows ü/show.mp4"
    rec=(--record "$(wpath "$out")" --fps 10 --from 1000 --to 1300 --no-dialogs)
    (cd "$work" && WINEPATH="$(wpath "$fake_ffmpeg");$(wpath "$ZELVANE_WIN_PREFIX/bin")" wine "$exe" --data "$(wpath "$data")" \
      "${rec[@]}" 2>"$work/record.err"); record_status=$?
    written=$(tr -d '\r' <"$out" 2>/dev/null || true)
    echo "record: exit $record_status, '$written', $(lines "$work/record.err" | grep -c recorded) summary line"
    [[ $record_status == 0 ]] || fail "recording: exit $record_status: $(lines "$work/record.err")"
    # 4 frames of 1024 x 768 RGB.
    [[ "$written" == "9437184 bytes of frames, music yes" ]] || fail "the encoder got '$written'"
    lines "$work/record.err" | grep -q 'recorded 4 frames' || fail "no summary: $(lines "$work/record.err")"
    leftovers=$(ls -A "$work/windows ü" | grep -c '^\.show' || true)
    [[ $leftovers == 0 ]] || fail "hidden temporary files left: $(ls -A "$work/windows ü")"
    (cd "$work" && WINEPATH="$ZELVANE_WIN_PREFIX/bin" PATH=/usr/bin:/bin wine "$exe" --data "$(wpath "$data")" \
      --record "$(wpath "$work/none.mp4")" --no-dialogs 2>"$work/none.err"); none_status=$?
    echo "record without ffmpeg: exit $none_status, $(lines "$work/none.err")"
    [[ $none_status == 1 ]] || fail "recording without ffmpeg: exit $none_status"
  fi
}

case "$part" in
  shots|damaged|short|escape|record) "part_$part" ;;
  *) echo "unknown part '$part'"; exit 2 ;;
esac

if [[ $failures -gt 0 ]]; then
  echo "$failures failed"
  exit 1
fi
echo "all passed"
