#!/usr/bin/env bash
# bench_smoke.sh GENERATOR CONVERTER MICROBENCH: generates the benchmark
# inputs at a thousandth of their size, converts each, cuts a site out of the
# prefecture's roads with their .qix and without it (the same drawing, on one
# reader and on two), and runs every micro-benchmark for a moment.
set -euo pipefail
generate=$1
convert=$2
microbench=$3

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export XDG_CACHE_HOME=$tmp/cache

"$generate" "$tmp" 1000
for spec in "polylines NAME 100" "polygonz NAME 10" "points CODE 1000" "jgd2011 NAME 100" \
  "jgd2011 NAME 100 --to-crs EPSG:6677"; do
  read -r name field records options <<<"$spec"
  # shellcheck disable=SC2086 # the options are words
  "$convert" --layer-field "$field" $options "$tmp/$name.shp" "$tmp/$name.dxf" >/dev/null
  lines=$(wc -l <"$XDG_CACHE_HOME/dravik/test.txt")
  last=$(tail -n 1 "$tmp/$name.dxf" | tr -d '\r')
  if [ "$lines" -ne "$records" ] || [ "$last" != "EOF" ]; then
    echo "$name: $lines records traced (expected $records), last line '$last'" >&2
    exit 1
  fi
done
# A hundredth: enough records for two readers without the index.
"$generate" --prefecture "$tmp" 100
mkdir "$tmp/noindex"
for part in shp shx dbf prj; do ln "$tmp/prefecture.$part" "$tmp/noindex/prefecture.$part"; done
box=-20000,-40000,-15000,-35000
"$convert" --quiet --clip "$box" "$tmp/prefecture.shp" "$tmp/qix.dxf"
"$convert" --quiet --threads 1 --clip "$box" "$tmp/noindex/prefecture.shp" "$tmp/scan.dxf"
"$convert" --quiet --threads 0 --clip "$box" "$tmp/noindex/prefecture.shp" "$tmp/scan1.dxf"
if ! cmp "$tmp/qix.dxf" "$tmp/scan.dxf" || ! cmp "$tmp/qix.dxf" "$tmp/scan1.dxf" ||
  ! grep -q POLYLINE "$tmp/qix.dxf"; then
  echo "the site cut with the .qix differs from the cuts without it, or holds no line" >&2
  exit 1
fi
python3 "$(dirname "$0")/../../bench/alternate.py" 1 before="$convert" now="$convert" -- \
  --layer-field CODE "$tmp/points.shp" | grep -q "now against before"
"$microbench" --benchmark_min_time=0.001 >/dev/null
echo "benchmark tools ran"
