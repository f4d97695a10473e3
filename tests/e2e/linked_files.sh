#!/usr/bin/env bash
# Both files with a second link in another directory (ln d1/TOVE.CFG
# d2/TOVE.CFG): a --set loop works through d1, another through d2, each on
# settings of its own, while a --show loop reads through both. No update
# may be lost (before each --set a loop finds its own last value still
# there), no --show may fail or print a record that is not whole. Then the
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

# set_loop DIRECTORY TOVE-SETTING ZUB-SETTING PREFIX: each round first
# checks that both its settings still hold its last values.
set_loop() {
  local dir=$1 tove=$2 zub=$3 prefix=$4 i lost=0 last_tove last_zub
  last_tove=$(cfg "$dir" --show "$tove")
  last_zub=$(cfg "$dir" --show "$zub")
  for ((i = 1; i <= rounds; ++i)); do
    [[ $(cfg "$dir" --show "$tove") == "$last_tove" ]] || lost=$((lost + 1))
    [[ $(cfg "$dir" --show "$zub") == "$last_zub" ]] || lost=$((lost + 1))
    last_tove=$prefix$i
    [[ $tove == MaxLines ]] && last_tove=$((1000 + i))
    last_zub=$prefix$i
    cfg "$dir" --set "$tove=$last_tove" "$zub=$last_zub" 2>> "$work/errors" || lost=$((lost + 1))
    [[ $tove == SpellChecker ]] && last_tove=${last_tove^^}
  done
  echo "$lost" > "$work/lost-$prefix"
}

# Every --show whole: 18 lines, status 0, each loop's values of the forms
# it writes.
show_loop() {
  local bad=0 out dir
  while [[ ! -e $work/stop ]]; do
    for dir in "$d1" "$d2"; do
      if ! out=$(cfg "$dir" --show 2>&1); then
        bad=$((bad + 1))
        continue
      fi
      [[ $(grep -c . <<< "$out") == 18 ]] || bad=$((bad + 1))
      grep -qxE 'MaxLines=(1|10[0-9][0-9]|11[0-9][0-9])' <<< "$out" || bad=$((bad + 1))
      grep -qxE 'SpellChecker=(SS\.EXE|B[0-9]+)' <<< "$out" || bad=$((bad + 1))
      grep -qxE 'HelpLine1=(start|a[0-9]+)' <<< "$out" || bad=$((bad + 1))
      grep -qxE 'HelpLine2=(Not Defined!|b[0-9]+)' <<< "$out" || bad=$((bad + 1))
    done
  done
  echo "$bad" > "$work/bad-shows"
}

show_loop &
shows=$!
set_loop "$d1" MaxLines HelpLine1 a &
first=$!
set_loop "$d2" SpellChecker HelpLine2 b &
second=$!
wait "$first" "$second"
touch "$work/stop"
wait "$shows"
check "no update lost through d1 ($rounds rounds)" [ "$(cat "$work/lost-a")" == 0 ]
check "no update lost through d2 ($rounds rounds)" [ "$(cat "$work/lost-b")" == 0 ]
check "every --show beside them whole" [ "$(cat "$work/bad-shows")" == 0 ]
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
