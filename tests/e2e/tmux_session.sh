# shellcheck shell=bash
# shellcheck disable=SC2154  # binary and socket are set by the script that sources this
# Shared by the end-to-end scripts that drive the real program in tmux:
# a private tmux server with a scratch directory (both removed on exit),
# screen reading, waiting for texts, sending keys, and the count of
# failures. Source it after setting `binary` and `socket`.

work=$(mktemp -d)
failures=0

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# The program in an 80x25 window in the scratch directory, with a clean
# environment and the NAME=value arguments added to it; the window stays a
# while after it ends.
start_program() {
  tm new-session -d -s e2e -x 80 -y 25 -c "$work" \
    "env -i HOME=$HOME PATH=/usr/bin:/bin TERM=tmux-256color LANG=C.UTF-8 $* '$binary'; echo PROGRAM ENDED; sleep 30"
}

screen() { tm capture-pane -t e2e -p; }
row() { screen | sed -n "${1}p"; }
pass() { echo "ok   $1"; }
fail() {
  echo "FAIL $1"
  screen | sed 's/^/     | /'
  failures=$((failures + 1))
}
# Waits up to ten seconds for a text on the screen.
wait_for() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  return 1
}
# Waits up to ten seconds for a text to leave the screen.
wait_gone() {
  for _ in $(seq 100); do
    screen | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  return 1
}
expect() {
  local what=$1 text=$2
  if wait_for "$text"; then pass "$what"; else fail "$what: no '$text'"; fi
}
expect_row() {
  local what=$1 number=$2 want=$3 got
  for _ in $(seq 50); do
    got=$(row "$number")
    [[ ${got%"${got##*[! ]}"} == "$want" ]] && { pass "$what"; return; }
    sleep 0.1
  done
  fail "$what: row $number is '$got', want '$want'"
}
key() { tm send-keys -t e2e "$@"; sleep 0.3; }

finish() {
  echo "$failures failure(s)"
  exit $((failures > 0))
}
