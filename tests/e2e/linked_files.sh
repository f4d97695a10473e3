#!/usr/bin/env bash
# Both files with a second link in another directory (ln d1/TOVE.CFG
# d2/TOVE.CFG): a --set loop works through d1, another through d2, each on
# settings of its own, while a --show loop reads through both. No update
# may be lost (before each --set a loop finds its own last value still
# there), no --show may fail or print a record that is not whole (the
# loops write settings in pairs that show it). Then the
# file's lock, held from outside, must hold back a --set through the other
# directory.
#
#   tests/e2e/linked_files.sh BINARY [ROUNDS]
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY [ROUNDS]}")
rounds=${2:-150}
e2e_init linked
d1=$work/d1
d2=$work/d2
mkdir -p "$d1" "$d2"
cfg() { # cfg DIRECTORY ARGS...
  local dir=$1
  shift
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$dir" "$@"
}
cfg "$d1" --set MaxLines=1 > /dev/null
cfg "$d1" --set HelpLine1=start > /dev/null
ln "$d1/TOVE.CFG" "$d2/TOVE.CFG"
ln "$d1/ZUB.CFG" "$d2/ZUB.CFG"

# Each loop writes pairs of settings that go together, one pair per file,
# so a record read half old and half new shows: through d1 MaxLines=1000+i
# with SpellChecker=Ai, HelpLine1=ai with Program1=Ai; through d2 word wrap
# on in odd rounds (the editor command follows it), HelpLine2=bi with
# Program2=Bi. Before each --set a loop finds its own last values still
# there, or an update was lost.
loop_d1() {
  local i lost=0 lines=1 help=start
  for ((i = 1; i <= rounds; ++i)); do
    [[ $(cfg "$d1" --show MaxLines) == "$lines" ]] || lost=$((lost + 1))
    [[ $(cfg "$d1" --show HelpLine1) == "$help" ]] || lost=$((lost + 1))
    lines=$((1000 + i)) help=a$i
    cfg "$d1" --set "MaxLines=$lines" "SpellChecker=A$i" "HelpLine1=$help" "Program1=A$i" 2>> "$work/errors" ||
      lost=$((lost + 1))
  done
  echo "$lost" > "$work/lost-d1"
}
loop_d2() {
  local i lost=0 wrap=No help="Not Defined!"
  for ((i = 1; i <= rounds; ++i)); do
    [[ $(cfg "$d2" --show WordWrap) == "$wrap" ]] || lost=$((lost + 1))
    [[ $(cfg "$d2" --show HelpLine2) == "$help" ]] || lost=$((lost + 1))
    wrap=No help=b$i
    ((i % 2)) && wrap=Yes
    cfg "$d2" --set "WordWrap=$wrap" "HelpLine2=$help" "Program2=B$i" 2>> "$work/errors" || lost=$((lost + 1))
  done
  echo "$lost" > "$work/lost-d2"
}

# Whether a --show's output is a whole pair of records: 18 settings, each
# pair from one round.
whole() {
  local -A v
  local line
  while IFS= read -r line; do v[${line%%=*}]=${line#*=}; done <<< "$1"
  ((${#v[@]} == 18)) || return 1
  if [[ ${v[MaxLines]} == 1 ]]; then
    [[ ${v[SpellChecker]} == SS.EXE ]] || return 1
  else
    [[ ${v[SpellChecker]} == "A$((v[MaxLines] - 1000))" ]] || return 1
  fi
  if [[ ${v[HelpLine1]} == start ]]; then
    [[ -z ${v[Program1]} ]] || return 1
  else
    [[ ${v[Program1]} == "A${v[HelpLine1]#a}" ]] || return 1
  fi
  if [[ ${v[HelpLine2]} == "Not Defined!" ]]; then
    [[ -z ${v[Program2]} ]] || return 1
  else
    [[ ${v[Program2]} == "B${v[HelpLine2]#b}" ]] || return 1
  fi
  case ${v[WordWrap]} in
    Yes) [[ ${v[EditorCommand]} == " WRAP " ]] ;;
    No) [[ -z ${v[EditorCommand]} ]] ;;
    *) return 1 ;;
  esac
}

show_loop() {
  local bad=0 out dir
  while [[ ! -e $work/stop ]]; do
    for dir in "$d1" "$d2"; do
      out=$(cfg "$dir" --show 2>&1) && whole "$out" && continue
      bad=$((bad + 1))
      printf '%s\n---\n' "$out" >> "$work/bad-show-outputs"
    done
  done
  echo "$bad" > "$work/bad-shows"
}

show_loop &
shows=$!
loop_d1 &
first=$!
loop_d2 &
second=$!
wait "$first" "$second"
touch "$work/stop"
wait "$shows"
check "no update lost through d1 ($rounds rounds)" [ "$(cat "$work/lost-d1")" == 0 ]
check "no update lost through d2 ($rounds rounds)" [ "$(cat "$work/lost-d2")" == 0 ]
check "every --show beside them whole" [ "$(cat "$work/bad-shows")" == 0 ]
[[ -s $work/bad-show-outputs ]] && head -40 "$work/bad-show-outputs"
check "the files keep their second links" [ "$d1/TOVE.CFG" -ef "$d2/TOVE.CFG" ] && [ "$d1/ZUB.CFG" -ef "$d2/ZUB.CFG" ]
check "no warning" [ ! -s "$work/errors" ]

# The file's lock held from outside (a record lock, which the program's
# own locks of the file respect) holds back a --set through d2.
if command -v python3 > /dev/null; then
  python3 -c 'import fcntl, sys, time
f = open(sys.argv[1], "r+")
fcntl.lockf(f, fcntl.LOCK_EX)
open(sys.argv[2], "w").close()
time.sleep(2)' "$d1/TOVE.CFG" "$work/held" &
  holder=$!
  for _ in $(seq 200); do [[ -e $work/held ]] && break; sleep 0.01; done
  started=$(date +%s%N)
  cfg "$d2" --set MaxLines=77 2>&1
  waited_ms=$((($(date +%s%N) - started) / 1000000))
  wait "$holder"
  check "a --set through d2 waited for the file's lock (${waited_ms} ms)" [ "$waited_ms" -ge 1500 ]
  check "and then wrote" [ "$(cfg "$d1" --show MaxLines)" == 77 ]
else
  echo "no python3: the lock held from outside is not tried"
fi
e2e_finish
