#!/bin/sh
# Renews the pictures in docs/ from a built tree (default: build/):
#   docs/sheet_show.jpg   the show every 2.5 s, played through from the start
#   docs/sheet_dance.jpg  ten poses a second of the landing, the greeting,
#                         every dance and the shrug, cropped to the figures
#   the README's frames   intro, stage, masks, hall, end and the overlay
#                         (docs/loading.jpg, the loading card, is left alone)
# They are taken from play-throughs on a 50 fps virtual clock, under Xvfb
# when there is no display. Needs ImageMagick (montage, convert) and the
# DejaVu fonts.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
build=$(cd "$build" && pwd)
for tool in montage convert; do
    command -v "$tool" >/dev/null || { echo "contact-sheets: $tool not found (install imagemagick)" >&2; exit 1; }
done
[ -x "$build/zelvane" ] || { echo "contact-sheets: $build/zelvane not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

run() {
    if [ -n "${DISPLAY:-}" ]; then
        SDL_AUDIODRIVER=dummy "$build/zelvane" --data "$build" --windowed --no-dialogs --fixed-fps 50 "$@"
    else
        SDL_AUDIODRIVER=dummy xvfb-run -a -s "-screen 0 1024x768x24" \
            "$build/zelvane" --data "$build" --windowed --no-dialogs --fixed-fps 50 "$@"
    fi
}

# The show every 2.5 s.
mkdir "$work/show"
set --
t=0
while [ $t -le 142500 ]; do
    set -- "$@" --shot "$t=$work/show/$(printf 's%06d' $t).png"
    t=$((t + 2500))
done
for frame in intro:3000 stage:35000 masks:60000 hall:84000 end:140000; do
    set -- "$@" --shot "${frame#*:}=$work/${frame%%:*}.png"
done
run --start 0 "$@"
for name in intro stage masks hall end; do
    convert "$work/$name.png" -quality 90 "$root/docs/$name.jpg"
done
run --overlay --start 84000 --shot "84000=$work/overlay.png"
convert "$work/overlay.png" -quality 90 "$root/docs/overlay.jpg"
montage -label '%t' "$work"/show/s*.png -tile 8x -geometry 200x150+2+2 -font DejaVu-Sans -pointsize 11 \
    -quality 88 "$root/docs/sheet_show.jpg"

# Ten poses a second: each row is a second from its time, cropped to where
# the figures are then (WxH+X+Y in the 1024 x 768 picture).
rows='
88200  480x360+270+250   the landing
92000  480x360+270+250   the greeting and the rocket
93500  400x300+260+330   the greeting, alone
95000  240x180+201+256   the sway on the speaker stack
100000 320x240+398+170   hip hop
108000 400x300+23+326    hip hop, the low camera
110000 360x270+322+103   air guitar on the rig
117000 480x360+272+160   disco, from high above
125400 360x270+346+243   disco
129900 360x270+322+238   the disco turn
131500 360x270+322+238   the shrug
132000 360x270+329+260   the shrug, the fall
'
mkdir "$work/dance"
set --
echo "$rows" | while read -r start crop rest; do
    [ -n "$start" ] || continue
    echo "$start $crop"
done >"$work/rows"
# Rows may share a time, so each row's frames go in a folder of their own;
# a time shot for two rows is saved once and copied.
row=10
while read -r start crop; do
    mkdir "$work/dance/$row"
    k=0
    while [ $k -lt 10 ]; do
        t=$((start + 100 * k))
        f="$work/dance/$(printf 'd%06d' $t).png"
        case " $* " in *" $t=$f "*) ;; *) set -- "$@" --shot "$t=$f" ;; esac
        k=$((k + 1))
    done
    row=$((row + 1))
done <"$work/rows"
run --start 88000 "$@"
row=10
while read -r start crop; do
    k=0
    while [ $k -lt 10 ]; do
        name=$(printf 'd%06d' $((start + 100 * k)))
        convert "$work/dance/$name.png" -crop "$crop" +repage -resize 150x113! "$work/dance/$row/$name.png"
        k=$((k + 1))
    done
    row=$((row + 1))
done <"$work/rows"
montage -label '%t' "$work"/dance/*/d*.png -tile 10x -geometry 150x113+2+2 -font DejaVu-Sans -pointsize 11 \
    -quality 88 "$root/docs/sheet_dance.jpg"
echo "contact-sheets: the contact sheets and the README's frames in docs/ renewed"
