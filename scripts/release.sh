#!/usr/bin/env bash
# Makes the three release packages in dist/, each with its SHA-256 sum:
#   zelvane06-windows-x64.zip   zelvane.exe, its DLLs (stripped), veri/, README.txt
#   zelvane06-linux-x64.tar.gz  zelvane, lib/ (the libraries a desktop may
#                               lack, found through an $ORIGIN run path), veri/
#   zelvane06-web.zip           the static folder of the web build (index.html,
#                               zelvane.js, zelvane.wasm, veri/ stored for the web)
# Builds the three systems first (scripts/build.sh, scripts/build-win.sh,
# scripts/build-web.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/build.sh >/dev/null
bash scripts/build-win.sh >/dev/null
bash scripts/build-web.sh >/dev/null
prefix=$(bash scripts/cross-deps.sh 2>/dev/null | tail -n1)
if ! command -v patchelf >/dev/null; then
  sudo=""
  [[ $(id -u) -eq 0 ]] || sudo="sudo"
  $sudo apt-get install -y -qq --no-install-recommends patchelf >/dev/null
fi

rm -rf dist
mkdir -p dist
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
version=$(sed -n 's/^project(zelvane VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)

readme() {  # system exe-name
  cat <<EOF
Zelvane 06 ($version) for $1

A fullscreen, music-synchronised real-time 3D show of about two and a half
minutes. Start $2 from this folder (it reads veri/ next to it). It switches
the screen to 1024 x 768, plays the show with its music and quits at the end.

Keys
  Escape                               quit
  right mouse button while D is held   show or hide the authoring overlay
  Space (overlay shown)                pause or resume
  left mouse button on the timeline    seek, in steps of 1500 ms
  A / B / C (overlay shown)            loop start / loop end / clear the loop
  left / right arrow (paused)          one frame back / on
  down / up arrow (paused)             one beat back / on
  R (overlay shown)                    reload changed pictures and models

Options
  --windowed         a 1024 x 768 window, no display-mode switch
  --fit              fullscreen at the screen's own resolution, with bars
  --start MS         start the show at MS milliseconds
  --to MS            quit once the show passes MS
  --shot MS=FILE     save the frame at MS as a PNG picture (repeatable)
  --frames DIR       save every frame into DIR
  --size WxH         the picture size of shots, frames and recordings
  --msaa N           anti-aliasing with N samples a pixel
  --record FILE      record the show to .mp4, .mkv or .webm (needs ffmpeg)
  --fixed-fps N      a steady clock of N frames a second (silent)
  --data DIR         play the veri/ folder that DIR holds
  --no-dialogs       messages on the console only
  --help, --version

A bad option prints one line and ends with status 2; any other failure ends
with status 1.
EOF
}

# Windows: the exe and the DLLs it loads, found by following the imports.
win="$stage/zelvane06-windows-x64"
mkdir -p "$win"
x86_64-w64-mingw32-strip -o "$win/zelvane.exe" build-win/zelvane.exe
queue=("$win/zelvane.exe")
while [[ ${#queue[@]} -gt 0 ]]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(x86_64-w64-mingw32-objdump -p "$file" | sed -n 's/^\s*DLL Name: //p'); do
    [[ -f "$prefix/bin/$dll" && ! -f "$win/$dll" ]] || continue
    x86_64-w64-mingw32-strip --strip-unneeded -o "$win/$dll" "$prefix/bin/$dll"
    queue+=("$win/$dll")
  done
done
cp -r build/veri "$win/veri"
rm -f "$win/veri/.baked"
readme "64-bit Windows" "zelvane.exe" | sed 's/$/\r/' >"$win/README.txt"
(cd "$stage" && find zelvane06-windows-x64 -exec touch -d @0 {} + && \
  find zelvane06-windows-x64 -type f | LC_ALL=C sort | zip -q -X -9 "$root/dist/zelvane06-windows-x64.zip" -@)

# Linux: the program with the libraries a Debian or Ubuntu desktop may not
# have (SDL2 and the few it links beyond the desktop's own, libmpg123,
# libjpeg 6.2, libpng 1.6, GLU); glibc, the C++ runtime, X11, Wayland, the
# sound servers and the GL driver are the system's.
lin="$stage/zelvane06-linux-x64"
mkdir -p "$lin/lib"
bundle=(libSDL2-2.0.so.0 libmpg123.so.0 libjpeg.so.62 libpng16.so.16 libGLU.so.1 libdecor-0.so.0 libsamplerate.so.0)
linked=$(ldd build/zelvane /usr/lib/x86_64-linux-gnu/libSDL2-2.0.so.0)
for lib in "${bundle[@]}"; do
  path=$(awk -v l="$lib" '$1 == l { print $3; exit }' <<<"$linked")
  [[ -n "$path" ]] || { echo "release: $lib not found" >&2; exit 1; }
  cp -L "$path" "$lin/lib/$lib"
  strip --strip-unneeded "$lin/lib/$lib"
  patchelf --set-rpath '$ORIGIN' "$lin/lib/$lib"
done
strip -o "$lin/zelvane" build/zelvane
patchelf --set-rpath '$ORIGIN/lib' "$lin/zelvane"
cp -r build/veri "$lin/veri"
rm -f "$lin/veri/.baked"
readme "64-bit Linux (Debian 12, Ubuntu 22.04 or newer)" "./zelvane" >"$lin/README.txt"
(cd "$stage" && tar --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
  -czf "$root/dist/zelvane06-linux-x64.tar.gz" zelvane06-linux-x64)

# The web: the static folder as it is, for any web server.
webdir="$stage/zelvane06-web"
mkdir -p "$webdir"
tar -C build-web --exclude=./.cmake -cf - . | tar -C "$webdir" -xf -
(cd "$stage" && find zelvane06-web -exec touch -d @0 {} + && \
  find zelvane06-web -type f | LC_ALL=C sort | zip -q -X -9 "$root/dist/zelvane06-web.zip" -@)

cd dist
for package in zelvane06-windows-x64.zip zelvane06-linux-x64.tar.gz zelvane06-web.zip; do
  sha256sum "$package" >"$package.sha256"
  echo "$(du -h "$package" | cut -f1)  $(cat "$package.sha256")"
done
