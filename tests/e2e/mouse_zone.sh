#!/usr/bin/env bash
# End-to-end check of the mouse path on a real terminal: the probe declares a
# zone, tmux delivers a left click (press and release, as the terminal sends
# them in SGR form) on cell column 12, row 6, and the probe must report a
# left-down and a left-release event on zone 42 at that cell.
#
#   tests/e2e/mouse_zone.sh PROBE
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
probe=$(realpath "${1:?usage: $0 PROBE}")
e2e_init mouse
out=$work/events
touch "$out"

start_pane 80 25 "$(printf %q "$probe") $out; exec sleep 600"
mouse_on() { [[ $(tm display -p -t e2e '#{mouse_sgr_flag}') == 1 ]]; }
two_events() { [[ $(wc -l < "$out") -ge 2 ]]; }
wait_until mouse_on
click 12 6
wait_until two_events

want=$'kind=2 column=12 row=6 buttons=2 zone=42\nkind=2 column=12 row=6 buttons=4 zone=42'
got=$(cat "$out")
if [[ $got == "$want" ]]; then
  pass "a click on a zone arrives as a down and a release event at its cell"
else
  fail "mouse zone events: $got"
fi
e2e_finish
