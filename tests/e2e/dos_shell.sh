#!/usr/bin/env bash
# End-to-end check of the Dos command with the real program in tmux: D on
# the main menu puts the title line at the top of the normal screen and
# starts the shell with the prompt line above every prompt and the PROMPT
# assignment in its environment; EXIT (in bash and in sh) and a shell killed
# outright both come back to the main menu, redrawn, on the Dos item, the
# cursor hidden and the keys working. Without EMS and XMS the swap file
# exists (mode 600) only while the shell runs. Signals and the terminal's
# end while the shell runs: dos_shell_faults.sh.
#
#   tests/e2e/dos_shell.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u

binary=$(realpath "${1:?usage: $0 BINARY}")
runs=0
socket="tovecfg-dos-$$-$runs"
source "$(dirname "$0")/tmux_session.sh"
swap_file="$work/\$TCFGSWP.\$\$\$"

line() { tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; sleep 0.3; }

prompt_line='[TOVECFG] Type "EXIT" to Return!'
dos_help=" Shell to the DOS command prompt"

# Starts the program with SHELL=$1 and the extra variables in $2, and goes
# to the main menu's Dos item.
start() {
  local shell=$1 extra=$2
  rm -f "$work/TOVE.CFG" "$work/ZUB.CFG"
  mkdir -p "$work/home"
  # A server of its own each time: a new session can catch the old server
  # on its way out.
  tm kill-server 2>/dev/null
  runs=$((runs + 1))
  socket="tovecfg-dos-$$-$runs"
  # shellcheck disable=SC2086  # $extra is zero or more NAME=value words
  start_program "HOME=$work/home" "SHELL=$shell" "PROMPT='\$p\$g'" $extra
  expect "$shell: start-up message" "Important Message"
  key Enter
  expect "$shell: main screen" "Display program information and Copyright"
  sleep 0.5
  key d
}

# Back on the main screen from the shell: redrawn, on Dos, cursor hidden,
# keys answered.
back_on_menu() {
  local what=$1
  expect_row "$what: main screen redrawn" 2 "  About   EdOptions   External   Colors    Help    Dos   List   Quit"
  expect_row "$what: on the Dos item" 25 "$dos_help"
  if [[ $(tm display -p -t e2e '#{cursor_flag}') == 0 ]]; then pass "$what: cursor hidden"; else fail "$what: cursor shown"; fi
  key Right
  expect_row "$what: keys work" 25 " Display the config filenames currently being edited"
}

shell_session() {
  local shell=$1
  start "$shell" ""
  expect_row "$shell: title line at the top" 1 "« TOVE Config - Dos Shell »"
  if [[ ${shell##*/} != fish ]]; then
    expect_row "$shell: prompt line above the prompt" 2 "$prompt_line"
  else
    expect "$shell: prompt line below the greeting" "$prompt_line"
  fi
  # zsh takes PROMPT for its own prompt, so only the others keep the assignment.
  if [[ ${shell##*/} != zsh ]]; then
    # shellcheck disable=SC2016  # typed as it stands: the shell expands it
    line 'echo "P=$PROMPT"'
    expect "$shell: PROMPT in the environment" "P=$prompt_line\$_\$p\$g"
  else
    line 'echo done'
  fi
  if [[ $(screen | grep -cxF -- "$prompt_line") -ge 2 ]]; then pass "$shell: prompt line again"; else fail "$shell: prompt line once"; fi
  line EXIT
  back_on_menu "$shell, EXIT"
}

shell_session /bin/bash
shell_session /bin/sh
for shell in zsh fish; do
  if path=$(command -v "$shell"); then shell_session "$path"; else echo "skip $shell: not installed"; fi
done

# A shell killed outright: the program takes the terminal back.
start /bin/bash ""
expect "killed shell: prompt" "$prompt_line"
line "echo \$\$ > '$work/pid'"
sleep 0.5
kill -9 "$(cat "$work/pid")"
back_on_menu "kill -9"

# Without expanded and extended memory the image goes to the swap file.
start /bin/sh "TOVECFG_EMS=0 TOVECFG_XMS=0"
expect "swap file: prompt" "$prompt_line"
if [[ -f $swap_file && $(stat -c %a "$swap_file") == 600 ]]; then pass "swap file there, mode 600"; else fail "no private swap file"; fi
line EXIT
back_on_menu "swap file"
if [[ ! -e $swap_file ]]; then pass "swap file gone"; else fail "swap file left behind"; fi
key q
key n
expect "quit" "PROGRAM ENDED"

finish
