#!/usr/bin/env bash
# End-to-end check of the main menu with the real program in tmux: every bar
# item reached by its hot key, by the arrow keys and Enter, and by a click,
# each showing its screen and coming back to the bar; a resize during a
# dialog and during a form, which go on working; the program at 80x24 (one
# row short: it says so and works) and at 200x60.
#
#   tests/e2e/main_menu.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init menu
term=xterm-256color
# Starts the program in a fresh directory and waits for the main menu (the
# screen while the files are read has the bar too, under a notice).
start_at_size() { # start_at_size COLUMNS ROWS
  rm -rf "$work/files"
  start_program "$binary" "$term" C.UTF-8 "$1" "$2"
  wait_for "Important Message" && send_bytes $'\r'
  if wait_until at_bar; then pass "$1x$2: the main menu"; else fail "$1x$2: no main menu"; fi
}
quit_without_saving() {
  wait_until at_bar
  send_bytes q
  wait_for "No Save" && send_bytes n
  wait_until ended
}

# item | hot key | bar column | help line | what it shows | how it is left
items=(
  "About|a|3|Display program information and Copyright|TOVECFG 1.0|key"
  "EdOptions|o|11|Set Max lines allowed, and other Editor options|Program Options|esc"
  "External|e|23|Set any External programs allowed for TOVE and ZUB|TOVE Settings|esc"
  "Colors|c|34|Set color options for TOVE and ZUB|TOVE Colors|esc"
  "Help|h|44|Display a brief Help screen|General Help|key"
  "Dos|d|52|Shell to the DOS command prompt|dos|exit"
  "List|l|58|Display the config filenames currently being edited|Files Being Edited|wait"
  "Quit|q|65|Exit program, Save or No Save option - ESC aborts Exit|Force Save|esc"
)
# Right arrow (the terminal's own sequence) until the help line names the item.
# (A second before each press for the help line to settle; two rounds of
# the bar at most.)
arrow_to() {
  local help=$1
  for _ in $(seq 17); do
    for _ in $(seq 20); do
      row_is 25 " $help" && return 0
      sleep 0.05
    done
    send_cap "$term" kcuf1
  done
  return 1
}

start_at_size 80 25
for item in "${items[@]}"; do
  IFS='|' read -r name letter column help shows leave <<< "$item"
  for way in "hot key" "arrows" "click"; do
    what="$name by $way"
    wait_until at_bar
    case $way in
      "hot key") send_bytes "$letter" ;;
      arrows) arrow_to "$help" || fail "$what: the bar never reached the item"; send_bytes $'\r' ;;
      click) click "$column" 2 ;;
    esac
    if [[ $shows == dos ]]; then
      # Keys typed while the program hands the terminal over are thrown away
      # with its input: type once the shell runs (the prompts of earlier
      # shells stay on the normal screen, so they tell nothing).
      if wait_until shell_runs && wait_for '[TOVECFG] Type "EXIT" to Return!'; then
        pass "$what: the shell"
      else
        fail "$what: no shell"
      fi
      send_bytes $'exit\r'
    else
      if wait_for "$shows"; then pass "$what"; else fail "$what: no '$shows'"; fi
      case $leave in
        key) send_bytes x ;;
        esc) send_bytes $'\e' ;;
        wait) ;;
      esac
    fi
    if wait_until at_bar; then pass "$what: back at the bar"; else fail "$what: not back at the bar"; fi
  done
done

# A dialog through a resize: squeezed below 80x25 it says so, given room
# again it is whole and still waits for its key.
send_bytes a
wait_for "TOVECFG 1.0"
tm resize-window -t e2e -x 60 -y 20
expect "dialog: a small terminal is announced" "Terminal 60x20"
tm resize-window -t e2e -x 100 -y 30
expect_glyphs "dialog: whole again after the resize" 9 16 "║                  TOVECFG 1.0                  ║"
expect_glyphs "dialog: its frame too" 12 16 "╙──"
send_bytes x
if wait_until at_bar; then pass "dialog: a key still ends it"; else fail "dialog: not back at the bar"; fi
tm resize-window -t e2e -x 80 -y 25

# A form through a resize: the maximum-lines field keeps working and its
# value is saved.
send_bytes o
wait_for "Program Options"
send_bytes m
expect "form: the maximum-lines form" "From 1 to 16000:"
tm resize-window -t e2e -x 70 -y 22
expect "form: a small terminal is announced" "Terminal 70x22"
tm resize-window -t e2e -x 80 -y 25
expect "form: whole again after the resize" "From 1 to 16000:"
expect "form: its help line too" "Each line = aprox 4 bytes of memory"
send_bytes $'16000\r'
if wait_gone "From 1 to 16000:"; then pass "form: Enter accepts"; else fail "form: still open"; fi
wait_until at_bar
send_bytes q
expect "form: the quit menu offers Save" "Save  √"
send_bytes s
if wait_until ended; then pass "form: Save ends the program"; else fail "form: Save did not end"; fi
maxlines=$(od -An -tu2 -j133 -N2 "$work/files/TOVE.CFG" 2>/dev/null | tr -d ' ')
check "form: TOVE.CFG holds 16000 maximum lines (got '$maxlines')" [ "$maxlines" = 16000 ]

# One row short: the program says so and still answers keys.
start_at_size 80 24
expect_row "80x24: the notice on the last row" 24 \
  "▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒ Terminal 80x24, screen needs 80x25"
send_cap "$term" kcuf1
send_bytes $'\r'
expect "80x24: the bar still works" "Program Options"
send_bytes $'\e'
quit_without_saving
if ended; then pass "80x24: the program ends"; else fail "80x24: the program did not end"; fi

# A big terminal: the PC screen in its corner, the rest blank, clicks on it
# work and clicks beyond it are ignored.
start_at_size 200 60
only_blank_below() { [[ -z $(screen | sed -n '26,60p' | tr -d ' \n') ]]; }
check "200x60: nothing below the PC screen" only_blank_below
check "200x60: nothing right of it" [ "$(cells 3 81 120 | tr -d ' ')" = "" ]
click 150 40
click 45 2
expect "200x60: a click on Help" "General Help"
send_bytes x
quit_without_saving
if ended; then pass "200x60: the program ends"; else fail "200x60: the program did not end"; fi

e2e_finish
