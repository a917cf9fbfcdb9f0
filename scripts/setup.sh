#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need, then
# configures and builds. Usage: scripts/setup.sh [release|asan]
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config python3
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libpng-dev libtiff-dev libjpeg-dev libgif-dev
  libfreetype-dev libfontconfig-dev fontconfig
  qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth
  libtiff-tools pngcheck imagemagick icoutils xfonts-utils
  python3-fonttools python3-numpy python3-scipy unicode-data xfonts-base fonts-dejavu-core fonts-dejavu-extra
  fonts-linuxlibertine fonts-sil-gentiumplus fonts-sil-gentium
  python3-psautohint
  unifont pcf2bdf python3-freetype
  fonts-liberation2 fonts-noto-cjk
  adwaita-icon-theme
  mold clang libclang-rt-dev
  xfonts-75dpi xfonts-100dpi xfonts-unifont fontforge python3-fontforge
  xfonts-terminus-dos xfonts-kappa20
  fonts-urw-base35 t1utils
  fonts-wqy-microhei
  xdotool xclip openbox
  python3-shapely python3-cairo
  x11-utils
  opentype-sanitizer
  fonttools libharfbuzz-bin
  python3-lxml libxml2-utils
  ghostscript
  libsane-dev libsane1 sane-utils
)

# A package counts as installed when it is unpacked and configured, also while
# its triggers wait on another package (dpkg runs them with that one).
installed() {
  case "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" in
    "install ok installed" | "install ok triggers-pending" | "install ok triggers-awaited") return 0 ;;
  esac
  return 1
}

# Runs an apt-get command; while another install holds the package manager's
# locks, waits and tries again, for up to ten minutes, before failing.
apt_get() {
  local deadline=$((SECONDS + 600)) out status
  while :; do
    status=0
    out=$(DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=60 "$@" 2>&1) || status=$?
    if [ "$status" -eq 0 ]; then
      [ -z "$out" ] || printf '%s\n' "$out"
      return 0
    fi
    if [ "$SECONDS" -lt "$deadline" ] && grep -q -E 'Could not get lock|Unable to (acquire|lock)|is another process using it' <<<"$out"; then
      echo "setup: the package manager is busy; waiting for it" >&2
      sleep 10
      continue
    fi
    printf '%s\n' "$out" >&2
    return "$status"
  done
}

missing=()
for p in "${PACKAGES[@]}"; do
  installed "$p" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  apt_get update -qq
  apt_get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The compiler cache hashes paths inside the checkout relative to it (and not
# the build folder), so a checkout in another folder hits the same entries.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}"
export CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-true}"
# Clang's header caches (see cmake/PixmarquePch.cmake) are cacheable only so.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
# On a miss, take the headers from the compiler's dependency file instead of
# running the preprocessor a second time (an empty cache pays no extra pass).
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"

kind="${1:-release}"
jobs="$(nproc)"
case "$kind" in
  release)
    # The application, every library and the benchmarks, and only the test
    # programs too slow under the sanitizers (the sanitizer build runs the rest).
    # The same compiler and header caches as the sanitizer build that CI makes,
    # so that what CI compiles is what this compiles.
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build/release -j "$jobs" --target pm_release_set
    ;;
  asan)
    # Clang with precompiled headers: it builds this half in about half the
    # time gcc takes. Line tables only (-g1): sanitizer stacks keep file and
    # line, and the build is much lighter than with full debug information.
    cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPM_SANITIZE=ON -DPM_WERROR=ON
    cmake --build build/asan -j "$jobs"
    ;;
  *)
    echo "usage: $0 [release|asan]" >&2
    exit 2
    ;;
esac
