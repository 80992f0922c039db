#!/bin/sh
# Builds blokfall when needed and starts it; arguments are passed to the game.
# The play build lives in build-play/, apart from the test builds.
set -eu
cd "$(dirname "$0")"
scripts/install-missing cmake g++

# A build that is newer than every source starts at once.
if [ ! -x build-play/blokfall ] || [ -n "$(find src CMakeLists.txt -newer build-play/blokfall 2>/dev/null | head -n 1)" ]; then
    echo "building blokfall…" >&2
    [ -f build-play/CMakeCache.txt ] || cmake -S . -B build-play -DBLOKFALL_TESTS=OFF >/dev/null
    cmake --build build-play -j "$(nproc 2>/dev/null || echo 2)" --target blokfall >/dev/null
fi
exec ./build-play/blokfall "$@"
