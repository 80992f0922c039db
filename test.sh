#!/bin/sh
# Builds blokfall twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every unit and screen test in both.
set -eu
cd "$(dirname "$0")"

need=""
dpkg -s libvterm-dev >/dev/null 2>&1 || need="$need libvterm-dev"
dpkg -s libgtest-dev >/dev/null 2>&1 || need="$need libgtest-dev"
dpkg -s cmake >/dev/null 2>&1 || need="$need cmake"
if [ -n "$need" ]; then
    if [ "$(id -u)" = 0 ]; then
        apt-get update -qq && apt-get install -y -qq $need
    else
        sudo apt-get update -qq && sudo apt-get install -y -qq $need
    fi
fi

jobs=$(nproc 2>/dev/null || echo 2)
status=0
for variant in build:OFF build-sanitize:ON; do
    dir=${variant%%:*}
    sanitize=${variant#*:}
    cmake -S . -B "$dir" -DBLOKFALL_TESTS=ON -DBLOKFALL_SANITIZE="$sanitize" >/dev/null
    cmake --build "$dir" -j "$jobs"
    echo "== tests in $dir (sanitizers $sanitize)"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" || status=1
done
exit $status
