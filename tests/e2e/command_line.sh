#!/usr/bin/env bash
# The command line as a user meets it, with the real program:
#  - every byte 0x20-0xFF of a file comes back through --show | --load -
#    under every locale, and a refused character changes nothing;
#  - without a terminal: standard output that cannot be written (a full
#    device, a closed descriptor) is an error; an escape in an argument comes
#    back quoted; a refused parameter is status 2 on standard error, while a
#    directory or NEW still needs a terminal; a settings text given back on
#    standard input restores the very bytes;
#  - in tmux: the abort and an error report stay readable on the normal
#    screen after the program has ended, with their exit statuses; an unset
#    TERM is named.
#
#   tests/e2e/command_line.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init command-line
mkdir -p "$work/plain"

# Runs the program in $work/plain without a terminal: status in $status,
# standard error in $work/err.
run() {
  (cd "$work/plain" && env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" "$@" </dev/null 2>"$work/err")
  status=$?
}
said() { grep -qF -- "$1" "$work/err"; }
status_is() { [[ $status == "$1" ]]; }
no_raw_controls() { ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$work/err"; }

# --- Standard output that cannot be written --------------------------------
run --set MaxLines=5 >&-
check "--set, which prints nothing, minds no closed standard output" status_is 0
for options in "--show" "--help" "--version"; do
  # shellcheck disable=SC2086
  run $options >/dev/full
  check "$options > /dev/full: status 1" status_is 1
  check "$options > /dev/full: says why" said "tovecfg: cannot write standard output: No space left on device"
done
run --show >&-
check "--show with standard output closed: status 1" status_is 1
check "--show with standard output closed: says why" said "tovecfg: cannot write standard output"

# --- What a message echoes ------------------------------------------------
run --show $'\e[31m' >/dev/null
check "an escape in a name: status 2" status_is 2
check "an escape in a name comes back quoted" said 'no setting is called "\e[31m"'
check "an escape in a name: no raw control on standard error" no_raw_controls
run --set "Program1=a"$'\e]2;X\a'"b" >/dev/null
check "an escape in a value comes back quoted" said 'Program1="a\e]2;X\ab"'
check "an escape in a value: no raw control on standard error" no_raw_controls

# --- Without a terminal ----------------------------------------------------
rm -f "$work/plain/"*.CFG
for parameter in nowhere --frob; do
  run "$parameter"
  check "'$parameter' without a terminal: status 2" status_is 2
  check "'$parameter' without a terminal: the abort and the parameter" \
    said "tovecfg: $parameter: Invalid Directory! - Aborting!"
done
run -- --help
check "-- --help (no such directory): status 2" status_is 2
mkdir -p "$work/plain/sub"
for parameter in sub NEW; do
  run "$parameter"
  check "'$parameter' without a terminal: status 1" status_is 1
  check "'$parameter' without a terminal: needs a terminal" said "needs a terminal"
done
no_files() { [[ -z $(find "$work/plain" -name '*.CFG') ]]; }
check "nothing created without a terminal" no_files

# --- A settings text on standard input -------------------------------------
(cd "$work/plain" && "$binary" --set WordWrap=Yes HelpLine1='Größe ½' MenuItem1='[E]dit' >/dev/null)
(cd "$work/plain" && cat TOVE.CFG ZUB.CFG) >"$work/bytes.before"
(cd "$work/plain" && LANG=C.UTF-8 "$binary" --show) >"$work/settings.txt"
(cd "$work/plain" && "$binary" --set WordWrap=No HelpLine1=x MaxLines=3 >/dev/null)
(cd "$work/plain" && LANG=C.UTF-8 "$binary" --load - <"$work/settings.txt" 2>"$work/err")
status=$?
check "--load - from standard input: status 0" status_is 0
(cd "$work/plain" && cat TOVE.CFG ZUB.CFG) >"$work/bytes.after"
check "--load - gives back the very bytes" cmp -s "$work/bytes.before" "$work/bytes.after"
printf 'MaxLines=5\nMaxLines=6\n' >"$work/twice.txt"
(cd "$work/plain" && "$binary" --load "$work/twice.txt" 2>"$work/err")
status=$?
check "a name given twice: status 2" status_is 2
(cd "$work/plain" && cat TOVE.CFG ZUB.CFG) >"$work/bytes.after"
check "a name given twice writes nothing" cmp -s "$work/bytes.before" "$work/bytes.after"

# --- Every byte 0x20-0xFF comes back, whatever the locale -----------------
# Files as a writer elsewhere may leave them: every byte from 0x20 to 0xFF in
# the texts, a MaxLines out of range, a Yes/No that is neither, FileNames
# that are not the files' paths.
counted() { # counted FIRST LAST: the counted string of bytes FIRST..LAST
  local i
  printf '%b' "\\x$(printf %02x $(($2 - $1 + 1)))"
  for ((i = $1; i <= $2; i++)); do printf '%b' "\\x$(printf %02x "$i")"; done
}
zeros() { head -c "$1" /dev/zero; }
odd_files() { # odd_files DIRECTORY
  {
    counted 0x41 0x5a && zeros 4                                     # Header
    counted 0x61 0x7a && zeros 34                                    # FileName
    counted 0x80 0xa7                                                # SpellChecker
    printf '\x30\x75'                                                # MaxLines 30000
    counted 0xa8 0xde                                                # EditorCommand
    printf '\x02es\x00' && printf '\x03No \x03Yes\x03Yes\x03No \x03Yes'
  } >"$1/TOVE.CFG"
  {
    counted 0x41 0x5a && zeros 4
    counted 0x61 0x7a && zeros 34
    counted 0x20 0x47 && counted 0x48 0x6f && counted 0x70 0x97
    counted 0x98 0xbf && counted 0xc0 0xe7 && counted 0xe8 0xff && zeros 16
    counted 0x41 0x4f && counted 0x7f 0x7f && zeros 14 && counted 0x81 0x87 && zeros 8
  } >"$1/ZUB.CFG"
}
bytes_of() { (cd "$1" && cat TOVE.CFG ZUB.CFG | od -An -tx1); }
mkdir -p "$work/locales" "$work/odd"
localedef -i en_US -f ISO-8859-1 "$work/locales/en_US.ISO-8859-1" 2>/dev/null
check "an ISO-8859-1 locale is made" [ -d "$work/locales/en_US.ISO-8859-1" ]
for locale in C.UTF-8 C unset POSIX en_US.ISO-8859-1; do
  odd_files "$work/odd"
  bytes_of "$work/odd" >"$work/odd.before"
  lang=(LANG="$locale")
  [[ $locale == unset ]] && lang=()
  in_locale() { (cd "$work/odd" && env -i PATH=/usr/bin:/bin LOCPATH="$work/locales" "${lang[@]}" "$binary" "$@"); }
  in_locale --show >"$work/odd.txt" 2>"$work/err"
  shown=$?
  in_locale --load - <"$work/odd.txt" 2>>"$work/err"
  status=$?
  check "$locale: --show | --load - is status 0" status_is 0
  bytes_of "$work/odd" >"$work/odd.after"
  check "$locale: --show | --load - leaves every byte" cmp -s "$work/odd.before" "$work/odd.after"
  if [[ $locale == C.UTF-8 ]]; then
    check "$locale: --show prints every setting" [ "$shown" = 0 ]
  elif [[ $locale == *ISO-8859-1 ]]; then
    check "$locale: --show prints what the locale spells" grep -q $'^MenuItem3=\xfc\xe9\xe2\xe4\xe0\xe5\xe7$' "$work/odd.txt"
  fi
  if [[ $locale != C.UTF-8 ]]; then
    check "$locale: --show names what it cannot spell, status 1" [ "$shown" = 1 ]
    check "$locale: --show names the setting and its character" said "Program3: not shown: its character U+"
  fi
  in_locale --set 'SpellChecker=a♪b' 2>"$work/err"
  status=$?
  check "$locale: --set with ♪ is status 2" status_is 2
  bytes_of "$work/odd" >"$work/odd.after"
  check "$locale: --set with ♪ changes nothing" cmp -s "$work/odd.before" "$work/odd.after"
  if [[ $locale == C.UTF-8 ]]; then
    check "$locale: ♪ is named with its reason" \
      said '"♪" (U+266A) is the code page'"'"'s control code 0x0D, which the forms refuse'
  fi
done

# --- In a terminal: what ended the program outlives the screen -------------
start_program "$binary" xterm-256color C.UTF-8 80 25 "$work/abort" nowhere
check "the abort in a terminal ends" wait_until ended
check "the abort in a terminal: status 2" [ "$(cat "$work/status" 2>/dev/null)" = 2 ]
expect "the abort stays on the normal screen" "tovecfg: nowhere: Invalid Directory! - Aborting!"

mkdir -p "$work/short"
head -c 100 /dev/zero >"$work/short/TOVE.CFG"
start_program "$binary" xterm-256color C.UTF-8 120 25 "$work/short"
wait_for "Important Message" && send_bytes $'\r'
wait_until first_stage && send_bytes x
wait_for "An ERROR has occured!" && send_bytes x
check "a short TOVE.CFG: the program ends" wait_until ended
check "a short TOVE.CFG: status 0, as the report always ends" [ "$(cat "$work/status" 2>/dev/null)" = 0 ]
expect "the error report's words stay on the normal screen" \
  "tovecfg: $work/short/TOVE.CFG: Error: 100 (Disk read error)"

start_program "$binary" "" C.UTF-8 80 25 "$work/noterm"
check "TERM empty: the program ends" wait_until ended
expect "TERM empty: says so" "TERM is not set"
check "TERM empty: status 1" [ "$(cat "$work/status" 2>/dev/null)" = 1 ]

rm -f "$work/ended"
start_pane 80 25 "TERM=\$(printf 'x\\033]2;Y\\007') $(printf %q "$binary") 2>$work/err; echo ended > $work/ended"
check "an unknown TERM: the program ends" wait_until ended
check "an unknown TERM comes back quoted" said 'the terminal type "x\e]2;Y\a" is unknown'
check "an unknown TERM: no raw control on standard error" no_raw_controls

e2e_finish
