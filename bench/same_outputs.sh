#!/usr/bin/env bash
# What a refactor must leave byte-identical: shots at 20 times across every
# scene, the overlay, a --smooth frame, a --framed-insets frame, the baked
# content's file hashes and the one-line failures (their stderr and exit
# status).
#
#   bench/same_outputs.sh save REF [BUILD]    record them into folder REF
#   bench/same_outputs.sh check REF [BUILD]   record them again and compare
#
# BUILD (default: build) holds zelvane and veri/. Without DISPLAY it starts
# its own Xvfb through xvfb-run. `check` prints the files that differ and
# exits 1 if any does. PARTS (default "shots overlay bake fail") chooses
# what runs: the bake's hashes and the failures take seconds, the shots
# minutes. The overlay's top band is left out of its shot: it prints the
# frame rate the real clock measured, which no two runs share. Needs
# ImageMagick (convert) for that; that part is kept as raw RGB bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ -z "${DISPLAY:-}" ]]; then
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi
mode=${1:-}
ref=${2:-}
build=${3:-build}
[[ ( "$mode" == save || "$mode" == check ) && -n "$ref" ]] || {
  echo "usage: bench/same_outputs.sh save|check REF [BUILD]" >&2
  exit 2
}
[[ -x "$build/zelvane" && -d "$build/veri" ]] || { echo "$build: no zelvane or veri/ there" >&2; exit 1; }
build=$(realpath "$build")

parts=${PARTS:-shots overlay bake fail}
out=$ref
[[ "$mode" == check ]] && out=$(mktemp -d)
mkdir -p "$out"
out=$(realpath "$out")
export SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1

# The program, run from one fixed folder so that the paths in its messages
# are the same on every run; a second run waits for the first to finish.
work=/tmp/zelvane-same-outputs
exec 9> "$work.lock"
flock 9
rm -rf "$work"
mkdir -p "$work"
zelvane() { (cd "$work" && "$build/zelvane" --no-dialogs --windowed "$@"); }

if [[ " $parts " == *" shots "* ]]; then
# 1. Shots at 20 times across every scene, on a 25 fps virtual clock.
times=(1000 5000 9000 13000 16000 20000 24000 30000 35000 42000 48000 52000 60000 66000 74000 84000 92000
  105000 120000 139000)
shots=()
for t in "${times[@]}"; do shots+=(--shot "$t=$out/shot_$t.png"); done
zelvane --data "$build" --fixed-fps 25 "${shots[@]}" > /dev/null 2>&1
# The figures and the camera between their steps.
zelvane --data "$build" --fixed-fps 60 --smooth --start 99000 --shot "101230=$out/smooth_101230.png" \
  > /dev/null 2>&1
# The insets with their frames.
zelvane --data "$build" --fixed-fps 25 --framed-insets --start 24300 --shot "24520=$out/framed_insets_24520.png" \
  > /dev/null 2>&1
fi

# 2. The overlay, below its top band.
if [[ " $parts " == *" overlay "* ]]; then
  zelvane --data "$build" --fixed-fps 25 --overlay --shot "30000=$work/overlay.png" > /dev/null 2>&1
  convert "$work/overlay.png" -crop 1024x668+0+100 +repage "rgb:$out/overlay_30000_below_top.rgb"
fi

# 3. Every baked file's hash.
if [[ " $parts " == *" bake "* ]]; then
  (cd "$build/veri" && find . -type f | LC_ALL=C sort | xargs sha256sum) > "$out/bake.sha256"
fi

# 4. Failures: stderr and exit status of each.
fail() {
  local name=$1
  shift
  local status=0
  zelvane "$@" > /dev/null 2> "$out/fail_$name.stderr" || status=$?
  echo "exit $status" >> "$out/fail_$name.stderr"
}
if [[ " $parts " == *" fail "* ]]; then
data=$work/data
mkdir -p "$data"
cp -r "$build/veri" "$data/veri"
rm "$data/veri/resim/robot.bmp"
fail missing_picture --data "$data" --fixed-fps 25 --to 200
cp "$build/veri/resim/robot.bmp" "$data/veri/resim/robot.bmp"
head -c 300 "$build/veri/resim/quorvel.bmp" > "$data/veri/resim/quorvel.bmp"
printf 'not a jpeg' > "$data/veri/resim/uzay.jpg"
fail damaged_pictures --data "$data" --fixed-fps 25 --to 200
rm -rf "$data"
fail bad_option --fixed-fps abc
fail unknown_option --frobnicate
fail no_data --data "$work/nothing-here" --fixed-fps 25 --to 200
fail shot_unwritable --data "$build" --fixed-fps 25 --shot "100=$work/no/such/folder/x.png"
fi
rm -rf "$work"

if [[ "$mode" == check ]]; then
  status=0
  for f in "$out"/*; do
    name=$(basename "$f")
    if ! cmp -s "$f" "$ref/$name"; then
      echo "differs: $name"
      status=1
    fi
  done
  [[ $status -eq 0 ]] && echo "same: $(ls "$out" | wc -l) files byte-identical ($parts)"
  rm -rf "$out"
  exit $status
fi
echo "saved $(ls "$out" | wc -l) files into $ref"
