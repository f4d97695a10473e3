#!/usr/bin/env bash
# End-to-end check of where the terminal's cursor is, the real program in
# tmux: hidden, on the first character of the highlighted item after every
# move on the bar, in each popup and in the quit menu, and on the first
# character of the message in the About box and the not-implemented notice
# (while its prompt scrolls), the selection bar's background on all its
# cells; shown where the program puts it on the start-up
# message, in a form, on Help and on the file list; with
# TOVECFG_SHOW_FOCUS=1 shown at the focus.
#
#   tests/e2e/focus.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init focus
term=xterm-256color

# The pane's cursor: 1-based column and row, and 1 when it shows.
cursor() { tm display -p -t e2e '#{e|+|:#{cursor_x},1} #{e|+|:#{cursor_y},1} #{cursor_flag}'; }
cursor_is() { [[ $(cursor) == "$1 $2 $3" ]]; }
expect_cursor() { # expect_cursor WHAT COLUMN ROW SHOWN
  if wait_until cursor_is "$2" "$3" "$4"; then pass "$1"; else fail "$1: the cursor is at '$(cursor)', want '$2 $3 $4'"; fi
}

start_program "$binary" "$term" C.UTF-8 80 25
wait_for "Important Message"
expect_cursor "the start-up message: the cursor shows where the program has it" 1 1 1
send_bytes $'\r'
wait_until at_bar

# The selection bar over an item (a blank each side) has one background on
# all its cells, which the cells beside it do not have.
bar_background() { # bar_background NAME COLUMN
  local first=$(($2 - 1)) last=$(($2 + ${#1})) c bg
  bg=$(look_at 2 "$first" | cut -d'|' -f3)
  [[ -n $bg && $(look_at 2 $((first - 1)) | cut -d'|' -f3) != "$bg" ]] || return 1
  for ((c = first; c <= last; c++)); do
    [[ $(look_at 2 "$c" | cut -d'|' -f3) == "$bg" ]] || return 1
  done
}

# The bar, item after item and round to the first again.
bar=("About|3" "EdOptions|11" "External|23" "Colors|34" "Help|44" "Dos|52" "List|58" "Quit|65" "About|3")
for item in "${bar[@]}"; do
  IFS='|' read -r name column <<< "$item"
  expect_cursor "the bar: hidden on $name" "$column" 2 0
  check "the bar: one background on all the cells of $name" bar_background "$name" "$column"
  send_cap "$term" kcuf1
done
send_cap "$term" kcub1
expect_cursor "the bar: back on About" 3 2 0

# The About box, on its message while the prompt on its frame scrolls.
send_bytes a
expect_cursor "About: on its message" 35 9 0
prompt=$(row 12)
prompt_moved() { [[ $(row 12) != "$prompt" ]]; }
if wait_until prompt_moved; then pass "About: the prompt scrolls"; else fail "About: no scroll"; fi
if cursor_is 35 9 0; then pass "About: the prompt does not take the cursor"; else fail "About: the cursor is at '$(cursor)'"; fi
send_bytes $'\r'
wait_until at_bar

# Each popup, row after row; the form the second EdOptions row opens.
popups=("o|12|Program Options" "e|23|" "c|34|")
for popup in "${popups[@]}"; do
  IFS='|' read -r letter column form <<< "$popup"
  send_bytes "$letter"
  expect_cursor "popup $letter: its first row" "$column" 4 0
  send_cap "$term" kcud1
  expect_cursor "popup $letter: its second row" "$column" 5 0
  send_cap "$term" kcuu1
  expect_cursor "popup $letter: its first row again" "$column" 4 0
  if [[ -n $form ]]; then
    send_cap "$term" kcud1
    send_bytes $'\r'
    wait_for "$form"
    expect_cursor "the form $form: the cursor shows in its first field" 36 8 1
  fi
  send_bytes $'\e'
  wait_until at_bar
done

# The not-implemented notice, on its message.
send_bytes c
expect_cursor "Colors: its popup" 34 4 0
send_bytes o
wait_for "This function has not yet been implemented"
expect_cursor "the notice: on its message" 20 9 0
send_bytes $'\r'
wait_until at_bar

# Help and the file list show the cursor where the program has it.
send_bytes h
wait_for "General Help"
expect_cursor "Help: the cursor shows where the program has it" 76 25 1
send_bytes $'\r'
wait_until at_bar
send_bytes l
wait_for "Files Being Edited"
expect_cursor "the file list: the cursor shows where the program has it" 76 25 1
wait_until at_bar

# The quit menu opens on No Save (nothing changed).
send_bytes q
expect_cursor "the quit menu: No Save" 66 6 0
send_cap "$term" kcuu1
expect_cursor "the quit menu: Save" 66 5 0
send_cap "$term" kcuu1
expect_cursor "the quit menu: Force Save" 66 4 0
send_bytes n
wait_until ended
cursor_shown() { [[ $(cursor) == *" 1" ]]; }
check "the end: the cursor shows again" cursor_shown

# Opted in, the cursor shows at the focus.
E2E_ENV="TOVECFG_SHOW_FOCUS=1" start_program "$binary" "$term" C.UTF-8 80 25
wait_for "Important Message" && send_bytes $'\r'
wait_until at_bar
expect_cursor "TOVECFG_SHOW_FOCUS=1: shown on the bar's item" 3 2 1
send_cap "$term" kcuf1
expect_cursor "TOVECFG_SHOW_FOCUS=1: shown on the next" 11 2 1
send_bytes q
expect_cursor "TOVECFG_SHOW_FOCUS=1: shown in the quit menu" 66 6 1
send_bytes n
wait_until ended

e2e_finish
