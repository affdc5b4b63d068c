#!/usr/bin/env bash
# Builds Dravik and starts its window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build
if [ -x build/bin/dravik ]; then
  exec build/bin/dravik
fi
echo "The window is not built yet; convert with build/bin/dravik-convert (see README)." >&2
exit 1
