#!/usr/bin/env bash
# Cross-builds the Windows program and its tests into build-win/ with
# mingw-w64, against the libraries scripts/cross-deps.sh builds (once per
# machine). The content is the native build's (build/veri): build that first.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix=$(bash scripts/cross-deps.sh | tail -n1)
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64-x86_64.cmake" \
  -DZELVANE_WIN_PREFIX="$prefix" -DZELVANE_NATIVE_BUILD="$PWD/build" -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build-win -j"$(nproc)"
