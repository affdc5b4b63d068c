#!/usr/bin/env bash
# Installs the Debian 12 packages that Dravik needs.
#
#   scripts/install-deps.sh          what building and running the program needs
#   scripts/install-deps.sh --test   that, and what the tests, the benchmarks and
#                                    the package check need
#
# Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libshp-dev libcli11-dev qt6-base-dev qt6-translations-l10n fonts-ipafont-gothic
  libproj-dev proj-data libgeos-dev libzip-dev libtomlplusplus-dev
)
test_packages=(
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth locales-all python3 python3-ezdxf python3-pyshp time proj-bin gdal-bin python3-gdal
  dpkg-dev file desktop-file-utils appstream lintian
)

case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
