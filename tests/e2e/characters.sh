#!/usr/bin/env bash
# End-to-end check that no character changes silently: in the C locale a
# typed ü, ñ or à rings the bell and nothing is stored for it; under a named
# UTF-8 locale that is not installed, --set stores é's code page 437 byte and
# the form shows é; under the C locale and under one that is missing and says
# no UTF-8, the program says why text is limited to ASCII, before its screen
# and after it.
#
#   tests/e2e/characters.sh BINARY
set -u
source "$(dirname "$0")/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init characters
# Surely not installed anywhere.
missing=xx_XX.UTF-8

# The program's output as it reaches the pane, to count its bells.
bells() { tr -cd '\a' < "$work/output" | wc -c; }
bells_are() { [[ $(bells) -eq $1 ]]; }
program1_is() { [[ $(cells 10 23 40) == "$(printf '%-40s' "$1")" ]]; }

# --- LANG=C: typed characters beyond ASCII are refused ------------------
start_program "$binary" xterm-256color C 80 25
expect "start-up message" "Important Message"
send_bytes $'\r'
expect "main screen" "Display program information and Copyright"
send_bytes eu
expect "the external programs form" "External Programs"
: > "$work/output"
tm pipe-pane -t e2e -o "cat >> $work/output"
rung=0
for character in ü ñ à; do
  send_bytes "$character"
  rung=$((rung + 1))
  if wait_until bells_are "$rung"; then pass "C: a typed $character rings the bell"; else fail "C: $character rang $(bells) bell(s) in all, want $rung"; fi
done
send_bytes X
if wait_until program1_is X; then pass "C: nothing was stored for them"; else fail "C: program 1 shows '$(cells 10 23 40)', want 'X'"; fi
tm pipe-pane -t e2e
send_bytes $'\x17' # Ctrl-W accepts the form
expect "back on the bar" " Set any External programs allowed for TOVE and ZUB"
send_bytes q
expect "the quit menu" "Force Save"
send_bytes $'\r'
wait_until ended
check "C: program 1 holds X alone" [ "$(od -An -tx1 -j92 -N3 "$work/files/ZUB.CFG" | xargs)" = "28 58 20" ]
notice="TOVECFG: the locale \"C\" is ASCII only: characters beyond ASCII"
said_twice() { [[ $(screen | grep -cF -- "$notice") -eq 2 ]]; }
check "C: the notice before the screen and after it" wait_until said_twice

# --- A missing UTF-8 locale reads as C.UTF-8 -----------------------------
rm -rf "$work/files"
mkdir -p "$work/files"
(cd "$work/files" && env -i PATH=/usr/bin:/bin LANG=$missing "$binary" --set Program3=é > "$work/set.out" 2>&1)
check "$missing: --set Program3=é succeeds" [ $? -eq 0 ]
check "$missing: --set said nothing" [ ! -s "$work/set.out" ]
check "$missing: Program3 holds é's code page 437 byte" \
  [ "$(od -An -tx1 -j256 -N3 "$work/files/ZUB.CFG" | xargs)" = "28 82 20" ]
start_program "$binary" xterm-256color "$missing" 80 25
expect "$missing: start-up message" "Important Message"
send_bytes $'\r'
expect "$missing: main screen" "Display program information and Copyright"
send_bytes eu
expect "$missing: the external programs form" "External Programs"
expect_glyphs "$missing: the form shows é" 18 23 "é   "
send_bytes $'\e'
expect "$missing: back on the bar" " Set any External programs allowed for TOVE and ZUB"
send_bytes qn
wait_until ended
check "$missing: the program ends with code 0" [ "$(cat "$work/status")" = 0 ]

# --- A missing locale that is not UTF-8: ASCII only, and the program says so
latin1=xx_XX.ISO-8859-1
notice="TOVECFG: the locale \"$latin1\" is not installed: characters beyond ASCII"
start_program "$binary" xterm-256color "$latin1" 80 25
expect "$latin1: start-up message" "Important Message"
send_bytes $'\r'
expect "$latin1: main screen" "Display program information and Copyright"
send_bytes qn
wait_until ended
check "$latin1: the notice before the screen and after it" wait_until said_twice

e2e_finish
