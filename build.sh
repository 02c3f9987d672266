#!/bin/sh
# Set-up, build, run and test on Debian 12.
#   ./build.sh run    install what is missing, build the programs (Release, build/run), start Vespera
#   ./build.sh test   install what is missing, build with the sanitizers, run every test
#   ./build.sh bench  install what is missing, build with the benchmarks (Release, build/release), run them
set -eu
cd "$(dirname "$0")"

PACKAGES="build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev libgl-dev libqscintilla2-qt6-dev libmpeg2-4-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev xvfb xauth"

install_missing() {
  missing=""
  for p in $PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  echo "Installing:$missing"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
}

JOBS=$(nproc 2>/dev/null || echo 2)

case "${1:-}" in
  run)
    install_missing
    # Only the programs and their data: no tests, no benchmarks.
    cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_TESTS=OFF -DVESPERA_BENCH=OFF
    cmake --build build/run -j "$JOBS"
    if [ -x build/run/bin/Vespera ]; then
      exec build/run/bin/Vespera
    else
      echo "Built the programs; Vespera would start from build/run/bin/Vespera."
    fi
    ;;
  test)
    install_missing
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESPERA_SANITIZE=ON
    cmake --build build/test -j "$JOBS"
    cd build/test
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$JOBS" --timeout 600
    ;;
  bench)
    install_missing
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_BENCH=ON
    cmake --build build/release -j "$JOBS"
    for b in build/release/bench/*; do [ -x "$b" ] && [ -f "$b" ] && "$b"; done
    ;;
  *)
    echo "usage: $0 run|test|bench" >&2
    exit 2
    ;;
esac
