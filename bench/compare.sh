#!/usr/bin/env bash
# Measures TOVECFG side by side with dialog and whiptail (eight-item menus,
# 80x25 pseudo-terminal, xterm-256color, C.UTF-8), taking the programs in
# turn and printing the median of several runs as a table:
#
#   bench/compare.sh [RUNS] [IDLE_SECONDS]    (defaults: 5 runs, 10 s)
#
# Builds the release program first. Installs dialog and whiptail with apt-get
# when run as root; otherwise says how, and leaves out what is missing.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/ensure-packages.sh"

"$here/tools/ensure-packages.sh" dialog whiptail || echo "Going on without them." >&2

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tovecfg bench_compare >/dev/null
"$build/bench/bench_compare" "$build/tovecfg" "${1:-5}" "${2:-10}"
