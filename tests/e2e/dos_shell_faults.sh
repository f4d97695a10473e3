#!/usr/bin/env bash
# End-to-end check of the real program in tmux when a signal or the end of
# the terminal comes while the Dos command's shell runs (no EMS or XMS, so
# the image is in the swap file): SIGINT to the program, and Ctrl-C typed at
# the shell, leave both running; SIGTERM, SIGHUP and the terminal closing
# end the shell and the program, leaving no swap file, no hook directory and
# no process behind. The terminal closing while the shell waits for a
# command reaches the shell's background job as it does when the same shell
# runs plainly in the terminal (bash, zsh and fish hang their jobs up; dash
# leaves them).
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
# Running, not a zombie left for an init that does not reap.
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null)
  [[ -n $state && $state != Z* ]]
}
# A line that starts a background job and notes its pid in $work/job; then
# the shell waits for a command in the foreground ("busy"), sits at its
# prompt ("prompt"), or sits there having disowned the job ("disowned").
job_line() {
  # shellcheck disable=SC2016  # for the shell to expand
  local last='$!' tail='; sleep 1001'
  # shellcheck disable=SC2016
  [[ ${1##*/} == fish ]] && last='$last_pid'
  [[ ${2:-busy} == prompt ]] && tail=
  [[ ${2:-busy} == disowned ]] && tail='; disown'
  echo "sleep 1000 & echo $last > '$work/job'$tail"
}
# Whether the job of job_line survives the terminal closing when the shell
# runs plainly, leading the terminal's session: "survives" or "hung up".
plainly() {
  local shell=$1 where=${2:-busy} job
  rm -f "$work/job"
  tm kill-server 2>/dev/null
  runs=$((runs + 1))
  socket="tovecfg-dosfault-$$-$runs"
  tm new-session -d -s e2e -x 80 -y 25 -c "$work" "exec env -i HOME=$work/home PATH=/usr/bin:/bin TERM=tmux-256color $shell -i"
  sleep 1
  line "$(job_line "$shell" "$where")"
  for _ in $(seq 50); do
    [[ -s $work/job ]] && break
    sleep 0.1
  done
  job=$(cat "$work/job" 2>/dev/null)
  tm kill-server
  sleep 1
  if [[ -z $job ]]; then
    echo "no job"
  elif alive "$job"; then
    kill "$job"
    echo survives
  else
    echo "hung up"
  fi
}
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
  rm -rf "$work/TOVE.CFG" "$work/ZUB.CFG" "$work/tmp" "$work/ppid" "$work/pid" "$work/job"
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
  if [[ ${shell##*/} == fish ]]; then
    line "echo \$fish_pid > '$work/pid'; ps -o ppid= -p \$fish_pid | tr -d ' ' > '$work/ppid'"
  else
    line "echo \$PPID > '$work/ppid'; echo \$\$ > '$work/pid'"
  fi
  for _ in $(seq 50); do
    [[ -s $work/ppid && -s $work/pid ]] && break
    sleep 0.1
  done
  program=$(cat "$work/ppid" 2>/dev/null) shell=$(cat "$work/pid" 2>/dev/null)
  [[ -n $program && -n $shell && -e $swap_file ]] && hook_directory
}

# Whether the program's hook directory is there (the shell may keep its own
# files in TMPDIR too: fish does).
hook_directory() { compgen -G "$work/tmp/tovecfg-shell-*" > /dev/null; }

# Neither process, nor the swap file, nor the hook directory is left.
nothing_left() {
  local what=$1
  if ended "$program" && ended "$shell"; then
    pass "$what: the shell and the program have ended"
  else
    fail "$what: still running: $(ps -o pid=,stat=,args= -p "$program,$shell" | tr '\n' ';')"
    kill -KILL "$program" "$shell" 2>/dev/null
  fi
  if [[ ! -e $swap_file ]] && ! hook_directory; then
    pass "$what: no swap file, no hook directory"
  else
    fail "$what: left $(find "$work" -maxdepth 2 -mindepth 1 -printf '%P ')"
  fi
}

# The terminal closes while the shell is busy or at its prompt, a job in
# the background; the outcome the same shell has when run plainly is
# wanted, or is given as $3.
hang_up_case() {
  local shell=$1 where=${2:-busy} want=${3-} what job ended_up
  [[ -n $want ]] || want=$(plainly "$shell" "$where")
  what="$shell, terminal closed under a shell $where"
  if ! start_shell "$shell"; then
    fail "$what: no shell with its swap file and hooks"
    return
  fi
  line "$(job_line "$shell" "$where")"
  for _ in $(seq 50); do
    [[ -s $work/job ]] && break
    sleep 0.1
  done
  job=$(cat "$work/job" 2>/dev/null)
  tm kill-server
  nothing_left "$what"
  if [[ -z $job ]]; then
    fail "$what: no job"
    return
  fi
  if alive "$job"; then ended_up=survives; else ended_up="hung up"; fi
  if [[ $ended_up == "$want" ]]; then
    pass "$what: its job $want, as plainly"
  else
    fail "$what: its job $ended_up, plainly it $want"
  fi
  if alive "$job"; then kill "$job"; fi
}

mkdir -p "$work/home"
# No first-run questions from zsh, no completions generated by fish.
touch "$work/home/.zshrc"
mkdir -p "$work/home/.local/share/fish/generated_completions"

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

  hang_up_case "$shell"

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

for shell in zsh fish; do
  if path=$(command -v "$shell"); then hang_up_case "$path"; else echo "skip $shell: not installed"; fi
done

# At its prompt bash reads the dead terminal and could end on that before
# the hang-up reached it, keeping its jobs: a race, so several rounds. A
# disowned job is the shell's no more: it survives.
for shell in /bin/bash /bin/sh zsh fish; do
  path=$(command -v "$shell") || { echo "skip $shell: not installed"; continue; }
  want=$(plainly "$path" prompt)
  rounds=3
  [[ $shell == /bin/bash ]] && rounds=10
  for _ in $(seq "$rounds"); do hang_up_case "$path" prompt "$want"; done
done
hang_up_case /bin/bash disowned

finish
