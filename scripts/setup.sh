#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need, then
# configures and builds. Usage: scripts/setup.sh [release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libtiff-dev libjpeg-dev libgif-dev
  libfreetype-dev libfontconfig-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth
  libtiff-tools pngcheck imagemagick icoutils xfonts-utils
  python3-fonttools python3-numpy python3-scipy unicode-data xfonts-base fonts-dejavu-core
  unifont pcf2bdf python3-freetype xdotool x11-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

kind="${1:-release}"
jobs="$(nproc)"
case "$kind" in
  release)
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build build/release -j "$jobs"
    ;;
  asan)
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" \
      -DPM_SANITIZE=ON -DPM_BENCH=OFF
    cmake --build build/asan -j "$jobs"
    ;;
  *)
    echo "usage: $0 [release|asan]" >&2
    exit 2
    ;;
esac
