#!/usr/bin/env bash
# Installs the Debian packages the project needs (only what is missing).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format git
  libgtest-dev libgmock-dev libbenchmark-dev
  libpng-dev zlib1g-dev libgif-dev libimagequant-dev libsdl2-dev libsdl2-image-dev
  libavcodec-dev libavformat-dev libavutil-dev ffmpeg
  console-data
  xvfb xauth xdotool wmctrl openbox x11-apps x11-utils weston imagemagick python3 python3-pil strace valgrind
  emscripten chromium nodejs
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# npm comes with some builds of nodejs and as a package of its own with Debian's.
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
fi
