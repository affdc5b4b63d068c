#!/usr/bin/env bash
# Times dravik-convert on large generated shapefiles against the floor of
# writing the same bytes with dd, and prints one table row per input. The
# JGD2011 polylines run twice, as they are (degrees) and reprojected to zone
# IX of the Japan Plane Rectangular CS (jgd2011+proj); the last line gives
# what reprojection adds per vertex.
#
#   bench/run.sh [RUNS]          RUNS timed conversions per input (default 5)
#
# Builds a Release dravik-convert into build-bench/ (or $DRAVIK_BENCH_BUILD),
# generates the inputs there once (about 440 MB; again only when the
# generator changes) and writes each drawing to the same folder. Every timed
# command starts after a sync, with the page cache warm, so that the runs do
# not pay for each other's write-back.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BENCH_BUILD:-$root/build-bench}
runs=${1:-5}

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDRAVIK_BUILD_APP=OFF \
  -DDRAVIK_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target dravik-convert dravik-bench-generate >/dev/null

data=$build/bench-data
stamp=$(sha1sum "$root/bench/GenerateShapefiles.cpp" | cut -d' ' -f1)
if [ "$(cat "$data/generated" 2>/dev/null)" != "$stamp" ]; then
  echo "Generating the inputs into $data ..." >&2
  rm -rf "$data"
  mkdir -p "$data"
  "$build/bin/dravik-bench-generate" "$data"
  echo "$stamp" >"$data/generated"
fi

out=$data/out.dxf
export XDG_CACHE_HOME=$data/cache  # the trace file
export LC_ALL=C

# Runs a command after a sync; prints its wall time in nanoseconds and its
# peak resident set in KiB.
timed() {
  rm -f "$out"
  sync
  local start end
  start=$(date +%s%N)
  /usr/bin/time -v -o "$data/time.txt" "$@" >/dev/null 2>"$data/stderr.txt" || {
    cat "$data/stderr.txt" >&2
    return 1
  }
  end=$(date +%s%N)
  echo "$((end - start)) $(sed -n 's/.*Maximum resident set size (kbytes): //p' "$data/time.txt")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-12s %9s %11s %13s %9s %9s %9s %7s %9s\n' input records vertices "output bytes" "wall ms" \
  "ns/vertex" "dd ms" "x dd" "peak RSS"
declare -A ns_per_vertex
for spec in "polylines polylines NAME" "polygonz polygonz NAME" "points points CODE" \
  "jgd2011 jgd2011 NAME" "jgd2011+proj jgd2011 NAME --to-crs EPSG:6677"; do
  read -r label name field options <<<"$spec"
  convert_ns=()
  dd_ns=()
  rss=()
  for ((r = 0; r < runs; ++r)); do
    # shellcheck disable=SC2086 # the options are words
    result=$(timed "$build/bin/dravik-convert" --layer-field "$field" $options "$data/$name.shp" \
      "$out")
    read -r ns kb <<<"$result"
    convert_ns+=("$ns")
    rss+=("$kb")
    bytes=$(stat -c %s "$out")
    result=$(timed dd if=/dev/zero of="$out" bs=1M count="$bytes" iflag=count_bytes)
    read -r ns _ <<<"$result"
    dd_ns+=("$ns")
  done
  records=$(wc -l <"$XDG_CACHE_HOME/dravik/test.txt")
  vertices=$(awk '{ sub("nVertices=", "", $2); n += $2 } END { print n }' \
    "$XDG_CACHE_HOME/dravik/test.txt")
  c=$(printf '%s\n' "${convert_ns[@]}" | median)
  d=$(printf '%s\n' "${dd_ns[@]}" | median)
  k=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  ns_per_vertex[$label]=$(awk -v c="$c" -v v="$vertices" 'BEGIN { printf "%.1f", c / v }')
  awk -v n="$label" -v rec="$records" -v v="$vertices" -v b="$bytes" -v c="$c" -v d="$d" -v k="$k" \
    'BEGIN { printf "%-12s %9d %11d %13d %9.0f %9.1f %9.0f %7.2f %5.1f MiB\n",
             n, rec, v, b, c / 1e6, c / v, d / 1e6, c / d, k / 1024 }'
done
awk -v plain="${ns_per_vertex[jgd2011]}" -v proj="${ns_per_vertex[jgd2011+proj]}" \
  'BEGIN { printf "reprojection to EPSG:6677 adds %.1f ns/vertex\n", proj - plain }'
rm -f "$out"
