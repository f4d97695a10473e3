#!/usr/bin/env bash
# A scripted run of the real program under valgrind's memcheck in tmux:
# both files created, every bar item, the four forms, the Dos shell, a
# resize, Save. No memory error and no leak (definite,
# indirect or possible) may be reported; what the terminal library keeps
# for its own reuse until the process ends is not a leak.
#
#   tests/e2e/valgrind.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init valgrind
log=$work/memcheck.log
E2E_TOOL="valgrind --log-file=$log --leak-check=full --errors-for-leak-kinds=definite,indirect,possible --error-exitcode=99"

step() { # step WHAT KEYS TEXT: KEYS, then TEXT on the screen
  send_bytes "$2"
  if wait_for "$3"; then pass "$1"; else fail "$1: no '$3'"; fi
}
# A form: KEYS open it, TEXT shows it is there, FILL works it.
form() { # form WHAT KEYS TEXT FILL
  step "$1" "$2" "$3"
  send_bytes "$4"
}
back() { wait_until at_bar || fail "$1: not back at the bar"; }

start_program "$binary" xterm-256color C.UTF-8 80 25
if ! wait_for "Important Message"; then
  fail "the program did not start under valgrind"
  sed 's/^/     | /' "$log"
  e2e_finish
fi
step "main menu" $'\r' "Display program information"
step "About" a "TOVECFG 1.0"
send_bytes x && back About
form "maximum lines" om "From 1 to 16000:" $'2000\r'
back "maximum lines"
form "editor options" op "Editor Startup Options" $'\r\r\r\r\r\r'
back "editor options"
form "spell checker" eo "Currently, you may specify" $'spell.exe\r'
back "spell checker"
# F1 in the form shows its help screen; a key ends it, Esc the form.
form "external programs" eu "External Programs" $'\x1bOP'
step "its help screen" "" "External Program Help (ZUB)"
step "the form again" x "External Programs"
send_bytes $'\e'
back "external programs"
step "Dos shell" d '[TOVECFG] Type "EXIT" to Return!'
send_bytes $'exit\r'
back "Dos shell"
step "Colors notice" co "not yet been implemented"
send_bytes x && back Colors
step "Help" h "General Help"
send_bytes x && back Help
tm resize-window -t e2e -x 60 -y 20
step "a small terminal" "" "Terminal 60x20"
tm resize-window -t e2e -x 80 -y 25
step "List" l "Files Being Edited"
back List
step "quit menu" q "Force Save"
send_bytes s
if wait_until ended; then pass "Save ends the program"; else fail "the program did not end"; fi
check "memcheck: no error, no leak (status $(cat "$work/status" 2>/dev/null))" [ "$(cat "$work/status" 2>/dev/null)" = 0 ]
check "memcheck: its summary says 0 errors" grep -q "ERROR SUMMARY: 0 errors" "$log"
grep -E "definitely lost|indirectly lost|possibly lost|still reachable" "$log" | sed 's/^==[0-9]*== */     /'
(( E2E_FAILURES )) && sed 's/^/     | /' "$log"
e2e_finish
