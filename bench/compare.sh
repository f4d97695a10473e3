#!/usr/bin/env bash
# Measures TOVECFG side by side with dialog and whiptail (menus, a text
# field, a form; 80x25 and 200x60 pseudo-terminals, xterm-256color, C.UTF-8),
# taking the programs in turn and printing the median of several runs as a
# table (bench/README.md says what each figure is):
#
#   bench/compare.sh [RUNS] [IDLE_SECONDS]    (defaults: 5 runs, 10 s)
#
# BENCH_ALSO="NAME=PROGRAM ..." adds other builds of TOVECFG to the same
# interleaved run (a build from before a change, say).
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
