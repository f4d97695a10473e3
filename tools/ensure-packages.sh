#!/usr/bin/env bash
# Makes sure the Debian packages the build needs (or the ones named on the
# command line) are installed: installs them with apt-get when run as root,
# otherwise says exactly what to install. The shells whose hooks the Dos
# tests try are installed as well when root; for other users their absence
# only skips those cases.
set -euo pipefail

needed=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev groff-base python3)
# The end-to-end, man page and package tests, and the Unicode data the quoted
# form's table is checked against.
needed+=(tmux valgrind strace dpkg-dev file unicode-data)
# The locale definitions the command-line test makes an ISO-8859-1 locale from.
needed+=(locales)
# The terminal emulator the screen tests replay the output into.
needed+=(libvterm-dev)
# The fuzz targets: clang and its libFuzzer and sanitizer runtimes.
needed+=(clang libclang-rt-dev)
# The checks .ci/run makes: clang-tidy, clang-format, shellcheck.
needed+=(clang-tidy-14 clang-format-14 shellcheck)
# The package checker the packaging test runs, and the completion library
# the bash completion is tested under.
needed+=(lintian bash-completion)
optional=(zsh fish)
if [ $# -gt 0 ]; then needed=("$@") optional=(); fi
installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for pkg in "${needed[@]}"; do
  installed "$pkg" || missing+=("$pkg")
done
for pkg in "${optional[@]}"; do
  installed "$pkg" && continue
  if [ "$(id -u)" -eq 0 ]; then
    missing+=("$pkg")
  else
    echo "Not installed: $pkg (its test cases are skipped; sudo apt-get install $pkg runs them)" >&2
  fi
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
