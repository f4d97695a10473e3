#!/usr/bin/env bash
# A lock another program keeps past the five-second wait costs no session,
# with the real program in tmux and the directory's lock held from outside
# (flock, as another writer would hold it):
#  - at Save, a lock held for twelve seconds: the waiting notice, then the
#    dialog naming the file; Retry while it is still held asks again; Retry
#    once it is free writes and ends the program; nothing is written while
#    the lock is held;
#  - Cancel and Esc at Save and Force Save: back on the main menu with the
#    change kept, nothing written; a later Save writes it;
#  - at start-up (a file to be created, or read) and for NEW: Cancel ends
#    the program with status 0 and nothing written; Retry once the lock is
#    free goes on;
#  - --set and --load keep their status 1 and their message.
#
#   tests/e2e/lock_busy.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init busy
# Each lane's files are in "$work/files;x": with a ';' in the directory's
# name, the dialog shows the path as it is.

busy="Another program is changing"
waiting="Waiting: another program is changing the configuration"
cfg() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$files" "$@"; }
expect_value() { expect_setting "$1" "$files" "$2" "$3"; } # expect_value WHAT NAME VALUE
fresh_files() {
  rm -f "$files/TOVE.CFG" "$files/ZUB.CFG"
  cfg --set WordWrap=No Program1=FIRST.EXE > /dev/null
}
lock_held() { ! flock -n "$files" true; }
# Holds the directory's lock from outside for SECONDS; the holder's pid in
# $holder. (-o: the lock is flock's own, so it goes when the sleep is killed.)
hold_lock() {
  flock -o "$files" sleep "$1" &
  holder=$!
  wait_until lock_held
}
let_go() {
  kill "$holder" 2>/dev/null
  wait "$holder" 2>/dev/null
  wait_until eval '! lock_held'
}
ended_with() { # ended_with WHAT STATUS
  if wait_until ended && [[ $(cat "$work/status") == "$2" ]]; then pass "$1"; else fail "$1: not ended with $2"; fi
}
open_program() { # open_program WHAT [ARGS...]
  local what=$1
  shift
  start_program "$binary" xterm-256color C.UTF-8 80 25 "$files" "$@"
  expect "$what: start-up message" "Important Message"
  send_bytes $'\r'
}
unchanged() { [[ $(fingerprint "$files") == "$before" ]]; }
# The dialog: what is locked (the directory, or a file in it) named whole
# on one line after the frame line.
dialog_names() { screen | grep -qF "║ $1"; }

# Save under a lock held for twelve seconds.
save_lane() {
  fresh_files
  before=$(fingerprint "$files")
  open_program "Save"
  expect "main screen" "Display program information and Copyright"
  max_lines 400
  send_bytes q
  expect "quit menu" "│ Save  √    │"
  hold_lock 12
  started=$SECONDS
  send_bytes s
  expect "the waiting notice" "$waiting"
  expect "the dialog" "$busy"
  check "the dialog names what is locked, as it is" dialog_names "$files"
  check "the dialog has Retry and Cancel" eval 'on_screen " Retry " && on_screen " Cancel "'
  check "the notice is gone under the dialog" off_screen "$waiting"
  waited=$((SECONDS - started))
  if ((waited >= 4 && waited <= 10)); then pass "asked after the wait"; else fail "asked after $waited s"; fi
  check "nothing written while the lock is held" unchanged
  send_bytes r
  expect "Retry while held: waiting again" "$waiting"
  expect "Retry while held: asked again" "$busy"
  check "still nothing written" unchanged
  wait "$holder"
  send_bytes $'\r'
  ended_with "Retry once free: written and ended" 0
  expect_value "the change written" MaxLines 400
  expect_value "the other file's settings kept" Program1 FIRST.EXE
}

# Cancel and Esc at Save and Force Save: cancel.ITEM.ANSWER.
cancel_lane() {
  local item answer what
  item=$(cut -d. -f2 <<< "$1")
  answer=$(cut -d. -f3 <<< "$1")
  what="$item then $answer"
  fresh_files
  before=$(fingerprint "$files")
  open_program "$what"
  expect "$what: main screen" "Display program information and Copyright"
  max_lines 500
  send_bytes q
  wait_for "│ Force Save │"
  hold_lock 30
  send_bytes "$item"
  expect "$what: the dialog" "$busy"
  key "$answer"
  expect_row "$what: back on the main menu, on List" 25 " Display the config filenames currently being edited"
  check "$what: nothing written" unchanged
  check "$what: the program runs on" eval '! ended'
  let_go
  send_bytes q
  expect "$what: the change still counts" "│ Save  √    │"
  send_bytes s
  ended_with "$what: a later Save ends" 0
  expect_value "$what: the kept change written" MaxLines 500
}

# At start-up (files to be made, or read) and for NEW: boot.HOW.ANSWER.
boot_lane() {
  local how answer what
  how=$(cut -d. -f2 <<< "$1")
  answer=$(cut -d. -f3 <<< "$1")
  what="$how, $answer"
  if [[ $how == start-up ]]; then rm -f "$files/TOVE.CFG" "$files/ZUB.CFG"; else fresh_files; fi
  before=$(fingerprint "$files")
  hold_lock 30
  if [[ $how == NEW ]]; then
    start_program "$binary" xterm-256color C.UTF-8 80 25 "$files" NEW
  else
    open_program "$what"
  fi
  expect "$what: the dialog" "$busy"
  check "$what: the dialog names what is locked" dialog_names "$files"
  check "$what: nothing written while held" unchanged
  if [[ $answer == Enter ]]; then
    let_go
    key Enter
    [[ $how == NEW ]] && expect "$what: start-up message" "Important Message" && send_bytes $'\r'
    expect "$what: Retry goes on to the main screen" "Display program information and Copyright"
    send_bytes q
    send_bytes n
    ended_with "$what: ended" 0
    if [[ $how == reading ]]; then
      check "$what: nothing written" unchanged
    else
      expect_value "$what: ZUB.CFG made with defaults" MenuItem1 NONE
      expect_value "$what: no setting of before kept" Program1 ""
      expect_value "$what: TOVE.CFG made with defaults" SpellChecker SS.EXE
    fi
  else
    key "$answer"
    ended_with "$what: the program ended" 0
    check "$what: nothing written" unchanged
    check "$what: no error report" off_screen "An ERROR has occured!"
    check "$what: the terminal's modes back" cmp -s "$work/stty.before" "$work/stty.after"
    let_go
  fi
}

# --set and --load keep their status and message.
set_lane() {
  local err status
  fresh_files
  hold_lock 30
  err=$(cfg --set Program3=LOST.EXE 2>&1 >/dev/null)
  status=$?
  check "--set under a kept lock: status 1" [ "$status" -eq 1 ]
  check "--set said why" grep -qF "File lock violation" <<< "$err"
  err=$(cfg --load - <<< "Program3=LOST.EXE" 2>&1 >/dev/null)
  status=$?
  check "--load under a kept lock: status 1" [ "$status" -eq 1 ]
  check "--load said why" grep -qF "File lock violation" <<< "$err"
  let_go
  expect_value "--set and --load wrote nothing" Program3 ""
}

# Each case is a lane: a tmux server and files of its own, side by side
# (the waits are the other writer's, not the machine's).
lane() {
  enter_lane "$1"
  files="$work/files;x"
  mkdir -p "$files"
  case $1 in
    save) save_lane ;;
    cancel.*) cancel_lane "$1" ;;
    boot.*) boot_lane "$1" ;;
    set) set_lane ;;
  esac
}
lanes=(save set)
for answer in c Escape; do
  for item in s f; do lanes+=("cancel.$item.$answer"); done
done
for answer in c Escape Enter; do
  for how in start-up reading NEW; do lanes+=("boot.$how.$answer"); done
done
run_lanes lane "${lanes[@]}"

e2e_finish
