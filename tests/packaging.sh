#!/usr/bin/env bash
# Checks what a user installs: the man page passes the roff lint; `cmake
# --install` puts the binary and the man page under a prefix; the Debian
# package holds the binary, the compressed man page and the copyright file,
# with dependencies computed from the binary. The package is only unpacked,
# never installed.
#
#   tests/packaging.sh BUILD_DIR MAN_PAGE
set -u

build=$(realpath "${1:?usage: $0 BUILD_DIR MAN_PAGE}")
man_page=$(realpath "${2:?usage: $0 BUILD_DIR MAN_PAGE}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
# The program answers with no terminal and no TERM.
answers_version() { [[ $(env -i "$1" --version </dev/null 2>&1) == "TOVECFG 1.0" ]]; }

lint=$(groff -man -ww -z "$man_page" 2>&1)
check "groff finds nothing in the man page" [ -z "$lint" ]
if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -Wwarning "$man_page" 2>&1)
  check "mandoc finds nothing in the man page" [ -z "$lint" ]
fi

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check "installed: the binary" [ -x "$work/prefix/bin/tovecfg" ]
check "installed: the man page" gzip -t "$work/prefix/share/man/man1/tovecfg.1.gz"
check "the installed binary answers --version" answers_version "$work/prefix/bin/tovecfg"

if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "skip the package: dpkg-dev is not installed"
else
  (cd "$build" && cpack -B "$work/package" >/dev/null)
  deb=$(find "$work/package" -maxdepth 1 -name "tovecfg_1.0_$(dpkg --print-architecture).deb")
  check "the package is named tovecfg_VERSION_ARCH.deb" [ -n "$deb" ]
  if [ -n "$deb" ]; then
    dpkg-deb -x "$deb" "$work/unpacked"
    check "packed: the binary" [ -x "$work/unpacked/usr/bin/tovecfg" ]
    check "packed: the compressed man page" gzip -t "$work/unpacked/usr/share/man/man1/tovecfg.1.gz"
    check "packed: the copyright file" [ -s "$work/unpacked/usr/share/doc/tovecfg/copyright" ]
    check "the packed binary answers --version" answers_version "$work/unpacked/usr/bin/tovecfg"
    depends=$(dpkg-deb --field "$deb" Depends)
    # The terminal device uses only ncurses' terminfo library (libtinfo).
    check "the computed dependencies name the terminfo library ($depends)" grep -q "libtinfo" <<<"$depends"
  fi
fi

echo "$failures failure(s)"
exit $((failures > 0))
