#!/usr/bin/env bash
# Installs the mingw-w64 cross compiler and Wine, and cross-builds the
# libraries the Windows program links (SDL2, libmpg123, libjpeg-turbo, libpng,
# GoogleTest for the unit tests) as DLLs from Debian's own source packages, at
# the versions the Linux build uses. They go into a prefix outside the clone,
# /var/cache/zelvane-win/<hash of the versions and this script>, which is
# reused while it exists and rebuilt when a version or this recipe changes.
# Prints the prefix as its last line. Runs apt-get as root, or through sudo.
#
#   ZELVANE_WIN_CACHE   the folder that holds the prefixes (default /var/cache/zelvane-win)
set -euo pipefail
cd "$(dirname "$0")/.."
script="$PWD/scripts/cross-deps.sh"

# --check: print the prefix and succeed only when it is already built.
check=0
[[ "${1:-}" == --check ]] && check=1
source scripts/apt.sh

packages=(
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev libz-mingw-w64 nasm dpkg-dev ninja-build
  wine wine64
)
if [[ $check == 1 ]]; then
  [[ -z "$(apt_missing libsdl2-dev libmpg123-dev libjpeg62-turbo-dev libpng-dev libgtest-dev "${packages[@]}")" ]] || exit 1
else
  # The Linux build's packages first: the Windows libraries follow their versions.
  bash scripts/deps.sh >&2
  apt_install windows "${packages[@]}"
fi

dev_packages=(libsdl2-dev libmpg123-dev libjpeg62-turbo-dev libpng-dev)
installed=$(dpkg-query -W -f='${source:Package}=${source:Version}\n' "${dev_packages[@]}")
gtest_version=$(dpkg-query -W -f='${Version}' libgtest-dev)
zlib_version=$(dpkg-query -W -f='${Version}' libz-mingw-w64-dev)
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpfullversion)
hash=$({ echo "$installed"; printf '%s\n' "gtest=$gtest_version" "zlib=$zlib_version" "gcc=$gcc_version"
         cat "$script" cmake/mingw-w64-x86_64.cmake; } | sha256sum | cut -c1-16)
cache=${ZELVANE_WIN_CACHE:-/var/cache/zelvane-win}
prefix="$cache/$hash"
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi
[[ $check == 0 ]] || exit 1

as_root mkdir -p "$cache"
[[ -w "$cache" ]] || as_root chown "$(id -u):$(id -g)" "$cache"
# One build at a time on a machine; a second caller waits for the first.
exec 9>"$cache/.lock"
flock 9
if [[ -f "$prefix/.complete" ]]; then
  echo "$prefix"
  exit 0
fi

# A deb-src entry for the same archive the binaries come from.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "Adding deb-src entries for Debian 12" >&2
  as_root tee /etc/apt/sources.list.d/zelvane-deb-src.sources >/dev/null <<'EOF'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
  apt_get update -qq >/dev/null
fi

# Prefixes left half-built by an interrupted run go first.
for d in "$cache"/*/; do
  [[ -f "$d/.complete" ]] || rm -rf "$d"
done

start=$(date +%s)
work=$(mktemp -d "$cache/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Installed straight into the prefix; it counts only once .complete is there.
stage="$prefix"
rm -rf "$stage"
mkdir -p "$stage/bin" "$stage/lib" "$stage/include"
toolchain="$PWD/cmake/mingw-w64-x86_64.cmake"
jobs=$(nproc)
log="$work/log"

# The source packages of the libraries, at the installed binary versions.
# When the archive no longer carries that exact revision (a security update
# replaced it), the newest Debian revision of the same upstream release that
# it does carry. The files are checked against the .dsc's sums; an upstream
# signature (.asc) the mirror lacks is not needed for the build.
fetch_source() {  # binary-package -> unpacked source in $work/<source>
  local pkg ver upstream dir dsc ok candidates
  pkg=$(dpkg-query -W -f='${source:Package}' "$1")
  ver=$(dpkg-query -W -f='${source:Version}' "$1")
  upstream=${ver%-*}
  candidates=$( { echo "$ver"; apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' \
                 | grep -F -- "$upstream-" | sort -uVr; } | awk '!seen[$0]++')
  dir="$work/fetch-$pkg"
  for v in $candidates; do
    rm -rf "$dir" && mkdir -p "$dir" && chmod 777 "$dir"
    (cd "$dir" && apt-get source -qq --download-only "$pkg=$v" >/dev/null 2>&1) || true
    dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n1 || true)
    [[ -n "$dsc" ]] || continue
    ok=1
    while read -r sum _ file; do
      [[ "$file" == *.asc ]] && continue
      echo "$sum  $dir/$file" | sha256sum -c --quiet - >/dev/null 2>&1 || ok=0
    done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
    [[ $ok == 1 ]] || continue
    [[ "$v" == "$ver" ]] || echo "$pkg $ver is not in the archive any more; building $v" >&2
    local out="$work/$pkg-${v#*:}"  # no epoch: make can't take a colon in a path
    mkdir -p "$out"
    tar -xf "$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$' | head -n1)" -C "$out" --strip-components=1
    tar -xf "$(ls "$dir"/*.debian.tar.*)" -C "$out"
    if [[ -f "$out/debian/patches/series" ]]; then
      grep -v '^\s*\(#\|$\)' "$out/debian/patches/series" | while read -r patch _; do
        patch -d "$out" -p1 -s <"$out/debian/patches/$patch" >&2
      done
    fi
    echo "$pkg=$v" >>"$work/sources"
    return 0
  done
  echo "No source package $pkg $upstream could be fetched" >&2
  return 1
}
for p in "${dev_packages[@]}"; do fetch_source "$p"; done

srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

cmake_lib() {  # name source-dir cmake-args...
  local name=$1 src=$2 began; shift 2
  began=$(date +%s)
  echo "Cross-building $name" >&2
  # Ninja: each of the hundreds of configure checks costs half what it
  # does through make.
  cmake -S "$src" -B "$work/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$stage" -DCMAKE_PREFIX_PATH="$stage" "$@" >"$log" 2>&1 \
    || { cat "$log" >&2; exit 1; }
  cmake --build "$work/build-$name" -j"$jobs" >"$log" 2>&1 || { tail -n 60 "$log" >&2; exit 1; }
  cmake --install "$work/build-$name" >"$log" 2>&1 || { cat "$log" >&2; exit 1; }
  echo "Cross-built $name in $(( $(date +%s) - began )) s" >&2
}

# zlib comes as a Debian package for mingw; its DLL travels with the others.
cp /usr/x86_64-w64-mingw32/lib/zlib1.dll "$stage/bin/"

# SDL2: only what the show uses (video with OpenGL, audio, events, keyboard,
# mouse and joystick, timers, threads); no renderer, haptics, sensors or tests.
cmake_lib sdl2 "$(srcdir libsdl2)" \
  -DSDL_SHARED=ON -DSDL_STATIC=OFF -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=OFF \
  -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_VULKAN=OFF \
  -DSDL_DIRECTX=ON -DSDL_WASAPI=ON -DSDL_OPENGLES=OFF

# libjpeg-turbo with the libjpeg 6.2 interface, as Debian's libjpeg62-turbo.
cmake_lib jpeg "$(srcdir libjpeg-turbo)" \
  -DENABLE_SHARED=ON -DENABLE_STATIC=OFF -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JPEG7=OFF

# libpng on the mingw zlib.
cmake_lib png "$(srcdir libpng1.6)" \
  -DPNG_SHARED=ON -DPNG_STATIC=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=ON \
  -DZLIB_INCLUDE_DIR=/usr/x86_64-w64-mingw32/include -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.dll.a

# libmpg123 through the CMake build its source carries, which configures in
# a fraction of the time its autoconf build takes; the decoder alone, on the
# x86-64 assembly synths, without the audio output library or the player.
cmake_lib mpg123 "$(srcdir mpg123)/ports/cmake" -DBUILD_SHARED_LIBS=ON -DBUILD_LIBOUT123=OFF

# GoogleTest for the cross-built unit tests (static, like Debian's).
cmake_lib gtest /usr/src/googletest -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF

# The compiler's own thread library, which the program and libraries load.
cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$stage/bin/"
for dll in "$stage"/bin/*.dll; do
  x86_64-w64-mingw32-strip --strip-unneeded "$dll"
done

{ cat "$work/sources"; printf '%s\n' "gtest=$gtest_version" "zlib=$zlib_version" "gcc=$gcc_version"; } >"$stage/VERSIONS"
echo "Built the Windows libraries in $(( $(date +%s) - start )) s" >&2
touch "$prefix/.complete"
echo "$prefix"
