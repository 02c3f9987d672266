#!/bin/sh
# Set-up, build, run and test on Debian 12.
#   ./build.sh run [KIND FILE]
#                     install what is missing, build the programs and the helper programs
#                     fwmake, fwdump and mhwobj (Release, build/run), start Vespera with
#                     FILE opened as firmware kind KIND, or with a sample image of kind 1
#                     (build/run/sample-kind1.bin, written by fwmake when missing)
#   ./build.sh test   install what is missing (clang too), build the programs, the helper
#                     programs and the benchmarks in Release with GCC (build/release-check),
#                     everything with clang and the sanitizers (build/test: the programs,
#                     the test programs and the libFuzzer programs), a warning failing
#                     either build; run every test, each libFuzzer program for a few
#                     seconds from a few of its seeds among them
#   ./build.sh bench  install what is missing, build with the benchmarks (Release, build/release), run them
#   ./build.sh tools  install what is missing, build the helper programs fwmake, fwdump and mhwobj
#                     (Release, no sanitizers) into build/tools/tests/
#   ./build.sh fuzz [TARGET...]
#                     install what is missing (clang too), build the libFuzzer programs of
#                     fuzz/ with coverage in every library (optimised, build/fuzz) and run
#                     each (or the named ones) for FUZZ_SECONDS seconds (default 180);
#                     findings land in build/fuzz/findings/, grown corpora in
#                     build/fuzz/corpus/
# JOBS=N limits the build to N parallel jobs (default: every core).
set -eu
cd "$(dirname "$0")"

PACKAGES="build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-translations-l10n libgl-dev libqscintilla2-qt6-dev libmpeg2-4-dev
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev xvfb xauth
  poppler-utils valgrind"
# The test and fuzz commands build with clang and its libFuzzer and sanitizer runtimes.
CLANG_PACKAGES="clang libclang-rt-14-dev"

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

JOBS=${JOBS:-$(nproc 2>/dev/null || echo 2)}

case "${1:-}" in
  run)
    shift
    if [ $# -ne 0 ] && [ $# -ne 2 ]; then
      echo "usage: $0 run [KIND FILE]" >&2
      exit 2
    fi
    # Vespera is a window: without a display say so now, not after the build.
    HAVE_DISPLAY=1
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      HAVE_DISPLAY=0
      echo "No display (DISPLAY is not set): the programs are built, but Vespera needs a display to start;"
      echo "without a screen, run it under Xvfb: xvfb-run -a ./build.sh run"
    fi
    install_missing
    # The programs, their data and the three helper programs; no tests, no benchmarks.
    cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_TESTS=ON -DVESPERA_BENCH=OFF
    cmake --build build/run -j "$JOBS" --target Vespera Zetra zetra vespera_data fwmake fwdump mhwobj
    if [ $# -eq 0 ]; then
      # A sample image of real objects with fonts; kept once written, so that edits saved into it stay.
      SAMPLE=build/run/sample-kind1.bin
      if [ ! -f "$SAMPLE" ]; then
        build/run/tests/fwmake 1 "$SAMPLE" --fonts
        echo "Wrote a sample image of kind 1: $SAMPLE"
      fi
      set -- 1 "$SAMPLE"
    fi
    if [ "$HAVE_DISPLAY" -eq 0 ]; then
      echo "Built. Vespera needs a display; to draw it into a picture instead:"
      echo "  xvfb-run -a build/run/bin/Vespera --open $1 $2 --screenshot window.png"
      exit 1
    fi
    exec build/run/bin/Vespera --open "$1" "$2"
    ;;
  test)
    PACKAGES="$PACKAGES $CLANG_PACKAGES"
    install_missing
    # Every source is compiled by both compilers, a warning failing either build. GCC in
    # Release sees what the optimiser warns of in the code that runs optimised: the programs,
    # the helper programs and the benchmarks with the test libraries they use (the test
    # programs, which run only in the sanitizer build, are left to clang there).
    cmake -S . -B build/release-check -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_WERROR=ON \
      -DVESPERA_TESTS=ON -DVESPERA_TEST_PROGRAMS=OFF -DVESPERA_BENCH=ON
    cmake --build build/release-check -j "$JOBS"
    # clang with the sanitizers builds everything else as well: the test programs and the
    # libFuzzer programs, which the tests run for a few seconds each.
    cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVESPERA_SANITIZE=ON -DVESPERA_WERROR=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build build/test -j "$JOBS"
    cd build/test
    QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$JOBS" --timeout 600
    ;;
  tools)
    install_missing
    # Only the three helper programs; the tests are configured but not built.
    cmake -S . -B build/tools -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_TESTS=ON -DVESPERA_BENCH=OFF
    cmake --build build/tools -j "$JOBS" --target fwmake fwdump mhwobj
    echo "fwmake, fwdump and mhwobj are in build/tools/tests/"
    ;;
  bench)
    install_missing
    cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVESPERA_BENCH=ON
    cmake --build build/release -j "$JOBS"
    for b in build/release/bench/*; do [ -x "$b" ] && [ -f "$b" ] && "$b"; done
    ;;
  fuzz)
    shift
    PACKAGES="$PACKAGES $CLANG_PACKAGES"
    install_missing
    # Configured as the sanitizer build of the tests is, which builds and runs these programs
    # too, but optimised and with coverage in every library; only the libFuzzer programs are built.
    cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVESPERA_FUZZ=ON
    cmake --build build/fuzz -j "$JOBS" --target fuzz_programs
    SECONDS_EACH="${FUZZ_SECONDS:-180}"
    TARGETS="$*"
    [ -z "$TARGETS" ] && TARGETS=$(ls fuzz/corpus)
    mkdir -p build/fuzz/findings
    failed=""
    for t in $TARGETS; do
      if [ ! -x "build/fuzz/fuzz/$t" ]; then
        echo "no fuzz target $t" >&2
        exit 2
      fi
      # New inputs go to the build's corpus; the committed seeds stay as they are.
      mkdir -p "build/fuzz/corpus/$t"
      echo "== $t: $SECONDS_EACH s"
      "build/fuzz/fuzz/$t" -max_total_time="$SECONDS_EACH" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 -artifact_prefix="$PWD/build/fuzz/findings/$t-" \
        "build/fuzz/corpus/$t" "fuzz/corpus/$t" || failed="$failed $t"
    done
    if [ -n "$failed" ]; then
      echo "findings in:$failed (see build/fuzz/findings/)" >&2
      exit 1
    fi
    echo "no findings"
    ;;
  *)
    echo "usage: $0 run|test|tools|bench|fuzz [TARGET...]" >&2
    exit 2
    ;;
esac
