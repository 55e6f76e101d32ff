#!/bin/sh
# Set-up, build and run on a Debian machine.
#   ./build.sh play   installs what is missing, builds, runs the game
#   ./build.sh test   installs what is missing, builds, runs every test
#   ./build.sh build  builds only (into build/)
set -e
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=${KV_BUILD_DIR:-$ROOT/build}

PACKAGES="cmake ninja-build g++ libsdl2-dev libgtest-dev googletest libbenchmark-dev espeak-ng"

install_packages() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
}

build() {
  cmake -S "$ROOT" -B "$BUILD" -G Ninja $KV_CMAKE_ARGS
  cmake --build "$BUILD"
}

case "${1:-play}" in
  play)
    install_packages
    build
    cd "$BUILD/data" && exec "$BUILD/korvane"
    ;;
  test)
    install_packages
    build
    cd "$BUILD" && exec ctest --output-on-failure --no-tests=error -j "$(nproc)"
    ;;
  build)
    install_packages
    build
    ;;
  *)
    echo "usage: $0 play|test|build" >&2
    exit 2
    ;;
esac
