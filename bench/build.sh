#!/usr/bin/env bash
# Configures the Release build that the benchmarks time in BUILD and builds
# TARGETS there, through ccache where it is installed:
#   bench/build.sh BUILD TARGET...
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$1
shift
launcher=()
if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVIK_BUILD_APP=OFF \
  -DDRAVIK_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --target "$@" >/dev/null
