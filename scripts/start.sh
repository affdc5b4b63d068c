#!/usr/bin/env bash
# Builds the program into build/ and starts its window; arguments go to the
# window (a shapefile to open).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_BENCH=OFF
cmake --build build --target dravik dravik-convert
exec build/bin/dravik "$@"
