#!/usr/bin/env bash
# End-to-end check of the real program in tmux when a signal or the end of
# the terminal comes while the Dos command's shell runs (no EMS or XMS, so
# the image is in the swap file): SIGINT to the program, and Ctrl-C typed at
# the shell, leave both running; SIGTERM, SIGHUP and the terminal closing
# end the shell and the program, leaving no swap file, no hook directory and
# no process behind. The terminal closing while the shell waits for a
# command, or runs one, reaches the shell's background job as it does when
# the same shell runs plainly in the terminal (bash, zsh and fish hang their
# jobs up; dash leaves them), also when the program hears of it only after
# the shell has.
#
#   tests/e2e/dos_shell_faults.sh BINARY
#
# Needs tmux; uses a private tmux server and an 80x25 window.
set -u

here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init dosfault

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
# The job of job_line has noted its pid, and the shell has taken the rest
# of the line: its terminal is held by the foreground command ("busy"), or
# by the shell itself again ("prompt", "disowned"). (A terminal closed while
# the shell still hands it over finds a shell that, failing to, gives up
# its job control, and its jobs with it.)
job_settled() { # job_settled WHERE
  local job shell foreground
  job=$(cat "$work/job" 2>/dev/null)
  [[ -n $job ]] || return 1
  shell=$(ps -o ppid= -p "$job" | tr -d ' ')
  foreground=$(ps -o tpgid= -p "$shell" 2>/dev/null | tr -d ' ')
  [[ -n $foreground && $foreground != -1 ]] || return 1
  if [[ $1 == busy ]]; then
    [[ $(ps -o args= -p "$foreground") == "sleep 1001" ]]
  else
    [[ $foreground == $(ps -o pgid= -p "$shell" | tr -d ' ') ]]
  fi
}
# What became of a job once its terminal closed: "hung up" when it has
# ended within five seconds (the shells' lanes run side by side, and a
# loaded machine is slow to pass a hang-up on), else "survives".
fate() {
  if wait_up_to 5 pid_gone "$1"; then echo "hung up"; else echo survives; fi
}
screen_shown() { [[ -n $(screen | tr -d ' \n') ]]; }
# Whether the job of job_line survives the terminal closing when the shell
# runs plainly, leading the terminal's session: "survives" or "hung up".
# (Run in a subshell, on a fresh server of the caller's.)
plainly() {
  local shell=$1 where=${2:-busy} job
  rm -f "$work/job"
  start_pane 80 25 "exec env -i HOME=$work/home PATH=/usr/bin:/bin TERM=tmux-256color $shell -i"
  # (Its prompt is up: the shell reads what is typed.)
  wait_until screen_shown
  line "$(job_line "$shell" "$where")"
  wait_until job_settled "$where"
  job=$(cat "$work/job" 2>/dev/null)
  tm kill-server
  if [[ -z $job ]]; then
    echo "no job"
  else
    fate "$job"
    alive "$job" && kill "$job"
  fi
}

# Starts the program with SHELL=$1 (run by the command words in $2, if
# given), goes to the shell and notes the program's pid in $program and the
# shell's in $shell_pid.
start_shell() {
  local shell=$1
  rm -rf "$work/TOVE.CFG" "$work/ZUB.CFG" "$work/tmp" "$work/ppid" "$work/pid" "$work/job"
  mkdir -p "$work/home" "$work/tmp"
  fresh_server
  E2E_ENV="HOME=$work/home SHELL=$shell TOVECFG_EMS=0 TOVECFG_XMS=0 TMPDIR=$work/tmp" E2E_TOOL="${2:-}" \
    start_in_dos_shell "$binary" && wait_for "$E2E_PROMPT_LINE" || return 1
  if [[ ${shell##*/} == fish ]]; then
    line "echo \$fish_pid > '$work/pid'; ps -o ppid= -p \$fish_pid | tr -d ' ' > '$work/ppid'"
  else
    line "echo \$PPID > '$work/ppid'; echo \$\$ > '$work/pid'"
  fi
  wait_until pids_noted
  program=$(cat "$work/ppid" 2>/dev/null) shell_pid=$(cat "$work/pid" 2>/dev/null)
  [[ -n $program && -n $shell_pid && -e $(swap_file) ]] && hook_directory
}

pids_noted() { [[ -s $work/ppid && -s $work/pid ]]; }
# Whether the program's hook directory is there (the shell may keep its own
# files in TMPDIR too: fish does).
hook_directory() { compgen -G "$work/tmp/tovecfg-shell-*" > /dev/null; }

# Neither process, nor the swap file, nor the hook directory is left.
nothing_left() {
  local what=$1
  if wait_until pid_gone "$program" && wait_until pid_gone "$shell_pid"; then
    pass "$what: the shell and the program have ended"
  else
    fail "$what: still running: $(ps -o pid=,stat=,args= -p "$program,$shell_pid" | tr '\n' ';')"
    kill -KILL "$program" "$shell_pid" 2>/dev/null
  fi
  if [[ ! -e $(swap_file) ]] && ! hook_directory; then
    pass "$what: no swap file, no hook directory"
  else
    fail "$what: left $(find "$work" -maxdepth 2 -mindepth 1 -printf '%P ')"
  fi
}

# The terminal closes while the shell is busy or at its prompt, a job in
# the background; the outcome the same shell has when run plainly (given
# as $3, else found) is wanted. With $4 "late" the program hears of it late
# (stopped meanwhile, as a loaded machine may leave it): the kernel's
# hang-up has reached the shell's foreground command, or its read, first.
hang_up_case() {
  local shell=$1 where=${2:-busy} want=${3-} late=${4-} what job ended_up
  fresh_server
  [[ -n $want ]] || want=$(plainly "$shell" "$where")
  what="$shell, terminal closed under a shell $where${late:+, the program hearing of it late}"
  if ! start_shell "$shell"; then
    fail "$what: no shell with its swap file and hooks"
    return
  fi
  line "$(job_line "$shell" "$where")"
  if ! wait_until job_settled "$where"; then
    fail "$what: the shell never took the line in whole"
  fi
  job=$(cat "$work/job" 2>/dev/null)
  [[ -n $late ]] && kill -STOP "$program"
  tm kill-server
  if [[ -n $late ]]; then
    # (The shell ends on the hang-up itself; a bound, should it not.)
    wait_up_to 5 pid_gone "$shell_pid"
    kill -CONT "$program"
  fi
  nothing_left "$what"
  if [[ -z $job ]]; then
    fail "$what: no job"
    return
  fi
  ended_up=$(fate "$job")
  if [[ $ended_up == "$want" ]]; then
    pass "$what: its job $want, as plainly"
  else
    fail "$what: its job $ended_up, plainly it $want"
  fi
  if alive "$job"; then kill "$job"; fi
}

# Each shell in a lane of its own, side by side: its home, its swap file,
# its servers; bash's many rounds at the prompt in a second lane (NAME
# bash-prompt).
shell_lane() { # shell_lane NAME
  enter_lane "$1"
  mkdir -p "$work/home"
  # No first-run questions from zsh, no completions generated by fish.
  touch "$work/home/.zshrc"
  mkdir -p "$work/home/.local/share/fish/generated_completions"
  local name=${1%-prompt} shell
  shell=$(command -v "$name") || {
    echo "skip $name: not installed"
    return
  }
  [[ $name == bash || $name == sh ]] && shell=/bin/$name
  # At its prompt bash reads the dead terminal and could end on that before
  # the hang-up reached it, keeping its jobs: a race, so several rounds; the
  # order that loses it, for every shell, is the late case below.
  local prompt busy
  prompt=$(plainly "$shell" prompt)
  if [[ $1 == bash-prompt ]]; then
    for _ in $(seq 10); do hang_up_case "$shell" prompt "$prompt"; done
    return
  fi
  busy=$(plainly "$shell" busy)
  if [[ $name == bash || $name == sh ]]; then
    signal_cases "$shell" "$busy"
  else
    hang_up_case "$shell" busy "$busy"
  fi
  [[ $name != bash ]] && hang_up_case "$shell" prompt "$prompt"
  hang_up_case "$shell" prompt "$prompt" late
  hang_up_case "$shell" busy "$busy" late
  # A disowned job is the shell's no more: it survives.
  if [[ $name == bash ]]; then
    local disowned
    disowned=$(plainly "$shell" disowned)
    hang_up_case "$shell" disowned "$disowned"
    hang_up_case "$shell" disowned "$disowned" late
  fi
}

# SIGINT, SIGTERM, SIGHUP, the busy shell's hang-up (its job's fate as
# plainly given) and the terminal closing (also with hang-ups ignored)
# under a shell that is run as sh or bash.
signal_cases() { # signal_cases SHELL BUSY
  local shell=$1 busy=$2
  # SIGINT is the shell's business: the program ignores its own, and a
  # Ctrl-C at the prompt stays in the shell.
  if start_shell "$shell"; then
    kill -INT "$program"
    prompts=$(prompt_lines)
    key C-c
    # (What is typed before the shell has prompted again may go with the
    # line it cancels.)
    wait_until more_prompts_than "$prompts"
    line "echo still \$((40 + 2))"
    expect "$shell, SIGINT: the shell carries on" "still 42"
    if alive "$program"; then pass "$shell, SIGINT: the program carries on"; else fail "$shell, SIGINT: the program ended"; fi
    line EXIT
    expect "$shell, SIGINT: back on the main screen" "Shell to the DOS command prompt"
    if [[ ! -e $(swap_file) ]]; then pass "$shell, SIGINT: swap file gone after EXIT"; else fail "$shell, SIGINT: swap file left"; fi
  else
    fail "$shell: no shell with its swap file and hooks"
  fi

  for signal in TERM HUP; do
    if start_shell "$shell"; then
      kill -"$signal" "$program"
      check "$shell, SIG$signal: the program ends" wait_until ended
      nothing_left "$shell, SIG$signal"
    else
      fail "$shell, SIG$signal: no shell with its swap file and hooks"
    fi
  done

  hang_up_case "$shell" busy "$busy"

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
}

run_lanes shell_lane bash bash-prompt sh zsh fish
e2e_finish
