#!/usr/bin/env bash
# End-to-end check of a terminal whose file description is non-blocking (a
# parent left it so) and whose reader stalls: the program, on a relay's
# pseudo-terminal, is asked to draw everything again and again while the
# relay reads nothing, until its writes meet a full terminal; a key moves
# the bar meanwhile. Once the relay reads again the screen comes right
# without another key, the bytes hold no cut sequence or character, and the
# exit, stalled too, gives the terminal back. A short stall (everything
# waits and goes out) and a long one (past the program's limit: it drops
# the updates not begun and draws all again).
#
#   tests/e2e/nonblocking.sh BINARY RELAY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY RELAY}")
relay=$(realpath "${2:?usage: $0 BINARY RELAY}")
e2e_init nonblocking
term=xterm-256color
mkdir -p "$work/relay"

status_count() { [[ $(grep -c "^$1" "$work/relay/status" 2>/dev/null) -ge $2 ]]; }
same_picture() { [[ $(looks) == "$1" ]]; }
output_bytes() { stat -c %s "$work/relay/output"; }
repaints() { grep '^held' "$work/relay/status" | sed -n "$1p" | cut -d' ' -f3; }

E2E_TOOL="$relay $work/relay" start_program "$binary" "$term" C.UTF-8 80 25
wait_for "Important Message" && send_bytes $'\r'
wait_until at_bar
about_help=" Display program information and Copyright"
options_help=" Set Max lines allowed, and other Editor options"
expect_row "the main menu through the relay" 25 "$about_help"
relay_pid=$(cat "$work/relay/relay.pid")
# The two pictures the stalls end on, drawn with a reader that keeps up.
send_cap "$term" kcuf1
wait_until row_is 25 "$options_help"
on_options=$(looks)
send_cap "$term" kcub1
wait_until row_is 25 "$about_help"
on_about=$(looks)

wants=("$on_options" "$on_about")
round=0
for stall in "short:USR1:kcuf1" "long:USR2:kcub1"; do
  IFS=: read -r name signal move <<< "$stall"
  want=${wants[round]}
  round=$((round + 1))
  start_bytes=$(output_bytes)
  kill -"$signal" "$relay_pid"
  if wait_up_to 60 status_count held "$round"; then pass "$name stall: held"; else fail "$name stall: never held"; fi
  full=$(grep '^full' "$work/relay/status" | sed -n "${round}p")
  if [[ -n $full ]]; then pass "$name stall: the terminal was full ($full)"; else fail "$name stall: never full"; fi
  # A move while the terminal takes nothing (half a second for the program
  # to take the key and draw it: nothing shows while it cannot write).
  send_cap "$term" "$move"
  sleep 0.5
  kill -USR1 "$relay_pid"
  wait_until status_count resumed "$round"
  if wait_until same_picture "$want"; then pass "$name stall: the screen comes right without a key"; else fail "$name stall: the screen stays wrong"; fi
  grown=$(($(output_bytes) - start_bytes))
  if [[ $name == short ]]; then
    per_repaint=$((grown / $(repaints 1)))
  else
    # Far more than a mebibyte was drawn: the program kept less than all of it.
    drawn=$(($(repaints 2) * per_repaint))
    if ((drawn > 2 * 1048576 && grown < drawn / 2)); then
      pass "long stall: $grown of $drawn bytes drawn reached the terminal"
    else
      fail "long stall: $grown of $drawn bytes drawn reached the terminal"
    fi
  fi
done

# Quit while the terminal takes nothing: giving it back waits for it (a
# second at most), and it reads again before that.
kill -USR1 "$relay_pid"
wait_up_to 60 status_count held 3
send_bytes qn
sleep 0.3
kill -USR1 "$relay_pid"
if wait_until ended; then pass "the program ended"; else fail "the program never ended"; fi
check "the exit gives the terminal its settings back" grep -qx "settings restored" "$work/relay/status"
check "the exit leaves the program's screen, the cursor shown" modes_are "0 1 00 0000"

# The program's bytes: valid UTF-8, and every escape a whole sequence (the
# control sequences, character-set choices and single-character escapes
# this terminal type's entry uses).
check "no character cut" iconv -f UTF-8 -t UTF-8 -o /dev/null "$work/relay/output"
cut_sequences() {
  LC_ALL=C perl -0777 -ne '
    s/\e\[[0-9;?<>=!]*[ ]?[\@-~]//g;
    s/\e[()][0-9A-B]//g;
    s/\e[=>78cM]//g;
    exit(/\e/ ? 1 : 0);' "$work/relay/output"
}
check "no sequence cut" cut_sequences
e2e_finish
