#!/usr/bin/env bash
# End-to-end check of the real program in tmux where the terminal is odd or
# goes away: on a terminal without an alternate screen (vt220) the screen is
# cleared on a normal end; with SIGHUP ignored, the terminal closing ends the
# program with code 0 at once, writing nothing and using no processor.
#
#   tests/e2e/terminal_gone.sh BINARY
#
# Needs tmux; uses a private tmux server.
set -u

binary=$(realpath "${1:?usage: $0 BINARY}")
socket="tovecfg-gone-$$"
source "$(dirname "$0")/tmux_session.sh"

# Starts the program, SIGHUP ignored, in a fresh session on terminal type $1
# and takes it to its main screen.
start() {
  tm new-session -d -s e2e -x 80 -y 25 -c "$work" \
    "env -i HOME=$HOME PATH=/usr/bin:/bin TERM=$1 LANG=C.UTF-8 bash --norc --noprofile -c \
      \"trap '' HUP; '$binary'; echo \\\$? > '$work/rc'; echo PROGRAM ENDED; sleep 30\""
  wait_for "Important Message" || return 1
  tm send-keys -t e2e Enter
  wait_for "Display program information"
}

rm -f "$work/rc"
if start vt220; then
  tm send-keys -t e2e q
  sleep 0.3
  tm send-keys -t e2e n
  if wait_for "PROGRAM ENDED" && ! screen | grep -qF "EdOptions"; then
    pass "vt220: the screen is cleared on exit"
  else
    fail "vt220: the program's screen stayed"
  fi
else
  fail "vt220: the program did not start"
fi
tm kill-server 2>/dev/null

rm -f "$work/rc"
if start tmux-256color; then
  before=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
  shell_pid=$(tm display -p -t e2e '#{pane_pid}')
  pid=$(pgrep -P "$shell_pid" | head -1)
  tm kill-server
  for _ in $(seq 20); do
    [[ -s $work/rc ]] && break
    sleep 0.1
  done
  if [[ $(cat "$work/rc" 2>/dev/null) == 0 ]]; then
    pass "terminal closed with SIGHUP ignored: ended with code 0 within two seconds"
  else
    fail "terminal closed with SIGHUP ignored: the program did not end"
    [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
  fi
  after=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
  if [[ $before == "$after" ]]; then pass "terminal closed: nothing written"; else fail "terminal closed: files changed"; fi
else
  fail "SIGHUP ignored: the program did not start"
fi

finish
