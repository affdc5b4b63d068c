# shellcheck shell=bash
# Functions that the benchmark scripts share; sourced, with $data set to a
# folder of the benchmark's own for the timing's files.

# Generates the inputs into FOLDER with the generator of BUILD, once: again
# only when the generator's source changes. ARGS go to the generator before
# the folder (--prefecture).
#   generate_once BUILD FOLDER [ARGS...]
generate_once() {
  local build=$1 folder=$2
  shift 2
  local stamp
  stamp=$(sha1sum "$(dirname "${BASH_SOURCE[0]}")/GenerateShapefiles.cpp" | cut -d' ' -f1)
  if [ "$(cat "$folder/generated" 2>/dev/null)" != "$stamp" ]; then
    echo "Generating the inputs into $folder ..." >&2
    rm -rf "$folder"
    mkdir -p "$folder"
    "$build/bin/dravik-bench-generate" "$@" "$folder"
    echo "$stamp" >"$folder/generated"
  fi
}

# Runs a command that writes OUT after a sync; prints its wall time in
# nanoseconds, its CPU time (user + system) in nanoseconds and its peak
# resident set in KiB. OUT is removed first unless KEEP_TARGET=1, which
# times replacing a drawing that is already there.
# shellcheck disable=SC2154 # $data is the sourcing script's
timed() {
  local target=$1
  shift
  [ "${KEEP_TARGET:-0}" = 1 ] || rm -f "$target"
  sync
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f '%U %S %M' -o "$data/time.txt" "$@" >/dev/null 2>"$data/stderr.txt" || {
    cat "$data/stderr.txt" >&2
    return 1
  }
  end=$(date +%s%N)
  awk -v wall="$((end - start))" '{ printf "%.0f %.0f %d\n", wall, ($1 + $2) * 1e9, $3 }' \
    "$data/time.txt"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
