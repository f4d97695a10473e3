#!/usr/bin/env bash
# End-to-end check of the mouse path on a real terminal: the probe declares a
# zone, tmux delivers a left click (press and release, as the terminal sends
# them in SGR form) on cell column 12, row 6, and the probe must report a
# left-down and a left-release event on zone 42 at that cell.
#
#   tests/e2e/mouse_zone.sh PROBE
set -u
probe=$(realpath "${1:?usage: $0 PROBE}")
socket="tovecfg-mouse-$$"
out=$(mktemp)
tm() { tmux -L "$socket" "$@"; }
trap 'tm kill-server 2>/dev/null; rm -f "$out"' EXIT

tm new-session -d -s probe -x 80 -y 25 "$probe $out; sleep 30"
for _ in $(seq 50); do
  [[ $(tm display -p -t probe '#{mouse_sgr_flag}') == 1 ]] && break
  sleep 0.1
done
tm send-keys -t probe -l $'\e[<0;12;6M'
sleep 0.2
tm send-keys -t probe -l $'\e[<0;12;6m'
for _ in $(seq 50); do
  [[ $(wc -l < "$out") -ge 2 ]] && break
  sleep 0.1
done

want=$'kind=2 column=12 row=6 buttons=2 zone=42\nkind=2 column=12 row=6 buttons=4 zone=42'
got=$(cat "$out")
if [[ $got == "$want" ]]; then
  echo "ok   a click on a zone arrives as a down and a release event at its cell"
  exit 0
fi
echo "FAIL mouse zone events:"
echo "$got"
exit 1
