#!/usr/bin/env bash
# Fails when the includes inside one folder go round in a circle:
#   tools/check-includes.sh [folder ...]   (default: every source folder)
# A module is a header and its .cpp; module a depends on module b when one of
# a's files includes b's header from the same folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 0 ]; then
  folders=("$@")
else
  mapfile -t folders < <(find . \( -path ./build -o -path './.*' \) -prune -o \
    \( -name '*.h' -o -name '*.cpp' \) -printf '%h\n' | sed 's|^\./||' | sort -u)
fi

# The module of a file name: its name without the folder and the ending.
module() {
  local name=${1##*/}
  printf '%s\n' "${name%.*}"
}

# "a b" for each dependency of module a on module b in the folder.
edges() {
  local folder=$1 file from included
  for file in "$folder"/*.h "$folder"/*.cpp; do
    [ -e "$file" ] || continue
    from=$(module "$file")
    printf '%s %s\n' "$from" "$from"
    while read -r included; do
      printf '%s %s\n' "$from" "$(module "$included")"
    done < <(sed -n "s|^[[:space:]]*#[[:space:]]*include[[:space:]]*\"$folder/\([^/\"]*\)\".*|\1|p" "$file")
  done
}

failed=0
for folder in "${folders[@]}"; do
  folder=${folder%/}
  [ -d "$folder" ] || { echo "check-includes: no folder $folder" >&2; exit 2; }
  # tsort names the modules of each circle it has to break.
  if ! circle=$(edges "$folder" | tsort 2>&1 >/dev/null); then
    [ "$failed" -eq 1 ] || echo "Include circles (module -> module it includes):"
    # One line per circle: "  a -> b -> c".
    awk -v folder="$folder" '
      / input contains a loop:$/ { if (line != "") print line; line = "  " folder ": "; first = 1; next }
      { sub(/^tsort: /, ""); line = line (first ? "" : " -> ") $0; first = 0 }
      END { if (line != "") print line }' <<<"$circle"
    failed=1
  fi
done
exit "$failed"
