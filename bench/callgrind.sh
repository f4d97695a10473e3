#!/usr/bin/env bash
# Counts the instructions TOVECFG runs per key in a text field, under
# callgrind, in a tmux pane (xterm-256color, C.UTF-8, 80x25): the external
# programs form's first field, in overwrite mode after the `a` that clears
# it, then six typed characters and six Backspaces, as bench/compare.sh
# types them. The counters are zeroed just before the six keys and dumped
# just after them, so the figures hold the keys' own work (input, the
# form's redraw, the screen's update and its write) and nothing of the
# start-up; each key is waited on until the terminal shows it.
#
#   bench/callgrind.sh [PROGRAM]   (default: builds and takes the release program)
#
# Prints instructions per typed character and per Backspace; the dumps are
# kept in $CALLGRIND_KEEP when it is set (callgrind_annotate reads them).
# Run by hand: it is no test, and it fails only when it cannot measure.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=../tests/e2e/e2e_lib.sh
source "$here/tests/e2e/e2e_lib.sh"

if (($#)); then
  program=$(realpath "$1")
else
  build="$here/build/release"
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null || exit 1
  cmake --build "$build" --target tovecfg >/dev/null || exit 1
  program=$build/tovecfg
fi
e2e_init callgrind
out=$work/callgrind.out
E2E_TOOL="valgrind --tool=callgrind --callgrind-out-file=$out"

give_up() {
  echo "callgrind.sh: $1" >&2
  screen >&2
  exit 1
}
# The running tool's process (valgrind's launcher replaces itself with it).
tool_pid() { pgrep -s "$(pane_pid)" -f callgrind-out-file | head -1; }
# callgrind_control talks to the tool through vgdb; it answers once the
# command has been carried out.
control() { callgrind_control "$1" "$(tool_pid)" >/dev/null 2>&1 || give_up "callgrind_control $1 failed"; }
# The first field of the form, as the screen's tenth row shows it.
field_shows() { [[ $(row 10) == *":   $1 "* ]]; }
key_until() { # key_until BYTES TEXT: the key, then TEXT in the field
  send_bytes "$1"
  wait_up_to 60 field_shows "$2" || give_up "the field never showed '$2'"
}
# The instructions of a dump (callgrind numbers them from 1), per key.
per_key() { # per_key DUMP KEYS
  [[ -s $out.$1 ]] || give_up "no dump $1"
  awk -v keys="$2" '/^summary:/ { total = $2 } END { printf "%.0f\n", total / keys }' "$out.$1"
}

start_program "$program" xterm-256color C.UTF-8 80 25
wait_up_to 120 on_screen "Important Message" || give_up "the program did not start under callgrind"
send_bytes $'\r'
wait_up_to 60 on_screen "Display program information" || give_up "no main menu"
send_bytes e
wait_up_to 60 on_screen "ZUB Settings" || give_up "no External popup"
send_bytes u
wait_up_to 60 on_screen "External Programs" || give_up "no form"
key_until a a

control -z
text=a
for c in b c d e f g; do
  text+=$c
  key_until "$c" "$text"
done
control -d
typed=$(per_key 1 6)
for _ in 1 2 3 4 5 6; do
  text=${text%?}
  key_until $'\x7f' "$text"
done
control -d
erased=$(per_key 2 6)
# Ended at once: its last dump would race the scratch directory's removal.
tool=$(tool_pid)
kill -KILL "$tool"
wait_until pid_gone "$tool"
if [[ -n ${CALLGRIND_KEEP:-} ]]; then
  mkdir -p "$CALLGRIND_KEEP"
  cp "$work"/callgrind.out.* "$CALLGRIND_KEEP"/
fi
echo "instructions per typed character: $typed"
echo "instructions per Backspace: $erased"
