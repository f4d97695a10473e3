#!/usr/bin/env bash
# SIGTERM, SIGHUP, SIGINT and a closed terminal while the real program is in
# the main menu, a popup, a dialog and a form: the program ends (by the
# signal, re-raised), the terminal is as it was (normal screen, cursor,
# keypad and mouse modes off, stty settings), and no file is written,
# changed or left behind.
#
#   tests/e2e/signals.sh BINARY
#
# Each ending runs in a lane of its own (its own tmux server), side by side.
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init signals

# state | keys that reach it | what it shows
states=(
  "main menu||Display program information and Copyright"
  "popup|o|Program Options"
  "dialog|a|TOVECFG 1.0"
  "form|op|Editor Startup Options"
)

ending_lane() {
  local ending=$1 status_want
  enter_lane "$ending"
  case $ending in
    TERM) status_want=143 ;;
    HUP) status_want=129 ;;
    INT) status_want=130 ;;
  esac
  # The files exist before: created once, left by No Save.
  start_program "$binary" xterm-256color C.UTF-8 80 25
  wait_for "Important Message" && send_bytes $'\r'
  wait_for "Display program information" && send_bytes q
  wait_for "No Save" && send_bytes n
  wait_until ended
  local before
  before=$(fingerprint "$work/files")

  local state
  for state in "${states[@]}"; do
    IFS='|' read -r name keys shows <<< "$state"
    local tag="SIG$ending in the $name"
    [[ $ending == close ]] && tag="terminal closed in the $name"
    start_program "$binary" xterm-256color C.UTF-8 80 25
    wait_for "Important Message" && send_bytes $'\r'
    wait_for "Display program information"
    [[ -n $keys ]] && send_bytes "$keys"
    if ! wait_for "$shows"; then
      fail "$tag: no '$shows'"
      continue
    fi
    local pid
    pid=$(program_pid)
    if [[ $ending == close ]]; then
      tm kill-server
      check "$tag: the program ends" wait_until pid_gone "$pid"
    else
      kill -"$ending" "$pid"
      check "$tag: the program ends" wait_until ended
      check "$tag: by the signal (status $(cat "$work/status"))" [ "$(cat "$work/status")" = "$status_want" ]
      check "$tag: stty settings as before" cmp -s "$work/stty.before" "$work/stty.after"
      check "$tag: normal screen, cursor shown, keypad and mouse modes off" modes_are "0 1 00 0000"
    fi
    check "$tag: no file written, changed or left behind" [ "$(fingerprint "$work/files")" = "$before" ]
  done
  tm kill-server 2>/dev/null
}

run_lanes ending_lane TERM HUP INT close
e2e_finish
