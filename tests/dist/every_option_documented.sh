#!/usr/bin/env bash
# Every long option that dravik-convert --help lists is completed by the bash
# completion and described in the man page.
#   every_option_documented.sh DRAVIK_CONVERT DIST_FOLDER
set -euo pipefail
convert=$1
dist=$2
options=$(LC_ALL=C "$convert" --help | grep -oE -- '(^|[ ,])--[a-z][a-z0-9-]*' | sed 's/^[ ,]*//' |
  sort -u)
[ -n "$options" ] || { echo "no options in the help" >&2; exit 1; }
status=0
for option in $options; do
  if ! grep -qF -- "$option" "$dist/dravik-convert.bash-completion"; then
    echo "$option: not in dravik-convert.bash-completion" >&2
    status=1
  fi
  if ! grep -qF -- "${option//-/\\-}" "$dist/dravik-convert.1.in"; then
    echo "$option: not in dravik-convert.1.in" >&2
    status=1
  fi
done
echo "$(wc -w <<<"$options") options checked"
exit $status
