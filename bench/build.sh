#!/usr/bin/env bash
# Configures the Release build that the benchmarks time in BUILD and builds
# TARGETS there:
#   bench/build.sh BUILD TARGET...
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVIK_BUILD_APP=OFF \
  -DDRAVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target "$@" >/dev/null
