#!/usr/bin/env bash
# The show drawn through the GL 1.1 layer (zelvane-gl11, on Mesa's OpenGL ES
# 3.0) against the same show on the desktop GL (zelvane): shots across every
# scene, the authoring overlay and the loading screen must match at 40 dB
# PSNR or better.
#   layer_shots.sh BUILD        (BUILD holds zelvane, zelvane-gl11, veri/ and
#                                tests/gl11/gl11_probe{,_es})
# Needs DISPLAY (the test script's Xvfb) and ImageMagick's compare.
# ZELVANE_GL11_KEEP=DIR keeps every pair and its difference picture there.
set -uo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/zelvane-gl11-XXXXXX")
trap 'rm -rf "$work"' EXIT
keep=${ZELVANE_GL11_KEEP:-}
[[ -n "$keep" ]] && mkdir -p "$keep"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
export SDL_AUDIODRIVER=dummy ZELVANE_NO_DIALOGS=1

# compare NAME: desktop/NAME.png against layer/NAME.png
compare_pair() {
  local name=$1 a="$work/desktop/$1.png" b="$work/layer/$1.png" psnr
  if [[ ! -f "$a" || ! -f "$b" ]]; then fail "$name: a picture is missing"; return; fi
  psnr=$(compare -metric PSNR "$a" "$b" null: 2>&1 >/dev/null || true)
  psnr=${psnr%% *}
  printf '%-16s %s dB\n' "$name" "$psnr"
  if [[ -n "$keep" ]]; then
    cp "$a" "$keep/${name}_desktop.png"
    cp "$b" "$keep/${name}_layer.png"
    compare "$a" "$b" -compose src "$keep/${name}_diff.png" 2>/dev/null || true
  fi
  awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p + 0 >= 40) }' || fail "$name differs: PSNR $psnr dB"
}

# A real picture, not a black frame.
not_black() {
  local mean
  mean=$(convert "$1" -format '%[fx:mean]' info: 2>/dev/null || echo 0)
  awk -v m="$mean" 'BEGIN { exit !(m > 0.02) }' || fail "$1 is black (mean $mean)"
}

times=(3000 7000 13000 17000 30000 35000 46000 55000 60000 74000 84000 88500 100000 110000 120000 133500 140000)
# Both sides draw at once, one core each; a 4 fps clock (250 ms steps) lands
# on every time above and keeps the play-through short.
draw_side() {
  local side=$1 program="$build/zelvane" probe="$build/tests/gl11/gl11_probe"
  mkdir -p "$work/$side"
  [[ $side == layer ]] && program="$build/zelvane-gl11" && probe="$build/tests/gl11/gl11_probe_es"
  local args=(--data "$build" --windowed --no-dialogs --fixed-fps 4)
  for t in "${times[@]}"; do args+=(--shot "$t=$work/$side/show_$t.png"); done
  "$program" "${args[@]}" 2>"$work/$side.err" || echo "$side shots: exit $?: $(head -1 "$work/$side.err")" >>"$work/$side.fail"
  "$program" --data "$build" --windowed --no-dialogs --fixed-fps 50 --overlay --start 84000 \
    --shot "84000=$work/$side/overlay.png" 2>>"$work/$side.err" || echo "$side overlay shot: exit $?" >>"$work/$side.fail"
  (cd "$work/$side" && "$probe" "$build") 2>>"$work/$side.err" ||
    echo "$side probe: exit $?: $(tail -1 "$work/$side.err")" >>"$work/$side.fail"
}
draw_side desktop &
desktop_run=$!
draw_side layer
wait "$desktop_run"
for side in desktop layer; do
  if [[ -s "$work/$side.fail" ]]; then
    while read -r line; do fail "$line"; done <"$work/$side.fail"
  fi
  # Nothing to say: the layer draws without a word on stderr.
  [[ -s "$work/$side.err" ]] && fail "$side said: $(head -3 "$work/$side.err")"
done

for t in "${times[@]}"; do compare_pair "show_$t"; done
# The overlay's top lines give the measured frame rate, which no two runs
# share: the band they sit in is left out of the comparison.
for side in desktop layer; do
  convert "$work/$side/overlay.png" -fill black -draw "rectangle 0,0 1023,99" "$work/$side/overlay_below_the_rates.png"
done
compare_pair overlay_below_the_rates
for picture in "$work"/desktop/probe_*.png; do
  name=$(basename "$picture" .png)
  compare_pair "$name"
done
not_black "$work/layer/show_30000.png"
not_black "$work/layer/probe_loading.png"

if [[ $failures -gt 0 ]]; then
  echo "$failures failures"
  exit 1
fi
echo "every picture of the layer within 40 dB of the desktop GL's"
