#!/usr/bin/env bash
# Converts each bench input with --threads 0, 1 and 2 in turn, RUNS times
# (default 5), writing to tmpfs, and prints the median wall time per vertex
# (points: per record) of each count. Taking the three in turn keeps a
# machine whose speed drifts from favouring one of them.
#
#   bench/by-threads.sh [RUNS]
#
# Uses the Release build and the inputs that bench/run.sh leaves in
# build-bench/ (or $DRAVIK_BENCH_BUILD): run that once first.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BENCH_BUILD:-$root/build-bench}
runs=${1:-5}
bin=$build/bin/dravik-convert
data=$build/bench-data
if [ ! -x "$bin" ] || [ ! -f "$data/generated" ]; then
  echo "by-threads.sh: run bench/run.sh first" >&2
  exit 1
fi

out=$(mktemp -d "${DRAVIK_BENCH_TMPFS:-/dev/shm}/dravik-threads.XXXXXX")
trap 'rm -rf "$out"' EXIT
export XDG_CACHE_HOME=$out/cache  # the trace file
export LC_ALL=C

printf '%-14s %12s %12s %12s\n' input "--threads 0" "--threads 1" "--threads 2"
for spec in polylines polygonz linez points jgd2011 jgd2011+proj; do
  input=${spec%+proj}
  extra=()
  [ "$spec" = "$input" ] || extra=(--to-crs EPSG:6677)
  for threads in 0 1 2; do : >"$out/$threads.txt"; done
  for ((i = 0; i < runs; i++)); do
    for threads in 0 1 2; do
      rm -f "$out/out.dxf"
      sync
      start=$(date +%s%N)
      "$bin" --threads "$threads" "${extra[@]}" "$data/$input.shp" "$out/out.dxf" >/dev/null 2>&1
      end=$(date +%s%N)
      echo $((end - start)) >>"$out/$threads.txt"
    done
  done
  vertices=$(awk '{ sub("nVertices=", "", $2); n += $2 } END { print n }' \
    "$XDG_CACHE_HOME/dravik/test.txt")
  line=$(printf '%-14s' "$spec")
  for threads in 0 1 2; do
    median=$(sort -n "$out/$threads.txt" | sed -n "$(((runs + 1) / 2))p")
    line+=$(awk -v t="$median" -v v="$vertices" 'BEGIN { printf " %12.1f", t / v }')
  done
  echo "$line"
done
