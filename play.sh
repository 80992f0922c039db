#!/bin/sh
# Builds blokfall and starts it; arguments are passed to the game.
set -eu
cd "$(dirname "$0")"
cmake -S . -B build -DBLOKFALL_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc 2>/dev/null || echo 2)" --target blokfall >/dev/null
exec ./build/blokfall "$@"
