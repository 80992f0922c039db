#!/bin/sh
# Builds blokfall three ways and runs every test: the plain build and one
# with AddressSanitizer and UndefinedBehaviorSanitizer run the unit and
# screen tests; a clang build runs each fuzz target for a bounded time.
set -eu
cd "$(dirname "$0")"

need=""
dpkg -s cmake >/dev/null 2>&1 || need="$need cmake"
dpkg -s g++ >/dev/null 2>&1 || need="$need g++"
dpkg -s libgtest-dev >/dev/null 2>&1 || need="$need libgtest-dev"
dpkg -s libvterm-dev >/dev/null 2>&1 || need="$need libvterm-dev"
dpkg -s clang >/dev/null 2>&1 || need="$need clang"
dpkg -s libclang-rt-14-dev >/dev/null 2>&1 || need="$need libclang-rt-14-dev"
if [ -n "$need" ]; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq $need
    else
        sudo apt-get update -qq && sudo apt-get install -y -qq $need
    fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
status=0

run_build() {
    dir=$1
    shift
    cmake -S . -B "$dir" "$@" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== tests in $dir"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
}

run_build build -DBLOKFALL_TESTS=ON -DBLOKFALL_SANITIZE=OFF
run_build build-sanitize -DBLOKFALL_TESTS=ON -DBLOKFALL_SANITIZE=ON
run_build build-fuzz -DBLOKFALL_TESTS=OFF -DBLOKFALL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
exit $status
