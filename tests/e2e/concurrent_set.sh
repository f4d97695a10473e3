#!/usr/bin/env bash
# Two --set runs released in the same instant on different settings of the
# same two files, round after round: once over files that are there, once
# over a directory holding neither (both runs then race to create them).
# Every round must keep both runs' changes, and each file must stay whole.
#
#   tests/e2e/concurrent_set.sh BINARY [ROUNDS]
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY [ROUNDS]}")
rounds=${2:-100}
e2e_init concurrent

# Starts both runs blocked on a FIFO and lets them go together, each with a
# line of its own. The script holds the FIFO open for reading and writing
# from the start, so no run waits to open it and no write can find it
# without a reader.
blocked_on_fifo() { [[ $(cat "/proc/$1/wchan" 2> /dev/null) == *pipe_read ]]; }
race() {
  local dir=$1 round=$2 gate=$work/gate
  rm -f "$gate"
  mkfifo "$gate"
  exec 3<> "$gate"
  (read -r _ < "$gate" && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$dir" \
    --set "MaxLines=$((round + 1))" "Program1=P$round") &
  local first=$!
  (read -r _ < "$gate" && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$dir" \
    --set WordWrap=Yes "Program2=Q$round") &
  local second=$!
  # Both waiting in their read, as far as can be seen (a bounded look).
  local _
  for _ in $(seq 200); do
    blocked_on_fifo "$first" && blocked_on_fifo "$second" && break
    sleep 0.005
  done
  printf 'go\ngo\n' >&3
  wait "$first"
  local status_first=$?
  wait "$second"
  local status_second=$?
  exec 3>&-
  ((status_first == 0 && status_second == 0))
}

# One round: both changes of both runs in the files, each file its size.
round() {
  local dir=$1 round=$2 lost=""
  race "$dir" "$round" || lost+=" exit-status"
  [[ $(setting "$dir" MaxLines) == $((round + 1)) ]] || lost+=" MaxLines"
  [[ $(setting "$dir" Program1) == "P$round"* ]] || lost+=" Program1"
  [[ $(setting "$dir" WordWrap) == Yes ]] || lost+=" WordWrap"
  [[ $(setting "$dir" Program2) == "Q$round"* ]] || lost+=" Program2"
  [[ $(stat -c %s "$dir/TOVE.CFG" 2> /dev/null) == 215 ]] || lost+=" TOVE.CFG-torn"
  [[ $(stat -c %s "$dir/ZUB.CFG" 2> /dev/null) == 386 ]] || lost+=" ZUB.CFG-torn"
  [[ -z $(find "$dir" -name '.tovecfg-*') ]] || lost+=" temporary-file-left"
  [[ -z $lost ]] && return 0
  echo "round $round:$lost"
  return 1
}

for files in present absent; do
  bad=0
  for ((r = 0; r < rounds; ++r)); do
    dir=$work/$files$r
    mkdir -p "$dir"
    if [[ $files == present ]]; then
      env -i PATH=/usr/bin:/bin "$binary" --dir "$dir" --set WordWrap=No Program2=none > /dev/null 2>&1
    fi
    round "$dir" "$r" || bad=$((bad + 1))
    rm -rf "$dir"
  done
  if ((bad == 0)); then
    pass "$rounds rounds over files $files: no change lost, no file torn"
  else
    fail "$bad of $rounds rounds over files $files lost a change or tore a file"
  fi
done
e2e_finish
