#!/usr/bin/env bash
# End-to-end check that a non-empty NO_COLOR gives the monochrome display in
# a real terminal: the main screen carries no colour escapes, while without it
# (or with it empty) the same screen does.
#
#   tests/e2e/no_color.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init nocolor

# True when an SGR parameter on the screen selects a foreground or background
# colour (39 and 49, the terminal's own colours, select none).
has_colour() {
  tm capture-pane -t e2e -e -p | grep -o $'\e\[[0-9;]*m' | tr -d $'\e[m' | tr ';' '\n' |
    grep -qxE '3[0-8]|4[0-8]|9[0-7]|10[0-7]'
}

# The main screen of a fresh run with the environment assignments given.
main_screen_with() { # main_screen_with NAME=value...
  rm -f "$work"/*.CFG
  E2E_ENV="$*"
  start_program "$binary" tmux-256color C.UTF-8 80 25 "$work"
  wait_for "Important Message" && key Enter && wait_for "Display program information"
}

for environment in "NO_COLOR=1" "NO_COLOR=yes TOVECFG_MONO=0" "NO_COLOR=" "TOVECFG_MONO=0"; do
  want=colour
  [[ $environment == NO_COLOR=?* ]] && want=none
  # shellcheck disable=SC2086  # one or more NAME=value words
  if ! main_screen_with $environment; then
    fail "$environment: no main screen"
  elif has_colour; then
    if [[ $want == colour ]]; then pass "'$environment': in colour"; else fail "'$environment': colour escapes"; fi
  else
    if [[ $want == none ]]; then pass "'$environment': no colour escapes"; else fail "'$environment': no colour"; fi
  fi
done

e2e_finish
