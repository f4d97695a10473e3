#!/usr/bin/env bash
# End-to-end check of pasting with the real program in tmux: tmux brackets a
# paste only for a program that switched bracketed paste on, so a paste of
# a line break and "qn" shows whether it stays text. Into the last field of
# the external programs form, the maximum lines and a Yes/No field it leaves
# the form open and the program running; an unbracketed paste is typed
# keys, as before; a paste whose closing bracket never comes ends after its
# second; two pastes in one write both arrive. The settings saved at the end
# are checked from the command line.
#
#   tests/e2e/paste.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init paste

bar_help() { row_is 25 " $1"; }
program_runs() { ! ended && ! program_gone; }
# A paste through tmux: bracketed (-p) when the program asked for it.
paste_text() { # paste_text TEXT [-p]
  tm set-buffer -b e2e -- "$1"
  tm paste-buffer -b e2e -t e2e ${2:+"$2"}
}
saved_as() { expect_setting "$1 saved as '$2'" "$work/files" "$1" "$2"; }
line_and_qn=$'NEWITEM\nqn'

start_program "$binary" xterm-256color C.UTF-8 80 25
expect "start-up message" "Important Message"
send_bytes $'\r'
expect "main screen" "Display program information and Copyright"

# The last field of the external programs form (its function K clears it).
send_bytes e
send_bytes u
expect "the external programs form" "External Programs"
for _ in $(seq 8); do tm send-keys -t e2e Down; done
expect_row "on the last field" 25 " The Menu Item to display on the Tools menu, b[r]acketed letter = HotKey"
paste_text "$line_and_qn" -p
expect_glyphs "the last field holds the paste's text" 20 23 "NEWITEMqn      "
check "the form is still open" on_screen "External Programs"
check "the program runs on" program_runs
send_bytes $'\x17' # Ctrl-W accepts the form
expect "back on the bar" " Set any External programs allowed for TOVE and ZUB"

# The maximum lines: nothing of the text is a digit; then digits.
send_bytes o
send_bytes m
expect "the maximum-lines form" "Enter then number of lines you"
# (What the field takes nothing of shows nothing: the paste after it does.)
paste_text "$line_and_qn" -p
paste_text $'300\n' -p
expect_glyphs "the digits in place of the old number (clear on key)" 13 45 "300  "
check "the maximum-lines form is still open" on_screen "Enter then number of lines you"
check "the program runs on" program_runs
send_bytes $'\r'
expect "Enter takes what was pasted" " Set Max lines allowed, and other Editor options"

# A Yes/No field: the text is no choice; "yes" is.
send_bytes o
send_bytes p
expect "the editor options form" "Editor Startup Options"
paste_text "$line_and_qn" -p
paste_text ' yes ' -p
expect_glyphs "word wrap switched on by its word" 8 36 "Yes"
check "the options form is still open" on_screen "Editor Startup Options"
check "the program runs on" program_runs
for _ in $(seq 6); do send_bytes $'\r'; done
expect "the options accepted" " Set Max lines allowed, and other Editor options"

# Unbracketed, a paste is typed keys: its line break is Enter.
send_bytes e
send_bytes o
expect "the spell-checker form" "Checker to be used."
paste_text $'ispell\n'
if wait_until bar_help "Set any External programs allowed for TOVE and ZUB"; then
  pass "an unbracketed line break accepts the form"
else
  fail "an unbracketed line break accepts the form"
fi

# A paste whose closing bracket never comes: its text arrives after a
# second without input, and keys are keys again.
send_bytes e
send_bytes o
expect "the spell-checker form again" "Checker to be used."
send_bytes $'\e[200~xyz\r'
expect_glyphs "the unclosed paste ends after its second (clear on key)" 13 17 "XYZ   "
check "the form is still open" on_screen "Checker to be used."
send_bytes $'\r'
if wait_until bar_help "Set any External programs allowed for TOVE and ZUB"; then
  pass "keys are keys again"
else
  fail "keys are keys again"
fi

# Two pastes in one write: both reach the field, in order.
send_bytes e
send_bytes o
expect "the spell-checker form once more" "Checker to be used."
send_bytes $'\e[200~ab\e[201~\e[200~cd\e[201~'
expect_glyphs "both pastes of the write, in order" 13 17 "ABCD  "
send_bytes $'\r'
if wait_until bar_help "Set any External programs allowed for TOVE and ZUB"; then
  pass "the form takes both"
else
  fail "the form takes both"
fi

send_bytes q
expect "the quit menu, Save checked" "│ Save  √    │"
send_bytes $'\r'
if wait_until ended; then pass "Save ends the program"; else fail "Save ends the program"; fi
saved_as MenuItem3 NEWITEMqn
saved_as MaxLines 300
saved_as WordWrap Yes
saved_as SpellChecker ABCD

e2e_finish
