#!/usr/bin/env bash
# Every long option that dravik-convert --help lists is completed by the bash
# completion and described in the man page, in English and in Japanese.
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
  for page in dravik-convert.1.in ja/dravik-convert.1.in; do
    if ! grep -qF -- "${option//-/\\-}" "$dist/$page"; then
      echo "$option: not in $page" >&2
      status=1
    fi
  done
done
echo "$(wc -w <<<"$options") options checked"
exit $status
