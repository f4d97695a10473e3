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
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init main

start_program "$binary" tmux-256color C.UTF-8 80 25 "$work"

expect "start-up message" "┌───────────── Important Message ─────────────┐"
key Enter
expect "files read, main screen with the help line of About" "Display program information and Copyright"
expect_row "title row" 1 " TOVE/ZUB Configuration .05  (Incomplete Version)"
expect_row "menu bar" 2 "$E2E_BAR"
expect_row "shaded background" 3 "$E2E_SHADE"
if [[ -f $work/TOVE.CFG && -f $work/ZUB.CFG ]]; then pass "both files created"; else fail "files missing"; fi

key Right
expect_row "Right moves to EdOptions" 25 " Set Max lines allowed, and other Editor options"
key Left Left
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
if wait_gone "No Save"; then pass "Esc closes the quit menu"; else fail "the quit menu stays after Esc"; fi
expect_row "Esc returns to the bar on List" 25 " Display the config filenames currently being edited"

before=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
key q
wait_for "No Save" && key n
check "No Save ends the program" wait_until ended
after=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
if [[ $before == "$after" ]]; then pass "No Save wrote nothing"; else fail "files changed by No Save"; fi

e2e_finish
