#!/usr/bin/env bash
# End-to-end check of the terminal device with the real program in tmux:
# the terminal comes back whole (settings, normal screen, mouse reporting
# off) after SIGTERM, SIGINT, SIGHUP, a crash and a stop/continue, a resize to a small
# terminal is announced, and, given the keys that quit, after a normal end.
#
#   tests/e2e/terminal_restore.sh BINARY [QUIT_KEYS...]
#
# QUIT_KEYS are tmux key names sent one by one to end the program normally
# (for example: Escape q Enter), each once the screen has taken the one
# before. Needs tmux; uses a private tmux server.
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY [QUIT_KEYS...]}")
shift
quit_keys=("$@")
e2e_init restore

# Alternate screen, SGR mouse reports, button reports.
screen_and_mouse() { tm display -p -t e2e '#{alternate_on} #{mouse_sgr_flag} #{mouse_button_flag}'; }
screen_and_mouse_are() { [[ $(screen_and_mouse) == "$1" ]]; }
expect_screen_and_mouse() { # expect_screen_and_mouse WHAT FLAGS
  if screen_and_mouse_are "$2"; then
    pass "$1"
  else
    fail "$1: alternate/sgr/button flags '$(screen_and_mouse)', want '$2'"
  fi
}
settings_written() { [[ -s $work/after ]]; }
settings_same() {
  rm -f "$work/after"
  line "stty -g > $work/after"
  wait_until settings_written
  check "$1: terminal settings restored" cmp -s "$work/before" "$work/after"
}
# Keys typed while the program is still leaving are thrown away with its
# pending input (as they should be), so each start waits until the one
# before has gone.
start_from_shell() { # start_from_shell WHAT
  wait_until program_gone
  line "clear; $(printf %q "$binary")"
  if ! wait_until screen_and_mouse_are "1 1 1"; then
    fail "$1: the program did not take the terminal"
    return 1
  fi
}
screen_changed() { [[ $(screen) != "$1" ]]; }

# The program works in the current directory: keep its files in the scratch one.
start_pane 100 30 "cd $(printf %q "$work") || exit 1
exec env -i HOME=$HOME PATH=$PATH TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile -i"
wait_until on_screen 'bash-'
line "stty -g > $work/before"
wait_until test -s "$work/before"

for sig in TERM INT HUP SEGV; do
  start_from_shell "SIG$sig" || continue
  kill -"$sig" "$(program_pid)"
  wait_until program_gone
  wait_until screen_and_mouse_are "0 0 0"
  expect_screen_and_mouse "SIG$sig: normal screen, mouse off" "0 0 0"
  settings_same "SIG$sig"
done

if start_from_shell "stop and continue"; then
  pid=$(program_pid)
  kill -TSTP "$pid"
  wait_until stopped "$pid"
  wait_until screen_and_mouse_are "0 0 0"
  expect_screen_and_mouse "SIGTSTP: terminal handed back" "0 0 0"
  line fg
  wait_until screen_and_mouse_are "1 1 1"
  expect_screen_and_mouse "fg: terminal taken again" "1 1 1"
  tm resize-window -t e2e -x 60 -y 20
  expect "small terminal announced" "Terminal 60x20"
  tm resize-window -t e2e -x 100 -y 30
  kill -TERM "$(program_pid)"
  wait_until program_gone
  settings_same "after stop and continue"
fi

if ((${#quit_keys[@]})) && start_from_shell "normal end"; then
  for quit_key in "${quit_keys[@]}"; do
    before_key=$(screen)
    key "$quit_key"
    wait_until screen_changed "$before_key"
  done
  wait_until program_gone
  wait_until screen_and_mouse_are "0 0 0"
  expect_screen_and_mouse "normal end: normal screen, mouse off" "0 0 0"
  settings_same "normal end"
fi

e2e_finish
