#!/usr/bin/env bash
# The polygon labels' micro-benchmarks (bench/PoleBench.cpp): for each case
# the median wall and CPU time of REPETITIONS runs beside the bound the case
# names, and how long a stop takes to end the label of a part of 2,000,000
# vertices. bench/run.sh runs it after the conversions; alone:
#   bench/labels.sh [REPETITIONS]        (default 5)
# On a loaded machine wall times swing; the CPU times are the steadier
# figures.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BENCH_BUILD:-$root/build-bench}
repetitions=${1:-5}

"$root/bench/build.sh" "$build" dravik-microbench

"$build/bin/dravik-microbench" --benchmark_filter=PolygonLabel \
  --benchmark_repetitions="$repetitions" --benchmark_format=json 2>/dev/null |
  python3 -c '
import json, statistics, sys
runs = {}
for b in json.load(sys.stdin)["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"], []).append(b)
print("polygon label                      vertices   wall ms    CPU ms   at most")
for name, rs in runs.items():
    short = name.split("/")[0].replace("BM_PolygonLabel", "")
    vertices, bound = rs[0]["label"].split(", at most ")
    vertices = vertices.split()[0]
    if "wall_median_ms" in rs[0]:
        med = lambda key: statistics.median(r[key] for r in rs)
        print("%-32s %10s %9.2f %9.2f   %s (median of the stops; longest %.1f wall, %.1f CPU)"
              % ("stop: " + short, vertices, med("wall_median_ms"), med("cpu_median_ms"), bound,
                 max(r["wall_longest_ms"] for r in rs), max(r["cpu_longest_ms"] for r in rs)))
    else:
        print("%-32s %10s %9.2f %9.2f   %s" % (short, vertices,
              statistics.median(r["real_time"] for r in rs),
              statistics.median(r["cpu_time"] for r in rs), bound))
'
