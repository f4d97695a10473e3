#!/usr/bin/env bash
# Two --set runs released in the same instant on different settings of the
# same two files, round after round: over files that are there, over a
# directory holding neither (both runs then race to create them), and over
# files with a second link in another directory, each run working through
# one of the two. Every round must keep both runs' changes, and each file
# must stay whole. All of it once as it is, and once for each mode of the
# lock seam: directory locks that keep nobody else out (as on NFS, seen
# from another client), and file locks refused. Where file locks are
# refused, nothing can lock a file reached through two directories: a
# writer there says it wrote without a lock.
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
  local first_dir=$1 second_dir=$2 round=$3 seam=$4 gate=$work/gate
  rm -f "$gate"
  mkfifo "$gate"
  exec 3<> "$gate"
  (read -r _ < "$gate" && exec env -i PATH="${first_path:-/usr/bin:/bin}" LANG=C.UTF-8 TOVECFG_LOCK_SEAM="$seam" \
    "$binary" --dir "$first_dir" --set "MaxLines=$((round + 1))" "Program1=P$round" 2> /dev/null) &
  local first=$!
  (read -r _ < "$gate" && exec env -i PATH=/usr/bin:/bin LANG=C.UTF-8 TOVECFG_LOCK_SEAM="$seam" \
    "$binary" --dir "$second_dir" --set WordWrap=Yes "Program2=Q$round" 2> /dev/null) &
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

# One round: both changes of both runs in the files, each file its size,
# no temporary left; linked files keep their second link.
round() {
  local dir=$1 other=$2 round=$3 seam=$4 lost="" name
  race "$dir" "$other" "$round" "$seam" || lost+=" exit-status"
  [[ $(setting "$dir" MaxLines) == $((round + 1)) ]] || lost+=" MaxLines"
  [[ $(setting "$dir" Program1) == "P$round"* ]] || lost+=" Program1"
  [[ $(setting "$dir" WordWrap) == Yes ]] || lost+=" WordWrap"
  [[ $(setting "$dir" Program2) == "Q$round"* ]] || lost+=" Program2"
  [[ $(stat -c %s "$dir/TOVE.CFG" 2> /dev/null) == 215 ]] || lost+=" TOVE.CFG-torn"
  [[ $(stat -c %s "$dir/ZUB.CFG" 2> /dev/null) == 386 ]] || lost+=" ZUB.CFG-torn"
  [[ -z $(find "$dir" "$other" -name '.*.CFG.*') ]] || lost+=" temporary-file-left"
  if [[ $dir != "$other" ]]; then
    for name in TOVE.CFG ZUB.CFG; do
      [[ $dir/$name -ef $other/$name ]] || lost+=" $name-link-broken"
    done
  fi
  [[ -z $lost ]] && return 0
  echo "round $round${seam:+ ($seam)}:$lost"
  return 1
}

# Different current directories sharing a PATH: the files lie in a later
# PATH directory, where the first run, working from elsewhere, finds them;
# the second, working from the earlier PATH directory with a PATH of its
# own, finds nothing and makes the files there. The second's changes must
# be in its files, and each of the first's in whichever file it wrote: the
# earlier one (merged with the second's) or the later one.
path_round() {
  local round=$1 seam=$2 base=$work/path$1 lost="" setting_name dir
  mkdir -p "$base/elsewhere" "$base/early" "$base/late"
  env -i PATH=/usr/bin:/bin "$binary" --dir "$base/late" --set WordWrap=No Program2=none > /dev/null 2>&1
  first_path="$base/early:$base/late:/usr/bin:/bin" race "$base/elsewhere" "$base/early" "$round" "$seam" ||
    lost+=" exit-status"
  [[ $(setting "$base/early" WordWrap) == Yes ]] || lost+=" WordWrap"
  [[ $(setting "$base/early" Program2) == "Q$round"* ]] || lost+=" Program2"
  for setting_name in MaxLines Program1; do
    local want="P$round" found=""
    [[ $setting_name == MaxLines ]] && want=$((round + 1))
    for dir in early late; do
      [[ $(setting "$base/$dir" "$setting_name") == "$want"* ]] && found=$dir
    done
    [[ -n $found ]] || lost+=" $setting_name"
  done
  rm -rf "$base"
  [[ -z $lost ]] && return 0
  echo "round $round${seam:+ ($seam)}, current directories apart:$lost"
  return 1
}

for seam in "" remote-directories no-file-locks; do
  bad=0
  for ((r = 0; r < rounds; ++r)); do
    path_round "$r" "$seam" || bad=$((bad + 1))
  done
  what="$rounds rounds from current directories apart${seam:+, locks as with the seam $seam}"
  if ((bad == 0)); then pass "$what: no change lost"; else fail "$what: $bad lost a change"; fi
  for files in present absent linked; do
    if [[ $seam == no-file-locks && $files == linked ]]; then
      dir=$work/warned
      mkdir -p "$dir"
      env -i PATH=/usr/bin:/bin "$binary" --dir "$dir" --set WordWrap=No > /dev/null 2>&1
      ln "$dir/TOVE.CFG" "$work/warned-link"
      err=$(env -i PATH=/usr/bin:/bin TOVECFG_LOCK_SEAM=$seam "$binary" --dir "$dir" --set WordWrap=Yes 2>&1)
      check "file locks refused: a file with two links is written with a warning" \
        grep -qF "$dir/TOVE.CFG\": cannot be locked (No locks available), written without a lock" <<< "$err"
      rm -rf "$dir" "$work/warned-link"
      continue
    fi
    bad=0
    for ((r = 0; r < rounds; ++r)); do
      dir=$work/$files$r
      other=$dir
      mkdir -p "$dir"
      if [[ $files != absent ]]; then
        env -i PATH=/usr/bin:/bin "$binary" --dir "$dir" --set WordWrap=No Program2=none > /dev/null 2>&1
      fi
      if [[ $files == linked ]]; then
        other=$work/${files}-other$r
        mkdir -p "$other"
        ln "$dir/TOVE.CFG" "$other/TOVE.CFG"
        ln "$dir/ZUB.CFG" "$other/ZUB.CFG"
      fi
      round "$dir" "$other" "$r" "$seam" || bad=$((bad + 1))
      rm -rf "$dir" "$other"
    done
    what="$rounds rounds over files $files${seam:+, locks as with the seam $seam}"
    if ((bad == 0)); then
      pass "$what: no change lost, no file torn"
    else
      fail "$what: $bad lost a change or tore a file"
    fi
  done
done
e2e_finish
