#!/usr/bin/env bash
# End-to-end check of the settings forms with the real program in tmux: one
# change in each of the four forms (maximum lines, editor options, spell
# checker, external programs), saved through the quit menu, then the bytes
# of both files checked at their offsets.
#
#   tests/e2e/settings_forms.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init forms

# A counted string of a file: its length byte at the offset, then the
# characters; printed as the characters between brackets.
counted() {
  local file=$1 offset=$2 length
  length=$(od -An -tu1 -j "$offset" -N1 "$file" | tr -d ' ')
  printf '[%s]' "$(dd if="$file" bs=1 skip=$((offset + 1)) count="$length" 2>/dev/null)"
}
check_bytes() {
  local what=$1 got=$2 want=$3
  if [[ $got == "$want" ]]; then pass "$what"; else fail "$what: '$got', want '$want'"; fi
}

start_program "$binary" tmux-256color C.UTF-8 80 25 "$work"

expect "start-up message" "Important Message"
key Enter
expect "main screen" "Display program information and Copyright"

key o m
expect "the maximum-lines form" "Enter then number of lines you"
type_text 16000
key Enter
expect "back on the bar, on EdOptions" " Set Max lines allowed, and other Editor options"

key o p
expect "the editor options form" "Editor Startup Options"
key Space Enter Enter Enter Enter Enter Enter # word wrap on, and through the six fields
expect "back on the bar, on EdOptions" " Set Max lines allowed, and other Editor options"

key e o
expect "the spell-checker form" "Checker to be used."
type_text ispell
key Enter
expect "back on the bar, on External" " Set any External programs allowed for TOVE and ZUB"

key e u
expect "the external programs form" "External Programs"
type_text vi.exe
key C-w
expect "back on the bar, on External" " Set any External programs allowed for TOVE and ZUB"

key q
expect "the quit menu, Save checked" "│ Save  √    │"
key Enter
check "Save ends the program" wait_until ended

tove=$work/TOVE.CFG
zub=$work/ZUB.CFG
check_bytes "TOVE.CFG size" "$(stat -c %s "$tove")" 215
check_bytes "ZUB.CFG size" "$(stat -c %s "$zub")" 386
check_bytes "maximum lines 16000, little-endian" "$(od -An -tu1 -j 133 -N 2 "$tove" | xargs)" "128 62"
check_bytes "spell checker in capitals, padded" "$(counted "$tove" 92)" "[ISPELL$(printf '%34s' '')]"
check_bytes "word wrap on" "$(counted "$tove" 191)" "[Yes]"
check_bytes "the editor command rebuilt" "$(counted "$tove" 135)" "[ WRAP ]"
check_bytes "program 1, padded" "$(counted "$zub" 92)" "[vi.exe$(printf '%34s' '')]"
check_bytes "program 2 untouched" "$(counted "$zub" 174)" "[]"

e2e_finish
