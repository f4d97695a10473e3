#!/usr/bin/env bash
# Several writers on the same two files, with the real program in tmux:
#  - two programs open on one directory and a --set between them: A sets
#    the maximum lines and Saves, B switches word wrap on and Force Saves;
#    every change is in the files, and both quit menus look as they always
#    did;
#  - a --set typed in the Dos shell of a program that then Saves;
#  - the directory's lock held from outside (flock, as another writer would
#    hold it): Save and --set wait for it and then merge; held past five
#    seconds, --set ends with exit status 1 and Save asks (Cancel goes back
#    to the main menu), and nothing is written.
#
#   tests/e2e/shared_files.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init shared
files=$root/files
mkdir -p "$files"
# Each program is a lane, with a tmux server and a scratch directory of its
# own; both work on $files.

cfg() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$files" "$@"; }
expect_value() { expect_setting "$1" "$files" "$2" "$3"; } # expect_value WHAT NAME VALUE
fresh_files() {
  rm -f "$files/TOVE.CFG" "$files/ZUB.CFG"
  cfg --set WordWrap=No Program1=FIRST.EXE > /dev/null
}

# Starts the current program on $files and waits for its main screen.
open_program() {
  start_program "$binary" xterm-256color C.UTF-8 80 25 "$files"
  expect "$1: start-up message" "Important Message"
  send_bytes $'\r'
  expect "$1: main screen" "Display program information and Copyright"
}
word_wrap_on() {
  send_bytes o
  send_bytes p
  wait_for "Editor Startup Options"
  send_bytes ' '
  local _
  for _ in 1 2 3 4 5 6; do send_bytes $'\r'; done
  wait_gone "Editor Startup Options"
}
# The quit menu as it has always looked after a change: Save checked.
quit_menu() {
  send_bytes q
  expect "$1: quit menu, Force Save" "│ Force Save │"
  expect "$1: quit menu, Save checked" "│ Save  √    │"
  expect "$1: quit menu, No Save" "│ No Save    │"
}
# The directory's lock taken by another (taking it for a moment when free).
lock_held() { ! flock -n "$files" true; }
ended_with() { # ended_with WHAT STATUS
  if wait_until ended && [[ $(cat "$work/status") == "$2" ]]; then pass "$1"; else fail "$1: not ended with $2"; fi
}

# --- two programs and a --set between them
fresh_files
enter_lane a
open_program A
enter_lane b
open_program B
cfg --set Program2=FROMSET.EXE
enter_lane a
max_lines 200
quit_menu A
send_bytes s
ended_with "A saved and ended" 0
enter_lane b
word_wrap_on
quit_menu B
send_bytes f
ended_with "B force-saved and ended" 0
expect_value "A's maximum lines kept" MaxLines 200
expect_value "B's word wrap kept" WordWrap Yes
expect_value "the editor command built from B's options" EditorCommand " WRAP "
expect_value "the --set between them kept" Program2 FROMSET.EXE
expect_value "the older setting kept" Program1 FIRST.EXE
expect_value "Force Save dropped (New)" MenuItem1 NONE
if grep -q "(New)" "$files/TOVE.CFG" "$files/ZUB.CFG"; then fail "a file still says (New)"; else pass "no (New) left"; fi

# --- a --set in the Dos shell of the program that then Saves
fresh_files
enter_lane a
E2E_TOOL="SHELL=/bin/sh" open_program "Dos shell"
send_bytes d
expect "the Dos shell" '[TOVECFG] Type "EXIT" to Return!'
send_bytes "$(printf '%q' "$binary") --set SpellChecker=shellspell"$'\r'
send_bytes $'exit\r'
expect_row "back on the main menu" 25 " Shell to the DOS command prompt"
max_lines 300
quit_menu "after the shell"
send_bytes s
ended_with "saved after the shell" 0
expect_value "the shell's --set kept" SpellChecker SHELLSPELL
expect_value "the program's change saved" MaxLines 300

# --- the lock held from outside
fresh_files
enter_lane a
open_program "lock held"
max_lines 400
flock "$files" sleep 2 &
holder=$!
wait_until lock_held
cfg --set Program3=WAITED.EXE &
setter=$!
quit_menu "lock held"
send_bytes s
wait "$holder"
if wait "$setter"; then pass "--set waited for the lock"; else fail "--set gave up under a two-second lock"; fi
ended_with "Save waited for the lock and ended" 0
expect_value "Save's change written" MaxLines 400
expect_value "the waiting --set's change written" Program3 WAITED.EXE

fresh_files
before_tove=$(od -An -tx1 "$files/TOVE.CFG")
before_zub=$(od -An -tx1 "$files/ZUB.CFG")
enter_lane a
open_program "lock kept"
max_lines 500
# (-o: the lock is flock's own, so it goes with flock when it is killed.)
flock -o "$files" sleep 30 &
holder=$!
wait_until lock_held
started=$SECONDS
err=$(cfg --set Program3=LOST.EXE 2>&1 >/dev/null)
status=$?
waited=$((SECONDS - started))
if ((status == 1 && waited >= 4 && waited <= 7)); then
  pass "--set gave up after five seconds with status 1"
else
  fail "--set: status $status after $waited s"
fi
check "--set said why" grep -qF "File lock violation" <<< "$err"
quit_menu "lock kept"
send_bytes s
expect "Save asks about the kept lock" "Another program is changing"
send_bytes c
expect_row "Cancel: back on the main menu" 25 " Display the config filenames currently being edited"
kill "$holder"
send_bytes q
send_bytes n
ended_with "the program ended" 0
check "TOVE.CFG untouched" [ "$(od -An -tx1 "$files/TOVE.CFG")" == "$before_tove" ]
check "ZUB.CFG untouched" [ "$(od -An -tx1 "$files/ZUB.CFG")" == "$before_zub" ]

e2e_finish
