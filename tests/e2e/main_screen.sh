#!/usr/bin/env bash
# End-to-end check of the main screen with the real program in tmux: in an
# empty directory the start-up message, then both files created and read;
# the main screen readable with its box drawing; the bar answering keys and
# the mouse; the quit menu ending the program without writing.
#
#   tests/e2e/main_screen.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u

binary=$(realpath "${1:?usage: $0 BINARY}")
socket="tovecfg-main-$$"
source "$(dirname "$0")/tmux_session.sh"

# A left click at a 1-based cell, as an SGR mouse press and release.
click() {
  tm send-keys -t e2e -l $'\e[<0;'"$1;$2"'M'
  sleep 0.2
  tm send-keys -t e2e -l $'\e[<0;'"$1;$2"'m'
  sleep 0.3
}

start_program

expect "start-up message" "┌───────────── Important Message ─────────────┐"
key Enter
expect "files read, main screen with the help line of About" "Display program information and Copyright"
expect_row "title row" 1 " TOVE/ZUB Configuration .05  (Incomplete Version)"
expect_row "menu bar" 2 "  About   EdOptions   External   Colors    Help    Dos   List   Quit"
expect_row "shaded background" 3 "$(printf '▒%.0s' $(seq 80))"
if [[ -f $work/TOVE.CFG && -f $work/ZUB.CFG ]]; then pass "both files created"; else fail "files missing"; fi

key Right
expect_row "Right moves to EdOptions" 25 " Set Max lines allowed, and other Editor options"
key Left
key Left
expect_row "Left wraps round to Quit" 25 " Exit program, Save or No Save option - ESC aborts Exit"

click 45 2
expect "a click on Help shows the help screen" "┌──────────────── General Help ────────────────┐"
key x
expect_row "a key goes back to the bar, on Help" 25 " Display a brief Help screen"

key l
expect "List shows the files" "Files Being Edited"
expect "the file names" "$work/TOVE.CFG (New)"
if wait_gone "Files Being Edited"; then pass "the main screen again after the list"; else fail "the list stays"; fi
expect_row "back on List" 25 " Display the config filenames currently being edited"

key q
expect "the quit menu, No Save checked" "│ No Save √  │"
key Escape
sleep 0.5
expect_row "Esc returns to the bar on List" 25 " Display the config filenames currently being edited"

before=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
key q
key n
expect "No Save ends the program" "PROGRAM ENDED"
after=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
if [[ $before == "$after" ]]; then pass "No Save wrote nothing"; else fail "files changed by No Save"; fi

finish
