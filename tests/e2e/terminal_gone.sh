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
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init gone

# Starts the program on terminal type TERM, SIGHUP ignored by the pane's
# whole shell (so that it outlives the terminal and writes the status), and
# takes it to its main screen.
start_hup_ignored() { # start_hup_ignored TERM
  rm -f "$work/rc"
  start_pane 80 25 "trap '' HUP
cd $(printf %q "$work") || exit 1
env -i HOME=$HOME PATH=/usr/bin:/bin TERM=$1 LANG=C.UTF-8 $(printf %q "$binary")
echo \$? > $work/rc
echo PROGRAM ENDED > $work/ended
exec sleep 600"
  wait_for "Important Message" || return 1
  key Enter
  wait_for "Display program information"
}
status_written() { [[ -s $work/rc ]]; }

if start_hup_ignored vt220; then
  key q
  wait_for "No Save" && key n
  if wait_until ended && ! screen | grep -qF "EdOptions"; then
    pass "vt220: the screen is cleared on exit"
  else
    fail "vt220: the program's screen stayed"
  fi
else
  fail "vt220: the program did not start"
fi
tm kill-server 2>/dev/null

rm -f "$work/ended"
if start_hup_ignored tmux-256color; then
  before=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
  pid=$(program_pid)
  tm kill-server
  wait_up_to 5 status_written
  if [[ $(cat "$work/rc" 2>/dev/null) == 0 ]]; then
    pass "terminal closed with SIGHUP ignored: ended with code 0 within five seconds (no key awaited, no time-out run out)"
  else
    fail "terminal closed with SIGHUP ignored: the program did not end"
    [[ -n $pid ]] && kill -KILL "$pid" 2>/dev/null
  fi
  after=$(cat "$work/TOVE.CFG" "$work/ZUB.CFG" | md5sum)
  if [[ $before == "$after" ]]; then pass "terminal closed: nothing written"; else fail "terminal closed: files changed"; fi
else
  fail "SIGHUP ignored: the program did not start"
fi

e2e_finish
