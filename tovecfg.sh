#!/usr/bin/env bash
# Builds TOVECFG and starts it in this terminal: ./tovecfg.sh [directory|NEW]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/tools/ensure-packages.sh"
cmake -S "$here" -B "$here/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$here/build/release" --target tovecfg >/dev/null
exec "$here/build/release/tovecfg" "$@"
