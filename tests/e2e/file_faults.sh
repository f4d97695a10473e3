#!/usr/bin/env bash
# File faults with the real program in tmux, each ending on the error path
# (the error report, then the program ends with status 0), never hanging,
# never replacing or changing what stands under the file's name, and never
# leaving a temporary file:
#  - a full file system at Save (a small tmpfs when root, and a file size
#    limit with SIGXFSZ ignored);
#  - a read-only directory holding read-only files;
#  - a FIFO, a device, a directory and an unreadable file in place of
#    TOVE.CFG, with none along PATH.
# And a dangling symbolic link as TOVE.CFG is created through.
#
#   tests/e2e/file_faults.sh BINARY
#
# As root, the tmpfs lives in a mount namespace of the test's own, and the
# permission cases run the program as nobody (root may write anything): a
# copy of the binary and the cases' directories stand in a directory of mode
# 0755 under /tmp, since the build tree and TMPDIR may be private to root.
set -u
if [[ $(id -u) == 0 && -z ${TOVE_E2E_OWN_MOUNTS:-} ]] && unshare -m --propagation private true 2>/dev/null; then
  TOVE_E2E_OWN_MOUNTS=1 exec unshare -m --propagation private "$0" "$@"
fi
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init files
uid=$(id -u)
as_nobody="setpriv --reuid=65534 --regid=65534 --clear-groups"
# Where nobody can reach the program and the directories it is run in; empty
# (and the cases skipped with the reason) when that cannot be arranged.
public=
public_binary=
if [[ $uid == 0 ]]; then
  public=$(mktemp -d /tmp/tovecfg-e2e-public.XXXXXX) && chmod 755 "$public" &&
    cp "$binary" "$public/tovecfg" && chmod 755 "$public/tovecfg" &&
    $as_nobody test -x "$public/tovecfg" && public_binary=$public/tovecfg
  trap 'e2e_cleanup; [[ -n $public ]] && chmod -R u+rwx "$public" && rm -rf "$public"' EXIT
fi

# A pair of files as the program creates them, to copy from.
start_program "$binary" xterm-256color C.UTF-8 80 25 "$work/pair"
wait_for "Important Message" && send_bytes $'\r'
wait_for "Display program information" && send_bytes q
wait_for "No Save" && send_bytes n
wait_until ended
if [[ ! -s $work/pair/TOVE.CFG || ! -s $work/pair/ZUB.CFG ]]; then
  fail "no pair of files to start from"
  e2e_finish
fi

# Starts the program in DIRECTORY; with CHOICE, quits from the main menu
# with that quit-menu letter (f, s or n).
run_in() { # run_in DIRECTORY [CHOICE]
  start_program "$binary" xterm-256color C.UTF-8 80 25 "$1"
  wait_for "Important Message" && send_bytes $'\r'
  if (($# > 1)); then
    wait_for "Display program information" && send_bytes q
    wait_for "No Save" && send_bytes "$2"
  fi
}
# The error report in both its stages, each ended by a key; then the end.
expect_error_path() {
  local tag=$1 number
  if ! wait_until first_stage; then
    fail "$tag: no error report"
    return
  fi
  send_bytes x
  if wait_for "An ERROR has occured!"; then
    number=$(screen | sed -n 's/^Error: //p')
    pass "$tag: the error report (error $number)"
  else
    fail "$tag: no second error report"
  fi
  send_bytes x
  check "$tag: the program ends" wait_until ended
  check "$tag: with status 0" [ "$(cat "$work/status" 2>/dev/null)" = 0 ]
}
# Runs one case: the directory prepared, the program run, the error path,
# and the directory as it was.
fault_case() { # fault_case TAG DIRECTORY [CHOICE]
  local tag=$1 dir=$2 before
  shift 2
  before=$(fingerprint "$dir")
  run_in "$dir" "$@"
  expect_error_path "$tag"
  check "$tag: nothing replaced, changed or left behind" [ "$(fingerprint "$dir")" = "$before" ]
  E2E_PRE="" E2E_RUNNER=""
}
fresh_pair() { # fresh_pair DIRECTORY
  rm -rf "$1"
  mkdir -p "$1"
  cp "$work/pair/TOVE.CFG" "$work/pair/ZUB.CFG" "$1/"
}

# --- A full file system at Save ------------------------------------------------
if [[ $uid == 0 && -n ${TOVE_E2E_OWN_MOUNTS:-} ]]; then
  mkdir -p "$work/full"
  if mount -t tmpfs -o size=8k tmpfs "$work/full"; then
    cp "$work/pair/TOVE.CFG" "$work/pair/ZUB.CFG" "$work/full/"
    dd if=/dev/zero of="$work/full/filler" bs=4k 2>/dev/null
    fault_case "full tmpfs, Force Save" "$work/full" f
    tm kill-server  # the pane's shell stands in the directory
    umount "$work/full"
  else
    fail "cannot mount a small tmpfs as root"
  fi
fi
fresh_pair "$work/limit"
E2E_PRE="trap '' XFSZ; ulimit -f 0;"
fault_case "file size limit, Force Save" "$work/limit" f

# Runs fault_case as nobody when root (through the public copy), as the user
# otherwise; skips it with the reason when nobody cannot reach a copy.
permission_case() { # permission_case TAG DIRECTORY
  if [[ $uid != 0 ]]; then
    fault_case "$@"
  elif [[ -z $public_binary ]]; then
    echo "skip $1: nobody cannot run a copy of the program from a directory under /tmp"
  else
    local saved=$binary
    binary=$public_binary E2E_RUNNER=$as_nobody
    fault_case "$@"
    binary=$saved
  fi
}
# The base directory of the permission cases' directories.
permission_base() { if [[ -n $public_binary ]]; then echo "$public"; else echo "$work"; fi; }

# --- A read-only directory holding read-only files -----------------------------
dir=$(permission_base)/readonly
fresh_pair "$dir"
chmod 444 "$dir/TOVE.CFG" "$dir/ZUB.CFG"
chmod 555 "$dir"
permission_case "read-only directory and files" "$dir"

# --- Strange things in place of TOVE.CFG ---------------------------------------
odd() { # odd NAME [BASE]: a directory with only ZUB.CFG, TOVE.CFG to be made
  local base=${2:-$work}
  rm -rf "${base:?}/$1"
  mkdir -p "$base/$1"
  cp "$work/pair/ZUB.CFG" "$base/$1/"
  echo "$base/$1"
}
dir=$(odd fifo)
mkfifo "$dir/TOVE.CFG"
fault_case "a FIFO as TOVE.CFG" "$dir"

dir=$(odd device)
if [[ $uid == 0 ]]; then
  mknod "$dir/TOVE.CFG" c 1 3  # a null device of our own, safe to lose
  fault_case "a device as TOVE.CFG" "$dir"
else
  ln -s /dev/null "$dir/TOVE.CFG"
  fault_case "a link to /dev/null as TOVE.CFG" "$dir"
fi
check "/dev/null still a device" [ -c /dev/null ]

dir=$(odd directory)
mkdir "$dir/TOVE.CFG"
fault_case "a directory as TOVE.CFG" "$dir"

dir=$(odd unreadable "$(permission_base)")
cp "$work/pair/TOVE.CFG" "$dir/"
chmod 000 "$dir/TOVE.CFG"
permission_case "an unreadable TOVE.CFG" "$dir"

# --- A dangling symbolic link is created through ------------------------------
dir=$(odd dangling)
ln -s target.cfg "$dir/TOVE.CFG"
run_in "$dir" n
check "dangling link: the program ends normally" wait_until ended
still_link() { [[ -L $dir/TOVE.CFG && $(readlink "$dir/TOVE.CFG") == target.cfg ]]; }
target_made() { [[ -f $dir/target.cfg && $(stat -c %s "$dir/target.cfg") == 215 ]]; }
check "dangling link: still a link" still_link
check "dangling link: its target created as a 215-byte file" target_made

e2e_finish
