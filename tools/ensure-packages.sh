#!/usr/bin/env bash
# Makes sure the Debian packages the build needs (or the ones named on the
# command line) are installed: installs them with apt-get when run as root,
# otherwise says exactly what to install.
set -euo pipefail

needed=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev tmux valgrind strace groff-base dpkg-dev file)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
needed+=(clang libclang-rt-dev)
# The checks .ci/run makes: clang-tidy, clang-format, shellcheck.
needed+=(clang-tidy-14 clang-format-14 shellcheck)
if [ $# -gt 0 ]; then needed=("$@"); fi
missing=()
for pkg in "${needed[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "Installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
