#!/usr/bin/env bash
# Times drawings of several sources and drawings cut to an area:
#
#   1. The generated polylines, polygonz and points as the three sources of
#      one drawing (--into) against three drawings of them, one by one (the
#      sums of their wall and CPU times): at most 5 % more.
#   2. A site of 1 km x 1 km cut (--clip) out of the roads of a prefecture
#      (about 1 GB: 1 200 000 lines over 100 km x 100 km, generated once with
#      their .qix): without the index at most 20 % of converting the whole
#      file, with it at most 0.5 s. The whole drawing is about 5.4 GB on tmpfs.
#   3. The same site cut by GDAL, `ogr2ogr -clipdst XMIN YMIN XMAX YMAX -f
#      DXF`, from the same source without the index: at least 20 times the
#      cut's time; then the lines of the two drawings read back in ezdxf:
#      their total lengths equal within 1e-9.
#
#   bench/site.sh [RUNS]   RUNS rounds (default 3), every case once a round
#
# Prints medians of wall time, CPU time (user + system) and the largest peak
# resident set, then each bound with the figure's ratio to it. Builds and
# generates like bench/run.sh (the prefecture into bench-data/site); the
# drawings go to $DRAVIK_BENCH_TMPFS (default /dev/shm). Time it with both
# CPU slots held, so that nothing else runs meanwhile.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${DRAVIK_BENCH_BUILD:-$root/build-bench}
runs=${1:-3}

"$root/bench/build.sh" "$build" dravik-convert dravik-bench-generate

# shellcheck source=bench/common.sh
. "$root/bench/common.sh"
data=$build/bench-data
generate_once "$build" "$data"
site=$data/site
generate_once "$build" "$site" --prefecture
# The same files without their index, linked.
mkdir -p "$site/noindex"
for part in shp shx dbf prj; do ln -f "$site/prefecture.$part" "$site/noindex/prefecture.$part"; done

tmpfs=$(mktemp -d "${DRAVIK_BENCH_TMPFS:-/dev/shm}/dravik-site.XXXXXX")
trap 'rm -rf "$tmpfs"' EXIT
export XDG_CACHE_HOME=$tmpfs/cache  # the trace file
export LC_ALL=C
convert=$build/bin/dravik-convert
box=(-10500 -30500 -9500 -29500)
clip=$(IFS=,; echo "${box[*]}")

# Each case: its name and the command that writes $tmpfs/NAME.dxf. The three
# sources one by one are three commands of one case.
one_by_one() {
  for name in polylines polygonz points; do
    timed "$tmpfs/$name.dxf" "$convert" --quiet "$data/$name.shp" "$tmpfs/$name.dxf"
  done
}
cases=(separate into whole cut cut1 qix ogr2ogr)
declare -A title=(
  [separate]="3 sources one by one (sum)"
  [into]="3 sources, --into"
  [whole]="prefecture, whole"
  [cut]="site cut, no index"
  [cut1]="site cut, no index, --threads 0"
  [qix]="site cut, .qix"
  [ogr2ogr]="ogr2ogr -clipdst, no index"
)
run_case() {
  case $1 in
    separate) one_by_one ;;
    into)
      timed "$tmpfs/into.dxf" "$convert" --quiet --into "$tmpfs/into.dxf" "$data/polylines.shp" \
        "$data/polygonz.shp" "$data/points.shp"
      ;;
    whole) timed "$tmpfs/whole.dxf" "$convert" --quiet "$site/noindex/prefecture.shp" "$tmpfs/whole.dxf" ;;
    cut)
      timed "$tmpfs/cut.dxf" "$convert" --quiet --clip "$clip" "$site/noindex/prefecture.shp" \
        "$tmpfs/cut.dxf"
      ;;
    cut1)
      timed "$tmpfs/cut1.dxf" "$convert" --quiet --threads 0 --clip "$clip" \
        "$site/noindex/prefecture.shp" "$tmpfs/cut1.dxf"
      ;;
    qix) timed "$tmpfs/qix.dxf" "$convert" --quiet --clip "$clip" "$site/prefecture.shp" "$tmpfs/qix.dxf" ;;
    ogr2ogr)
      timed "$tmpfs/ogr2ogr.dxf" ogr2ogr -clipdst "${box[@]}" -f DXF "$tmpfs/ogr2ogr.dxf" \
        "$site/noindex/prefecture.shp"
      ;;
  esac
}

declare -A walls cpus rss bytes
for ((r = 0; r < runs; ++r)); do
  for c in "${cases[@]}"; do
    # The sum of a case's commands, and the largest peak among them.
    times=$(run_case "$c")
    read -r wall cpu kb < <(awk '{ w += $1; u += $2; if ($3 > k) k = $3 } END { print w, u, k }' \
      <<<"$times")
    walls[$c]+="$wall "
    cpus[$c]+="$cpu "
    [ "${rss[$c]:-0}" -ge "$kb" ] || rss[$c]=$kb
  done
  bytes[whole]=$(stat -c %s "$tmpfs/whole.dxf")
  rm -f "$tmpfs/whole.dxf"
done
bytes[separate]=$(cat "$tmpfs"/{polylines,polygonz,points}.dxf | wc -c)
for c in into cut cut1 qix ogr2ogr; do bytes[$c]=$(stat -c %s "$tmpfs/$c.dxf"); done
if ! cmp -s "$tmpfs/cut.dxf" "$tmpfs/qix.dxf" || ! cmp -s "$tmpfs/cut.dxf" "$tmpfs/cut1.dxf"; then
  echo "the cuts with and without the index differ" >&2
  exit 1
fi

declare -A wall_ms cpu_ms
printf '%-34s %8s %8s %9s %13s\n' case "wall ms" "CPU ms" "peak RSS" "output bytes"
for c in "${cases[@]}"; do
  wall_ms[$c]=$(tr ' ' '\n' <<<"${walls[$c]}" | grep . | median | awk '{ printf "%.1f", $1 / 1e6 }')
  cpu_ms[$c]=$(tr ' ' '\n' <<<"${cpus[$c]}" | grep . | median | awk '{ printf "%.1f", $1 / 1e6 }')
  printf '%-34s %8.0f %8.0f %5.1f MiB %13d\n' "${title[$c]}" "${wall_ms[$c]}" "${cpu_ms[$c]}" \
    "$(awk -v k="${rss[$c]}" 'BEGIN { print k / 1024 }')" "${bytes[$c]}"
done
echo
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
echo "--into: $(ratio "${wall_ms[into]}" "${wall_ms[separate]}") x the wall time one by one," \
  "$(ratio "${cpu_ms[into]}" "${cpu_ms[separate]}") x the CPU time (at most 1.05)"
echo "site cut without the index: $(ratio "${wall_ms[cut]}" "${wall_ms[whole]}") x the wall time" \
  "of the whole, $(ratio "${cpu_ms[cut]}" "${cpu_ms[whole]}") x its CPU time (at most 0.2)"
echo "site cut with the .qix: ${wall_ms[qix]} ms (at most 500)"
echo "ogr2ogr -clipdst: $(ratio "${wall_ms[ogr2ogr]}" "${wall_ms[cut]}") x the cut without the" \
  "index, $(ratio "${wall_ms[ogr2ogr]}" "${wall_ms[qix]}") x with the .qix (at least 20)"
/usr/bin/python3 "$root/bench/cut_length.py" "$tmpfs/cut.dxf" "$tmpfs/ogr2ogr.dxf" |
  awk '{ n[NR] = $2; l[NR] = $3 }
       END { printf "lines inside: %d here, %d by ogr2ogr; total length %.6f against %.6f, " \
                    "relative difference %.2g (at most 1e-9)\n",
                    n[1], n[2], l[1], l[2], (l[1] > l[2] ? l[1] - l[2] : l[2] - l[1]) / l[2] }'
