#!/usr/bin/env bash
# Checks what a user installs: the man page passes the roff lint; `cmake
# --install` puts the binary, the man page, the manual TOVECFG.DOC made from it
# and the shell completions under a prefix; the Debian package holds them, the
# compressed changelog and the copyright file, with dependencies computed from
# the binary, and lintian finds no error, warning or hardening flaw in it. The
# package is only unpacked, never installed.
#
# The package comes from a release build of its own in BUILD_DIR, configured
# with the tests' generator and always with g++, the compiler Debian builds its
# packages with (clang 14 gets no fortified functions from glibc's headers);
# only what is installed is brought up to date (the tests and benchmarks are
# not built there).
#
#   tests/packaging.sh BUILD_DIR SOURCE_DIR GENERATOR
set -u

usage="usage: $0 BUILD_DIR SOURCE_DIR GENERATOR"
build=${1:?$usage}
source_dir=$(realpath "${2:?$usage}")
man_page=$source_dir/tovecfg.1
generator=${3:?$usage}
configure() {
  cmake -S "$source_dir" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
}
# A build configured by another generator or compiler is configured afresh.
if ! { configure || { rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles" && configure; }; } ||
  ! cmake --build "$build" -j 4 --target tovecfg man_page manual changelog completions >/dev/null; then
  echo "FAIL the release build"
  exit 1
fi
build=$(realpath "$build")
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
completions=(share/bash-completion/completions/tovecfg share/zsh/vendor-completions/_tovecfg
  share/fish/vendor_completions.d/tovecfg.fish)
answers_version() { [[ $(env -i "$1" --version </dev/null 2>&1) == "TOVECFG 1.0" ]]; }
# The manual is the man page of the source tree as plain text: the same
# rendering, with neither overstrikes nor escape sequences.
"$source_dir/tools/render-manual.sh" "$man_page" "$work/TOVECFG.DOC"
is_the_manual() {
  local text
  text=$(gzip -dc "$1") || return 1
  [[ $text == "$(cat "$work/TOVECFG.DOC")" && $text == *DIAGNOSTICS* && $text != *[$'\b\e']* ]]
}

# Every error, warning and informational tag fails (the hardening and the
# unneeded sections are informational, as are the spelling tags the overrides
# file answers for the program's own texts, and an override that no longer
# matches); pedantic and experimental ones are shown, not counted.
lint_package() {
  if ! command -v lintian >/dev/null; then
    echo "skip lintian: it is not installed"
    return
  fi
  local tags bad
  tags=$(lintian -EvIL +pedantic "$1" 2>/dev/null | grep -E '^[EWIPX]: ')
  bad=$(grep -E '^[EWI]: ' <<<"$tags")
  [ -n "$tags" ] && echo "     | ${tags//$'\n'/$'\n     | '}"
  check "lintian finds no error, warning or informational tag" [ -z "$bad" ]
}

lint=$(groff -man -ww -z "$man_page" 2>&1)
check "groff finds nothing in the man page" [ -z "$lint" ]
if command -v mandoc >/dev/null; then
  lint=$(mandoc -Tlint -Wwarning "$man_page" 2>&1)
  check "mandoc finds nothing in the man page" [ -z "$lint" ]
fi

# The man page keeps up with the program: every option --help lists is in
# its SYNOPSIS, and its EXIT STATUS gives every case of each status.
man_text=$(groff -man -Tascii -P-cbu "$man_page" 2>/dev/null)
section() { sed -n "/^$1/,/^[A-Z][A-Z ]*\$/p" <<<"$man_text" | sed '1d;$d'; }
synopsis=$(section SYNOPSIS)
in_synopsis() { grep -qE -- "(^|[][ |])$1([] |=]|\$)" <<<"$synopsis"; }
help_text=$("$build/tovecfg" --help)
options=$(grep -oE -- '^  -[-a-z]*(, -[a-z]+)?' <<<"$help_text" | tr -d ' ' | tr ',' '\n' | sort -u)
check "--help lists options" [ -n "$options" ]
for option in $options; do
  check "the man page's SYNOPSIS has $option" in_synopsis "$option"
done
exit_status=$(section "EXIT STATUS" | tr -s ' \n' '  ')
for case in "0 done" "1 a file missing or unreadable" "failed write of standard output" "no terminal" \
  "2 bad usage"; do
  check "the man page's EXIT STATUS has '$case'" grep -qF -- "$case" <<<"$exit_status"
done

# One list of environment variables: the names of --help's "Environment:"
# paragraph are the tags of the man page's ENVIRONMENT section, both ways.
help_environment=$(sed -n '/^Environment:/,/^$/p' <<<"$help_text" | sed 's/^Environment://' |
  grep -owE '[A-Z][A-Z0-9_]*' | sort -u)
man_environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$man_page" | sed -n '/^\.TP/{n;p}' |
  sed 's/^\.[A-Z]* //' | grep -owE '[A-Z][A-Z0-9_]*' | sort -u)
check "--help names environment variables" [ -n "$help_environment" ]
only_help=$(comm -23 <(echo "$help_environment") <(echo "$man_environment") | tr '\n' ' ')
only_man=$(comm -13 <(echo "$help_environment") <(echo "$man_environment") | tr '\n' ' ')
check "the man page's ENVIRONMENT has every variable --help names${only_help:+ (missing: $only_help)}" \
  [ -z "$only_help" ]
check "--help names every variable of the man page's ENVIRONMENT${only_man:+ (missing: $only_man)}" \
  [ -z "$only_man" ]

cmake --install "$build" --prefix "$work/prefix" >/dev/null
check "installed: the binary" [ -x "$work/prefix/bin/tovecfg" ]
check "installed: the man page" gzip -t "$work/prefix/share/man/man1/tovecfg.1.gz"
check "installed: the manual, made from the man page" is_the_manual "$work/prefix/share/doc/tovecfg/TOVECFG.DOC.gz"
check "the installed binary answers --version" answers_version "$work/prefix/bin/tovecfg"
for completion in "${completions[@]}"; do
  check "installed: $completion" [ -s "$work/prefix/$completion" ]
done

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
    check "packed: the compressed changelog" gzip -t "$work/unpacked/usr/share/doc/tovecfg/changelog.gz"
    check "packed: the compressed manual, made from the man page" \
      is_the_manual "$work/unpacked/usr/share/doc/tovecfg/TOVECFG.DOC.gz"
    for completion in "${completions[@]}"; do
      check "packed: $completion" [ -s "$work/unpacked/usr/$completion" ]
    done
    depends=$(dpkg-deb --field "$deb" Depends)
    # The terminal device uses only ncurses' terminfo library (libtinfo).
    check "the computed dependencies name the terminfo library ($depends)" grep -q "libtinfo" <<<"$depends"
    lint_package "$deb"
  fi
fi

echo "$failures failure(s)"
exit $((failures > 0))
