#!/bin/sh
# Builds blokfall three ways and runs every test: the plain build and one
# with AddressSanitizer and UndefinedBehaviorSanitizer run the unit and
# screen tests; a clang build runs each fuzz target for a bounded time. The
# Debian package is built and checked in a temporary folder.
set -eu
cd "$(dirname "$0")"

scripts/install-missing cmake g++ libgtest-dev libvterm-dev clang libclang-rt-14-dev asciinema mandoc lintian dpkg-dev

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
echo "== the Debian package"
scripts/check-package || status=1
run_build build-sanitize -DBLOKFALL_TESTS=ON -DBLOKFALL_SANITIZE=ON
run_build build-fuzz -DBLOKFALL_TESTS=OFF -DBLOKFALL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
exit $status
