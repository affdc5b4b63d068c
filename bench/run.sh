#!/usr/bin/env bash
# Times dravik-convert on large generated shapefiles against the floor of
# copying a file of the same size with cp, on tmpfs and on the disk, and prints
# a table for each with one row per input: medians of wall time, the CPU time
# (user + system) beside it and the peak resident set on tmpfs; on the disk
# also the cost of replacing an existing drawing and of the flush. The
# JGD2011 polylines run twice, as they are (degrees) and reprojected to zone
# IX of the Japan Plane Rectangular CS (jgd2011+proj); the points run again
# with labels (points+label) and with attributes (points+attr), the polygons
# with labels (polygonz+lbl). The last lines give what reprojection adds
# per vertex, what labels and attributes cost beside the same runs without
# them; then the polygon labels' micro-benchmarks (bench/labels.sh), the
# layer table's cost and the site drawings (bench/site.sh).
#
#   bench/run.sh [RUNS]          RUNS timed conversions per input (default 5)
#   DRAVIK_BENCH_OPTIONS="--threads 0" bench/run.sh   extra options for each run
#   DRAVIK_BENCH_BEFORE=none bench/run.sh   without timing the build before the layer table
#
# Builds a Release dravik-convert into build-bench/ (or $DRAVIK_BENCH_BUILD),
# generates the inputs there once (about 470 MB; again only when the
# generator changes) and writes each drawing to the same folder (the disk) and
# to $DRAVIK_BENCH_TMPFS (default /dev/shm). Every timed command starts after
# a sync, with the page cache warm, so that the runs do not pay for each
# other's write-back. On a loaded machine wall times swing; the CPU times and
# the medians are the steadier figures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BENCH_BUILD:-$root/build-bench}
runs=${1:-5}

"$root/bench/build.sh" "$build" dravik-convert dravik-bench-generate dravik-microbench

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
data=$build/bench-data
generate_once "$build" "$data"

tmpfs=$(mktemp -d "${DRAVIK_BENCH_TMPFS:-/dev/shm}/dravik-bench.XXXXXX")
trap 'rm -rf "$tmpfs"' EXIT
disk_out=$data/out.dxf
tmpfs_out=$tmpfs/out.dxf
copy_source=$tmpfs/source.dxf  # the drawing's size, for cp
export XDG_CACHE_HOME=$tmpfs/cache  # the trace file
export LC_ALL=C

# Extra options for every conversion, e.g. DRAVIK_BENCH_OPTIONS="--threads 0".
read -r -a extra <<<"${DRAVIK_BENCH_OPTIONS:-}"

# Two tables: tmpfs, where the floor is cp of a file of the drawing's size,
# and the disk, where the drawing is flushed (fsync) before it takes its name:
# there the floors are cp alone and cp followed by an fsync of the copy
# (`sync FILE`), and "replace ms" converts onto a drawing that is already
# there (the old file is unlinked when the new one takes its name).
tmpfs_table=$(printf '%-12s %9s %11s %13s %8s %7s %9s %6s %6s %9s' input records vertices \
  "output bytes" "wall ms" "CPU ms" ns/vertex "cp ms" "x cp" "peak RSS")
disk_table=$(printf '%-12s %8s %10s %6s %10s %6s %10s %8s' input "disk ms" "replace ms" \
  "cp ms" "cp+fsync" "x cp" "x cp+fsync" "fsync ms")
declare -A ns_per_vertex cpu_per_vertex wall_ms
for spec in "polylines polylines NAME" "polygonz polygonz NAME" "linez linez NAME" \
  "points points CODE" "points+label points CODE --label-field NAME" \
  "points+attr points CODE --attributes" "polygonz+lbl polygonz NAME --label-field NAME" \
  "jgd2011 jgd2011 NAME" "jgd2011+proj jgd2011 NAME --to-crs EPSG:6677"; do
  read -r label name field options <<<"$spec"
  tmpfs_ns=() cpu_ns=() disk_ns=() replace_ns=() cp_tmpfs_ns=() cp_disk_ns=() cp_sync_ns=() rss=()
  for ((r = 0; r < runs; ++r)); do
    # shellcheck disable=SC2086 # the options are words
    read -r ns cpu kb < <(timed "$tmpfs_out" "$build/bin/dravik-convert" "${extra[@]}" \
      --layer-field "$field" $options "$data/$name.shp" "$tmpfs_out")
    tmpfs_ns+=("$ns")
    cpu_ns+=("$cpu")
    rss+=("$kb")
    mv "$tmpfs_out" "$copy_source"
    # shellcheck disable=SC2086
    read -r ns _ _ < <(timed "$disk_out" "$build/bin/dravik-convert" "${extra[@]}" \
      --layer-field "$field" $options "$data/$name.shp" "$disk_out")
    disk_ns+=("$ns")
    # shellcheck disable=SC2086
    read -r ns _ _ < <(KEEP_TARGET=1 timed "$disk_out" "$build/bin/dravik-convert" \
      "${extra[@]}" --layer-field "$field" $options "$data/$name.shp" "$disk_out")
    replace_ns+=("$ns")
    bytes=$(stat -c %s "$copy_source")
    read -r ns _ _ < <(timed "$tmpfs_out" cp "$copy_source" "$tmpfs_out")
    cp_tmpfs_ns+=("$ns")
    read -r ns _ _ < <(timed "$disk_out" cp "$copy_source" "$disk_out")
    cp_disk_ns+=("$ns")
    read -r ns _ _ < <(timed "$disk_out" sh -c 'cp "$1" "$2" && sync "$2"' sh "$copy_source" \
      "$disk_out")
    cp_sync_ns+=("$ns")
  done
  records=$(wc -l <"$XDG_CACHE_HOME/dravik/test.txt")
  vertices=$(awk '{ sub("nVertices=", "", $2); n += $2 } END { print n }' \
    "$XDG_CACHE_HOME/dravik/test.txt")
  c=$(printf '%s\n' "${tmpfs_ns[@]}" | median)
  u=$(printf '%s\n' "${cpu_ns[@]}" | median)
  dc=$(printf '%s\n' "${disk_ns[@]}" | median)
  dr=$(printf '%s\n' "${replace_ns[@]}" | median)
  ct=$(printf '%s\n' "${cp_tmpfs_ns[@]}" | median)
  cd=$(printf '%s\n' "${cp_disk_ns[@]}" | median)
  cs=$(printf '%s\n' "${cp_sync_ns[@]}" | median)
  k=$(printf '%s\n' "${rss[@]}" | sort -n | tail -1)
  ns_per_vertex[$label]=$(awk -v c="$c" -v v="$vertices" 'BEGIN { printf "%.1f", c / v }')
  wall_ms[$label]=$(awk -v c="$c" 'BEGIN { printf "%.1f", c / 1e6 }')
  cpu_per_vertex[$label]=$(awk -v u="$u" -v v="$vertices" 'BEGIN { printf "%.1f", u / v }')
  tmpfs_table+=$'\n'$(awk -v n="$label" -v rec="$records" -v v="$vertices" -v b="$bytes" \
    -v c="$c" -v u="$u" -v ct="$ct" -v k="$k" \
    'BEGIN { printf "%-12s %9d %11d %13d %8.0f %7.0f %9.1f %6.0f %6.2f %5.1f MiB",
             n, rec, v, b, c / 1e6, u / 1e6, c / v, ct / 1e6, c / ct, k / 1024 }')
  disk_table+=$'\n'$(awk -v n="$label" -v dc="$dc" -v dr="$dr" -v cd="$cd" -v cs="$cs" \
    'BEGIN { printf "%-12s %8.0f %10.0f %6.0f %10.0f %6.2f %10.2f %8.0f",
             n, dc / 1e6, dr / 1e6, cd / 1e6, cs / 1e6, dc / cd, dc / cs, (cs - cd) / 1e6 }')
done
echo "tmpfs ($tmpfs):"
echo "$tmpfs_table"
echo
echo "disk ($data):"
echo "$disk_table"
echo
awk -v plain="${ns_per_vertex[jgd2011]}" -v proj="${ns_per_vertex[jgd2011+proj]}" \
  -v cpu_plain="${cpu_per_vertex[jgd2011]}" -v cpu_proj="${cpu_per_vertex[jgd2011+proj]}" \
  'BEGIN { printf "reprojection to EPSG:6677 adds %.1f ns/vertex of wall time, %.1f of CPU time\n",
           proj - plain, cpu_proj - cpu_plain }'
# What labels and attributes cost: wall time on tmpfs beside the same input
# without them.
cost() {
  awk -v with="${wall_ms[$2]}" -v without="${wall_ms[$3]}" -v what="$1" -v limit="$4" \
    'BEGIN { printf "%s: %.0f ms, %.2f x the run without (at most %s)\n", what, with,
             with / without, limit }'
}
cost "labels on the points (--label-field NAME)" points+label points 2
cost "attributes on the points (--attributes)" points+attr points 2
cost "labels on the polygons (--label-field NAME)" polygonz+lbl polygonz "-"
echo
DRAVIK_BENCH_BUILD=$build "$root/bench/labels.sh" "$runs"
rm -f "$disk_out"

# The layer table's cost: the points with their layer field against the same
# source built without the table, in alternating runs; the table may add at
# most 10 % of wall time. Then, for the history, against the build before the
# table (DRAVIK_BENCH_BEFORE, a commit of this repository; "none" skips),
# whose runs also lack the checks added since.
cmake -S "$root" -B "$build/without-table" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DDRAVIK_BUILD_APP=OFF -DDRAVIK_BUILD_TESTS=OFF -DDRAVIK_BUILD_BENCH=OFF \
  -DDRAVIK_BENCH_WITHOUT_LAYER_TABLE=ON >/dev/null
cmake --build "$build/without-table" --target dravik-convert >/dev/null
echo
echo "layer table, 1 000 000 points with --layer-field CODE (medians of 31 alternating runs):"
python3 "$root/bench/alternate.py" 31 without="$build/without-table/bin/dravik-convert" \
  with="$build/bin/dravik-convert" -- "${extra[@]}" --layer-field CODE "$data/points.shp"

before=${DRAVIK_BENCH_BEFORE:-0cbc982}
before_commit=
if [ "$before" != none ]; then
  before_commit=$(git -C "$root" rev-parse --verify --quiet "$before^{commit}") ||
    echo "no commit $before here: the build before the table is not timed" >&2
fi
if [ -n "$before_commit" ]; then
  before_src=$build/before-src
  if [ "$(cat "$before_src/commit" 2>/dev/null)" != "$before_commit" ]; then
    rm -rf "$before_src" "$build/before"
    mkdir -p "$before_src"
    git -C "$root" archive "$before_commit" | tar -x -C "$before_src"
    echo "$before_commit" >"$before_src/commit"
  fi
  cmake -S "$before_src" -B "$build/before" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DDRAVIK_BUILD_APP=OFF -DDRAVIK_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build/before" --target dravik-convert >/dev/null
  echo
  echo "the same against the build before the table ($before, medians of 21 alternating runs):"
  python3 "$root/bench/alternate.py" 21 before="$build/before/bin/dravik-convert" \
    now="$build/bin/dravik-convert" -- "${extra[@]}" --layer-field CODE "$data/points.shp"
fi

# Drawings of several sources and drawings cut to an area.
echo
DRAVIK_BENCH_BUILD=$build "$root/bench/site.sh" "$runs"
