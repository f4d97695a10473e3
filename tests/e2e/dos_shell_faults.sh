#!/usr/bin/env bash
# End-to-end check of the real program in tmux when a signal or the end of
# the terminal comes while the Dos command's shell runs (no EMS or XMS, so
# the image is in the swap file): SIGINT to the program, and Ctrl-C typed at
# the shell, leave both running; SIGTERM, SIGHUP and the terminal closing
# end the shell and the program, leaving no swap file, no hook directory and
# no process behind.
#
#   tests/e2e/dos_shell_faults.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u

binary=$(realpath "${1:?usage: $0 BINARY}")
runs=0
socket="tovecfg-dosfault-$$-$runs"
source "$(dirname "$0")/tmux_session.sh"
swap_file="$work/\$TCFGSWP.\$\$\$"
prompt_line='[TOVECFG] Type "EXIT" to Return!'

line() { tm send-keys -t e2e -l "$1"; tm send-keys -t e2e Enter; sleep 0.3; }
running() { kill -0 "$1" 2>/dev/null; }
# Waits up to five seconds for the process to end.
ended() {
  for _ in $(seq 50); do
    running "$1" || return 0
    sleep 0.1
  done
  return 1
}

# Starts the program with SHELL=$1 (and the further words before it, if
# any), goes to the shell and notes the program's pid in $program and the
# shell's in $shell.
start_shell() {
  local shell=$1
  shift
  rm -rf "$work/TOVE.CFG" "$work/ZUB.CFG" "$work/tmp" "$work/ppid" "$work/pid"
  mkdir -p "$work/home" "$work/tmp"
  tm kill-server 2>/dev/null
  runs=$((runs + 1))
  socket="tovecfg-dosfault-$$-$runs"
  start_program "HOME=$work/home" "SHELL=$shell" TOVECFG_EMS=0 TOVECFG_XMS=0 "TMPDIR=$work/tmp" "$@"
  wait_for "Important Message" || return 1
  key Enter
  wait_for "Display program information and Copyright" || return 1
  sleep 0.5
  key d
  wait_for "$prompt_line" || return 1
  line "echo \$PPID > '$work/ppid'; echo \$\$ > '$work/pid'"
  for _ in $(seq 50); do
    [[ -s $work/ppid && -s $work/pid ]] && break
    sleep 0.1
  done
  program=$(cat "$work/ppid" 2>/dev/null) shell=$(cat "$work/pid" 2>/dev/null)
  [[ -n $program && -n $shell && -e $swap_file && -n $(ls -A "$work/tmp") ]]
}

# Neither process, nor the swap file, nor the hook directory is left.
nothing_left() {
  local what=$1
  if ended "$program" && ended "$shell"; then
    pass "$what: the shell and the program have ended"
  else
    fail "$what: still running: $(ps -o pid=,stat=,args= -p "$program,$shell" | tr '\n' ';')"
    kill -KILL "$program" "$shell" 2>/dev/null
  fi
  if [[ ! -e $swap_file && -z $(ls -A "$work/tmp") ]]; then
    pass "$what: no swap file, no hook directory"
  else
    fail "$what: left $(find "$work" -mindepth 1 -printf '%P ')"
  fi
}

for shell in /bin/bash /bin/sh; do
  # SIGINT is the shell's business: the program ignores its own, and a
  # Ctrl-C at the prompt stays in the shell.
  if start_shell "$shell"; then
    kill -INT "$program"
    tm send-keys -t e2e C-c
    sleep 0.5
    line "echo still \$((40 + 2))"
    expect "$shell, SIGINT: the shell carries on" "still 42"
    if running "$program"; then pass "$shell, SIGINT: the program carries on"; else fail "$shell, SIGINT: the program ended"; fi
    line EXIT
    expect "$shell, SIGINT: back on the main screen" "Shell to the DOS command prompt"
    if [[ ! -e $swap_file ]]; then pass "$shell, SIGINT: swap file gone after EXIT"; else fail "$shell, SIGINT: swap file left"; fi
  else
    fail "$shell: no shell with its swap file and hooks"
  fi

  for signal in TERM HUP; do
    if start_shell "$shell"; then
      kill -"$signal" "$program"
      expect "$shell, SIG$signal: the program ends" "PROGRAM ENDED"
      nothing_left "$shell, SIG$signal"
    else
      fail "$shell, SIG$signal: no shell with its swap file and hooks"
    fi
  done

  # The terminal closes. Also with hang-ups ignored from the start (the
  # shell inherits that): no signal then comes, and the program, once the
  # shell has ended at its dead terminal, ends at it too.
  # The words are for the command line tmux runs, quotes and all.
  # shellcheck disable=SC2089,SC2090
  for ignoring in "" "bash --norc --noprofile -c 'trap \"\" HUP; exec \"\$0\"'"; do
    what="$shell, terminal closed${ignoring:+, SIGHUP ignored}"
    if start_shell "$shell" ${ignoring:+"$ignoring"}; then
      tm kill-server
      nothing_left "$what"
    else
      fail "$what: no shell with its swap file and hooks"
    fi
  done
done

finish
