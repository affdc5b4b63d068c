#!/usr/bin/env bash
# Builds Dravik with its tests into build-test/, warnings as errors, and runs
# every test. A folder of its own: the program's build/ keeps its lighter set-up.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test
cmake -S . -B build-test -G Ninja -DDRAVIK_WERROR=ON
cmake --build build-test
cd build-test
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j2
