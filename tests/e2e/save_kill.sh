#!/usr/bin/env bash
# SIGKILL at random moments during Save: Force Save rewrites both files
# (without the "(New)" mark they were created with), and the program is
# killed at a random moment of it, many times over; in half the runs both
# files have a second link, so they are written in place. Each file must then be
# exactly the old one or exactly the new one, never anything between.
# Where strace can trace the program, every other run has each sync and
# rename slowed to 200 ms and each truncation held up for a second after it,
# so that the kills land inside the file work rather than around it (and a
# write that empties the old file first would be caught empty). A killed process cannot remove its temporary file;
# those are counted, not failed.
#
#   tests/e2e/save_kill.sh BINARY [RUNS [LANES [SEED]]]
#
# The runs are shared out over LANES tmux servers working side by side.
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY [RUNS [LANES [SEED]]]}")
runs=${2:-100}
lanes=${3:-10}
seed=${4:-$$}
e2e_init kill
echo "seed $seed"
slow_io=""
if strace -f -o /dev/null -e trace=write true 2>/dev/null; then
  slow_io="strace -f -o /dev/null -e trace=fsync,fdatasync,/^rename,ftruncate"
  slow_io+=" -e inject=fsync,fdatasync,/^rename:delay_enter=200000"
  slow_io+=" -e inject=ftruncate:delay_exit=1000000"
else
  echo "strace cannot trace here: every run at full speed"
fi

# Reaches the quit menu of a program started in DIRECTORY.
to_quit_menu() {
  start_program "$binary" xterm-256color C.UTF-8 80 25 "$1"
  wait_for "Important Message" || return 1
  send_bytes $'\r'
  wait_for "Display program information" || return 1
  send_bytes q
  wait_for "Force Save"
}

# The old files, created with defaults in DIRECTORY, and the new ones that
# Force Save writes there (the records hold their own path), into
# DIRECTORY/../old and ../new.
make_references() {
  local dir=$1 old=$1/../old new=$1/../new
  mkdir -p "$old" "$new"
  to_quit_menu "$dir" || return 1
  send_bytes n
  wait_until ended
  cp "$dir/TOVE.CFG" "$dir/ZUB.CFG" "$old/"
  to_quit_menu "$dir" || return 1
  send_bytes f
  wait_until ended
  cp "$dir/TOVE.CFG" "$dir/ZUB.CFG" "$new/"
  ! cmp -s "$old/TOVE.CFG" "$new/TOVE.CFG" && ! cmp -s "$old/ZUB.CFG" "$new/ZUB.CFG"
}

# One lane: its own tmux server and scratch directory, runs LANE, LANE +
# LANES, ... Each run kills at a moment drawn so that most fall near the
# two writes (each at the start of its one-second notice), the rest
# anywhere in the save.
kill_lane() {
  local number=${1#lane} run delay_ms
  enter_lane "$1"
  RANDOM=$((seed + number))
  mkdir -p "$work/files"
  if ! make_references "$work/files"; then
    echo "lane $number: no old and new files to compare with" >> "$root/problems"
    return
  fi
  for ((run = number; run < runs; run += lanes)); do
    rm -f "$work/files/"* "$work/files/".*.CFG.* "$work/"linked-*
    cp "$work/old/TOVE.CFG" "$work/old/ZUB.CFG" "$work/files/"
    # Half the runs give both files a second link: they are written in place.
    local linked=""
    if (((run / 2) % 2)); then
      linked=" (linked)"
      ln "$work/files/TOVE.CFG" "$work/linked-TOVE.CFG"
      ln "$work/files/ZUB.CFG" "$work/linked-ZUB.CFG"
    fi
    local slow=""
    ((run % 2)) && slow=$slow_io
    E2E_TOOL=$slow
    if ! to_quit_menu "$work/files"; then
      echo "run $run: no quit menu" >> "$root/problems"
      continue
    fi
    if [[ -n $slow ]]; then
      delay_ms=$((RANDOM % 2400))
    else
      case $((run % 3)) in
        0) delay_ms=$((RANDOM % 2300)) ;;
        1) delay_ms=$((RANDOM % 40)) ;;
        2) delay_ms=$((1000 + RANDOM % 60)) ;;
      esac
    fi
    local pid
    pid=$(program_pid)
    send_bytes f
    sleep "$((delay_ms / 1000)).$(printf '%03d' $((delay_ms % 1000)))"
    kill -KILL "$pid" 2>/dev/null
    wait_until ended
    local name verdict line="run $run at ${delay_ms} ms${slow:+ (slowed)}$linked:"
    for name in TOVE.CFG ZUB.CFG; do
      if cmp -s "$work/files/$name" "$work/old/$name"; then
        verdict=old
      elif cmp -s "$work/files/$name" "$work/new/$name"; then
        verdict=new
      else
        verdict=TORN
      fi
      line+=" $name $verdict"
    done
    line+=" temporary files $(find "$work/files" -name '.*.CFG.*' | wc -l)"
    echo "$line" >> "$root/results"
  done
  tm kill-server 2>/dev/null
}

mapfile -t lane_names < <(seq -f 'lane%g' 0 $((lanes - 1)))
run_lanes kill_lane "${lane_names[@]}"

[[ -s $root/problems ]] && { cat "$root/problems"; fail "some lanes or runs never reached the quit menu"; }
results=$(cat "$root/results" 2>/dev/null)
done_runs=$(grep -c . <<< "$results")
echo "$results" | grep TORN
check "$done_runs of $runs runs killed during Save" [ "$done_runs" -ge "$runs" ]
check "every file old or new after every kill" [ -z "$(grep TORN <<< "$results")" ]
echo "TOVE.CFG old/new: $(grep -c 'TOVE.CFG old' <<< "$results")/$(grep -c 'TOVE.CFG new' <<< "$results")," \
  "ZUB.CFG old/new: $(grep -c 'ZUB.CFG old' <<< "$results")/$(grep -c 'ZUB.CFG new' <<< "$results")," \
  "runs leaving a temporary file: $(grep -vc 'temporary files 0' <<< "$results")"
e2e_finish
