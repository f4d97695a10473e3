#!/usr/bin/env bash
# Fails when a source file includes a header of a higher floor:
#   tools/check-layers.sh
# Every include is written from the repository root, so the include paths of
# the build cannot keep a floor from a higher floor's headers; this check does.
# The floors, low to high, each seeing itself and the floors below it:
#   platform, toolkit/core, toolkit/forms, toolkit/screen, config, launcher, app
# Besides them:
#   - config/config_records and config/setting_traits (the records' library)
#     are below the toolkit: they see only themselves and the header-only
#     counted string, which in turn includes nothing of ours;
#   - a test (*_test.cpp, *_test_support.*) sees its folder's floor, the
#     floors below and tests/support; production code never sees a test's
#     header;
#   - tests/support, bench, tests/e2e, tests/fuzz and tools see their own
#     folder, tests/support and everything below app; tools/screen_pictures
#     sees app as well, as it runs the whole program on the headless PC.
set -euo pipefail
cd "$(dirname "$0")/.."

readonly floors=(platform toolkit/core toolkit/forms toolkit/screen config launcher app)
readonly counted_string=toolkit/core/counted_string.h
readonly app_rank=6

# The rank of a floor folder, or nothing for a folder outside the floors.
rank_of() {
  local i
  for i in "${!floors[@]}"; do
    [ "${floors[$i]}" = "$1" ] && { echo "$i"; return; }
  done
}

is_test_file() {
  case "${1##*/}" in
    *_test.cpp | *_test_support.h | *_test_support.cpp) return 0 ;;
  esac
  [[ $1 == tests/support/* ]]
}

is_records() { [[ $1 == config/config_records.* || $1 == config/setting_traits.* ]]; }

# Why the file may not include the header, or nothing when it may.
refusal() {
  local file=$1 header=$2
  local from_dir=${file%/*} to_dir=${header%/*}
  local to_rank from_rank
  to_rank=$(rank_of "$to_dir")

  if [ "$file" = "$counted_string" ]; then
    echo "the counted string includes nothing of ours"
    return
  fi
  if is_records "$file"; then
    is_records "$header" || [ "$header" = "$counted_string" ] ||
      echo "the records' library sees only itself and $counted_string"
    return
  fi
  if [[ $header == tests/* ]] || is_test_file "$header"; then
    is_test_file "$file" || [ -z "$(rank_of "$from_dir")" ] ||
      echo "production code never includes a test's header"
    [[ $header == tests/support/* ]] && return
    [ "$to_dir" = "$from_dir" ] && return
    [ -n "$to_rank" ] || { echo "$to_dir is not a folder it may include"; return; }
  fi
  if [ -z "$to_rank" ]; then
    [ "$to_dir" = "$from_dir" ] || echo "$to_dir is on no floor below $from_dir"
    return
  fi
  from_rank=$(rank_of "$from_dir")
  case "$from_dir" in
    tests/support | bench | tests/e2e | tests/fuzz | tools) from_rank=$((app_rank - 1)) ;;
  esac
  [[ $file == tools/screen_pictures.* ]] && from_rank=$app_rank
  [ -n "$from_rank" ] || { echo "$from_dir is on no floor: add it to tools/check-layers.sh"; return; }
  [ "$to_rank" -le "$from_rank" ] || echo "$to_dir is a higher floor than $from_dir"
}

failed=0
while IFS= read -r file; do
  file=${file#./}
  while IFS=: read -r line header; do
    if [[ $header != */* ]]; then
      echo "$file:$line: #include \"$header\" is not written from the repository root"
      failed=1
      continue
    fi
    why=$(refusal "$file" "$header")
    if [ -n "$why" ]; then
      echo "$file:$line: #include \"$header\": $why"
      failed=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$file" | sed -nE \
    -e 's@^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*@\1:\2@p' \
    -e 's@^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*<((platform|toolkit|config|launcher|app|tests)/[^>]*)>.*@\1:\2@p')
done < <(find . \( -path ./build -o -path './build-*' -o -path './.*' \) -prune -o \
  \( -name '*.h' -o -name '*.cpp' -o -name '*.h.in' \) -print | sort)
exit "$failed"
