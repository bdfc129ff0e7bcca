#!/usr/bin/env bash
# Installs the Debian packages the build, the show and the tests need, when
# any is missing. Runs apt-get as root, or through sudo. Prints one line;
# apt's own output goes to logs/apt-linux.log, shown only if it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/apt.sh"

apt_install linux \
  build-essential cmake pkg-config \
  libsdl2-dev libmpg123-dev libjpeg62-turbo-dev libpng-dev libfreetype-dev fonts-dejavu-core \
  libmp3lame-dev libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev libegl-mesa0 libgles2 \
  libgtest-dev libgmock-dev libbenchmark-dev \
  xvfb xauth xdotool ffmpeg lame imagemagick clang libclang-rt-14-dev
