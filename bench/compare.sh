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

peers=()
for pkg in dialog whiptail; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || peers+=("$pkg")
done
if [ ${#peers[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${peers[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${peers[@]}" >/dev/null
  else
    echo "Not installed: ${peers[*]}; install them with: sudo apt-get install ${peers[*]}" >&2
  fi
fi

build="$here/build/release"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tovecfg bench_compare >/dev/null
"$build/bench/bench_compare" "$build/tovecfg" "${1:-5}" "${2:-10}"
