#!/usr/bin/env bash
# End-to-end check of the terminal device with the real program in tmux:
# the terminal comes back whole (settings, normal screen, mouse reporting
# off) after SIGTERM, SIGINT, SIGHUP, a crash and a stop/continue, a resize to a small
# terminal is announced, and, given the keys that quit, after a normal end.
#
#   tests/e2e/terminal_restore.sh BINARY [QUIT_KEYS...]
#
# QUIT_KEYS are tmux key names sent one by one to end the program normally
# (for example: Escape q Enter). Needs tmux; uses a private tmux server.
set -u

binary=$(realpath "${1:?usage: $0 BINARY [QUIT_KEYS...]}")
shift
quit_keys=("$@")
socket="tovecfg-e2e-$$"
work=$(mktemp -d)
failures=0

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

state() { tm display -p -t e2e '#{alternate_on} #{mouse_sgr_flag} #{mouse_button_flag}'; }
check() {
  local what=$1 want=$2 got
  got=$(state)
  if [[ $got == "$want" ]]; then
    echo "ok   $what"
  else
    echo "FAIL $what: alternate/sgr/button flags '$got', want '$want'"
    failures=$((failures + 1))
  fi
}
wait_for_state() {
  local want=$1
  for _ in $(seq 50); do
    [[ $(state) == "$want" ]] && return 0
    sleep 0.1
  done
  return 1
}
shell() { tm send-keys -t e2e "$1" Enter; }
program_pid() { pgrep -P "$(tm display -p -t e2e '#{pane_pid}')" | head -1; }
# Keys typed while the program is still leaving are thrown away with its
# pending input (as they should be), so wait until it has gone or stopped.
wait_gone() {
  for _ in $(seq 50); do
    [[ -z $(program_pid) ]] && return 0
    sleep 0.1
  done
}
wait_stopped() {
  for _ in $(seq 50); do
    [[ $(ps -o stat= -p "$1" 2>/dev/null) == T* ]] && return 0
    sleep 0.1
  done
}
settings_same() {
  rm -f "$work/after"
  shell "stty -g > $work/after"
  for _ in $(seq 30); do [[ -s $work/after ]] && break; sleep 0.1; done
  if cmp -s "$work/before" "$work/after"; then
    echo "ok   $1: terminal settings restored"
  else
    echo "FAIL $1: terminal settings differ"
    failures=$((failures + 1))
  fi
}
start() {
  shell "clear; '$binary'"
  if ! wait_for_state "1 1 1"; then
    echo "FAIL $1: the program did not take the terminal"
    failures=$((failures + 1))
    return 1
  fi
}

# The program works in the current directory: keep its files in the scratch one.
cd "$work" || exit 1
tm new-session -d -s e2e -x 100 -y 30 "env -i HOME=$HOME PATH=$PATH TERM=tmux-256color LANG=C.UTF-8 bash --norc --noprofile"
sleep 0.3
shell "stty -g > $work/before"
sleep 0.3

for sig in TERM INT HUP SEGV; do
  start "SIG$sig" || continue
  kill -"$sig" "$(program_pid)"
  wait_gone
  check "SIG$sig: normal screen, mouse off" "0 0 0"
  settings_same "SIG$sig"
done

if start "stop and continue"; then
  pid=$(program_pid)
  kill -TSTP "$pid"
  wait_stopped "$pid"
  check "SIGTSTP: terminal handed back" "0 0 0"
  shell "fg"
  wait_for_state "1 1 1"
  check "fg: terminal taken again" "1 1 1"
  tm resize-window -t e2e -x 60 -y 20
  sleep 0.5
  if tm capture-pane -t e2e -p | grep -q "Terminal 60x20"; then
    echo "ok   small terminal announced"
  else
    echo "FAIL small terminal not announced"
    failures=$((failures + 1))
  fi
  tm resize-window -t e2e -x 100 -y 30
  kill -TERM "$(program_pid)"
  wait_gone
  settings_same "after stop and continue"
fi

if ((${#quit_keys[@]})) && start "normal end"; then
  for key in "${quit_keys[@]}"; do
    tm send-keys -t e2e "$key"
    sleep 0.3
  done
  wait_gone
  check "normal end: normal screen, mouse off" "0 0 0"
  settings_same "normal end"
fi

echo "$failures failure(s)"
exit $((failures > 0))
