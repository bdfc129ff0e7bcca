#!/usr/bin/env bash
# Builds the show for the web into build-web/: a static folder (index.html,
# zelvane.js, zelvane.wasm and the content under veri/) that any web server
# can serve. The program is compiled with Debian's emscripten; the libraries
# it links (SDL2, libmpg123, libjpeg-turbo, libpng, zlib) are built with emcc
# from Debian's own source packages, at the versions the Linux build uses,
# once per machine into /var/cache/zelvane-web/<hash of the versions and
# this recipe> (ZELVANE_WEB_CACHE moves it). The content is the one the
# native build baked (build/veri): run scripts/build.sh first.
#
# Quiet: one line a step; what apt, the builds and the compilers say goes
# into a log that is shown only when a step fails.
#   --libraries   only the toolchain and the libraries
#   --program     ... and the compiled program, not yet laid out with the
#                 content (neither needs build/veri)
set -euo pipefail
mode=${1:-all}
cd "$(dirname "$0")/.."
root=$PWD
script="$root/scripts/build-web.sh"

log=$(mktemp "${TMPDIR:-/tmp}/zelvane-build-web.XXXXXX.log")
work=""
cleanup() {
  rm -f "$log"
  [[ -z "$work" ]] || rm -rf "$work"
}
trap cleanup EXIT
say() { echo "build-web: $*"; }
# step "what" command...: one line, the command's output into the log.
step() {
  local what=$1
  shift
  say "$what"
  if ! "$@" >>"$log" 2>&1; then
    echo "build-web: FAILED: $what; the last lines of its log:" >&2
    tail -n 80 "$log" >&2
    exit 1
  fi
}

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
install_packages() {
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "$@"
}

# --- The toolchain -----------------------------------------------------------
packages=(emscripten dpkg-dev python3 cmake make ninja-build pkg-config libsdl2-dev libmpg123-dev libjpeg62-turbo-dev
          libpng-dev zlib1g-dev)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  step "installing ${missing[*]}" install_packages "${missing[@]}"
fi

# Debian's emscripten finds its JavaScript modules (acorn) here.
export NODE_PATH=/usr/share/nodejs
# emcc keeps its own configuration and system libraries read-only (frozen);
# nothing is fetched from outside.
export EM_FROZEN_CACHE=1

dev_packages=(libsdl2-dev libmpg123-dev libjpeg62-turbo-dev libpng-dev zlib1g-dev)
installed=$(dpkg-query -W -f='${source:Package}=${source:Version}\n' "${dev_packages[@]}")
emcc_version=$(dpkg-query -W -f='${Version}' emscripten)
hash=$({ echo "$installed"; echo "emscripten=$emcc_version"; sed -n '/^# --- The libraries/,/^# --- End of the libraries/p' "$script"; } \
       | sha256sum | cut -c1-16)
cache=${ZELVANE_WEB_CACHE:-/var/cache/zelvane-web}
prefix="$cache/$hash"

add_deb_src() {
  $sudo tee /etc/apt/sources.list.d/zelvane-deb-src.sources <<'EOF'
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
  $sudo apt-get -o DPkg::Lock::Timeout=900 update -q
}

# --- The libraries -----------------------------------------------------------
build_libraries() {
  $sudo mkdir -p "$cache"
  [[ -w "$cache" ]] || $sudo chown "$(id -u):$(id -g)" "$cache"
  # One build at a time on a machine; a second caller waits for the first.
  exec 9>"$cache/.lock"
  flock 9
  [[ -f "$prefix/.complete" ]] && return 0

  # A deb-src entry for the same archive the binaries come from.
  if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    step "adding deb-src entries for Debian 12" add_deb_src
  fi

  # Prefixes left half-built by an interrupted run go first.
  for d in "$cache"/*/; do
    [[ -d "$d" && ! -f "$d/.complete" ]] && rm -rf "$d"
  done
  local start
  start=$(date +%s)
  work=$(mktemp -d "$cache/build.XXXXXX")
  rm -rf "$prefix"
  mkdir -p "$prefix/lib" "$prefix/include"

  # The source packages, at the installed binary versions; when the archive
  # no longer carries that exact revision (a security update replaced it),
  # the newest revision of the same upstream release it does carry. The files
  # are checked against the .dsc's sums.
  fetch_source() {  # binary-package -> unpacked, patched source in $work/<source>-<version>
    local pkg ver upstream dir dsc ok candidates v out
    pkg=$(dpkg-query -W -f='${source:Package}' "$1")
    ver=$(dpkg-query -W -f='${source:Version}' "$1")
    upstream=${ver%-*}
    candidates=$( { echo "$ver"; apt-cache showsrc "$pkg" 2>/dev/null | sed -n 's/^Version: //p' \
                   | grep -F -- "$upstream-" | sort -uVr; } | awk '!seen[$0]++')
    dir="$work/fetch-$pkg"
    for v in $candidates; do
      rm -rf "$dir" && mkdir -p "$dir" && chmod 777 "$dir"
      (cd "$dir" && apt-get source -q --download-only "$pkg=$v") || true
      dsc=$(ls "$dir"/*.dsc 2>/dev/null | head -n1 || true)
      [[ -n "$dsc" ]] || continue
      ok=1
      while read -r sum _ file; do
        [[ "$file" == *.asc ]] && continue
        echo "$sum  $dir/$file" | sha256sum -c --quiet - || ok=0
      done < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/{/^ /p}' "$dsc")
      [[ $ok == 1 ]] || continue
      out="$work/$pkg-${v#*:}"
      mkdir -p "$out"
      tar -xf "$(ls "$dir"/*.orig.tar.* | grep -v '\.asc$' | head -n1)" -C "$out" --strip-components=1
      tar -xf "$(ls "$dir"/*.debian.tar.*)" -C "$out"
      if [[ -f "$out/debian/patches/series" ]]; then
        grep -v '^\s*\(#\|$\)' "$out/debian/patches/series" | while read -r patch _; do
          patch -d "$out" -p1 -s <"$out/debian/patches/$patch"
        done
      fi
      echo "$pkg=$v" >>"$work/sources"
      return 0
    done
    echo "No source package $pkg $upstream could be fetched"
    return 1
  }
  local p
  for p in "${dev_packages[@]}"; do step "fetching the source of $p" fetch_source "$p"; done
  srcdir() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n1; }

  local jobs=2
  export CFLAGS="-O2" CXXFLAGS="-O2"
  emcmake_lib() {  # name source-dir cmake-args...
    local name=$1 src=$2
    shift 2
    # Ninja: each of the many configure checks costs less than through make.
    emcmake cmake -S "$src" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
      -DBUILD_SHARED_LIBS=OFF "$@" &&
      cmake --build "$work/build-$name" -j"$jobs" &&
      cmake --install "$work/build-$name"
  }

  # zlib, static, with its own configure (Debian's source has no win32/
  # folder, which its CMake build names).
  step "building zlib with emcc" bash -c "cd '$(srcdir zlib)' && emconfigure ./configure --static --prefix='$prefix' &&
    emmake make -j$jobs libz.a && emmake make install"

  # libpng on that zlib; no tools, no tests, no SIMD.
  step "building libpng with emcc" emcmake_lib png "$(srcdir libpng1.6)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a" -DM_LIBRARY=""

  # libjpeg-turbo with the libjpeg 6.2 interface, no SIMD and no TurboJPEG.
  # Its try-run type checks fail under emcmake with this Node, so the
  # sizes of wasm32 are given.
  step "building libjpeg-turbo with emcc" emcmake_lib jpeg "$(srcdir libjpeg-turbo)" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_JPEG8=OFF -DWITH_JPEG7=OFF \
    -DWITH_SIMD=OFF -DWITH_ARITH_ENC=OFF -DREQUIRE_SIMD=OFF \
    -DSIZE_T=4 -DHAVE_SIZE_T=TRUE -DUNSIGNED_LONG=4 -DHAVE_UNSIGNED_LONG=TRUE \
    -DHAVE_BUILTIN_CTZL=1 -DHAVE_THREAD_LOCAL=1

  # libmpg123 alone (no output modules, no player), the generic decoder
  # with floating-point arithmetic. Its config.sub knows no "emscripten":
  # the host is plain wasm32 (emconfigure supplies the compiler).
  local mpg
  mpg=$(srcdir mpg123)
  mkdir -p "$work/build-mpg123"
  step "building libmpg123 with emcc" bash -c "cd '$work/build-mpg123' && PKG_CONFIG_LIBDIR=/nonexistent \
    emconfigure '$mpg/configure' --host=wasm32-unknown-none --prefix='$prefix' \
      --enable-static --disable-shared --disable-components --enable-libmpg123 \
      --with-cpu=generic_fpu --with-audio=dummy --disable-modules --disable-largefile \
      --with-default-audio=dummy --disable-ipv6 --disable-network &&
    emmake make -j$jobs && emmake make install"

  # SDL2: video (the canvas, events, keyboard, mouse), audio through Web
  # Audio, timers; no threads, renderer, haptics, sensors or tests.
  step "building SDL2 with emcc" emcmake_lib sdl2 "$(srcdir libsdl2)" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_RENDER=OFF -DSDL_HAPTIC=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
    -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_HIDAPI=OFF -DSDL_VULKAN=OFF -DSDL_OPENGL=OFF -DSDL_OPENGLES=ON \
    -DSDL_FILESYSTEM=OFF

  cp "$work/sources" "$prefix/VERSIONS"
  echo "emscripten=$emcc_version" >>"$prefix/VERSIONS"
  say "built the web libraries in $(( $(date +%s) - start )) s into $prefix"
  touch "$prefix/.complete"
}
# --- End of the libraries ----------------------------------------------------

if [[ ! -f "$prefix/.complete" ]]; then
  build_libraries
else
  say "libraries from $prefix"
fi
[[ $mode != --libraries ]] || exit 0

# --- The program ---------------------------------------------------------------
tree="$root/build-web/.cmake"
step "configuring the program" emcmake cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release \
  -DZELVANE_WEB_PREFIX="$prefix" -DZELVANE_TESTS=OFF -DZELVANE_BENCH=OFF -DZELVANE_BAKE=OFF
step "compiling the program" cmake --build "$tree" -j2 --target zelvane
[[ $mode != --program ]] || exit 0
if [[ ! -f build/veri/.baked && ! -d build/veri/resim ]]; then
  echo "build-web: no build/veri: run scripts/build.sh first (the web build plays the content it bakes)" >&2
  exit 1
fi
step "laying out build-web/" python3 "$root/scripts/web_content.py" "$tree" "$root/build/veri" "$root/build-web"
say "build-web/ is ready: $(du -sh --exclude=.cmake build-web | cut -f1) (serve it: cd build-web && python3 -m http.server)"
