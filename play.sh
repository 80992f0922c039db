#!/bin/sh
# Builds blokfall when needed and starts it; arguments are passed to the game.
set -eu
cd "$(dirname "$0")"

need=""
dpkg -s cmake >/dev/null 2>&1 || need="$need cmake"
dpkg -s g++ >/dev/null 2>&1 || need="$need g++"
if [ -n "$need" ]; then
    echo "installing$need…" >&2
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq $need
    else
        sudo apt-get update -qq && sudo apt-get install -y -qq $need
    fi
fi

# A build that is newer than every source starts at once.
if [ ! -x build/blokfall ] || [ -n "$(find src CMakeLists.txt -newer build/blokfall 2>/dev/null | head -n 1)" ]; then
    echo "building blokfall…" >&2
    [ -f build/CMakeCache.txt ] || cmake -S . -B build -DBLOKFALL_TESTS=OFF >/dev/null
    cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target blokfall >/dev/null
fi
exec ./build/blokfall "$@"
