#!/usr/bin/env bash
# One terminal of the end-to-end matrix: the real terminal device under a
# given TERM and locale, in tmux.
#  - Keys: every key the terminal's terminfo entry names (F1-F10, arrows,
#    Home/End/PgUp/PgDn, Ins/Del, Shift-Tab, Backspace), the Esc key, Alt and
#    Ctrl letters, sent as that terminal's own bytes to a probe that reports
#    the PC key each one became.
#  - The program: the start-up message, the main screen and a popup in the
#    terminal's glyphs (or their ASCII stand-ins without UTF-8), the bar and
#    two forms driven with the terminal's keys, a click where the terminal
#    reports the mouse, and after the quit menu the terminal as it was:
#    normal screen, nothing of the program left on it, cursor shown, keypad
#    and mouse modes off, the same stty settings; no file written by No Save.
#  - Its bytes: every one the terminal's entry (or its family's modes)
#    licenses, read by the model of the entry (ENTRY_CHECK).
#
#   tests/e2e/terminal_matrix.sh BINARY KEY_PROBE TERM LOCALE ENTRY_CHECK
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"

binary=$(realpath "${1:?usage: $0 BINARY KEY_PROBE TERM LOCALE ENTRY_CHECK}")
probe=$(realpath "${2:?}")
term=${3:?}
locale=${4:?}
entry_check=$(realpath "${5:?}")
e2e_init "matrix-$term-${locale//./}"
E2E_ASCII_TOO=1
[[ $locale == *UTF-8 ]] && E2E_ASCII_TOO=0
say() { pass "$term $locale: $1"; }
tag="$term $locale"

# --- Keys -------------------------------------------------------------------
start_pane 80 25 "env -i TERM=$term LANG=$locale $(printf %q "$probe") $work/keys; echo done > $work/ended; exec sleep 600"
if ! wait_for "key probe: ~ ends"; then
  fail "$tag: the key probe did not start"
  e2e_finish
fi
touch "$work/keys"
sent=0
lines_are() { [[ $(wc -l < "$work/keys") -ge $1 ]]; }
# probe_key NAME BYTES WANT: WANT is "scan character" as the probe writes them.
probe_key() {
  local name=$1 bytes=$2 want=$3 got
  if [[ -z $bytes ]]; then
    echo "--   $tag: $name: the terminal has no such key"
    return
  fi
  send_bytes "$bytes"
  sent=$((sent + 1))
  wait_until lines_are "$sent"
  got=$(sed -n "${sent}p" "$work/keys")
  if [[ $got == "$want" ]]; then
    pass "$tag: $name"
  else
    fail "$tag: $name ($(printf %q "$bytes")) gave '$got', want '$want'"
    # Resynchronise on what has arrived so far.
    sent=$(wc -l < "$work/keys")
  fi
}
for n in 1 2 3 4 5 6 7 8 9 10; do
  probe_key "F$n (kf$n)" "$(cap_bytes "$term" "kf$n")" "$((58 + n)) 0"
done
probe_key "Up (kcuu1)" "$(cap_bytes "$term" kcuu1)" "72 0"
probe_key "Down (kcud1)" "$(cap_bytes "$term" kcud1)" "80 0"
probe_key "Left (kcub1)" "$(cap_bytes "$term" kcub1)" "75 0"
probe_key "Right (kcuf1)" "$(cap_bytes "$term" kcuf1)" "77 0"
probe_key "Home (khome)" "$(cap_bytes "$term" khome)" "71 0"
probe_key "End (kend)" "$(cap_bytes "$term" kend)" "79 0"
probe_key "PgUp (kpp)" "$(cap_bytes "$term" kpp)" "73 0"
probe_key "PgDn (knp)" "$(cap_bytes "$term" knp)" "81 0"
probe_key "Ins (kich1)" "$(cap_bytes "$term" kich1)" "82 0"
probe_key "Del (kdch1)" "$(cap_bytes "$term" kdch1)" "83 0"
probe_key "Shift-Tab (kcbt)" "$(cap_bytes "$term" kcbt)" "15 0"
probe_key "Backspace (kbs)" "$(cap_bytes "$term" kbs)" "0 8"
probe_key "Tab" $'\t' "0 9"
probe_key "Enter" $'\r' "0 13"
probe_key "Esc alone" $'\e' "0 27"
probe_key "Alt-A" $'\ea' "30 0"
probe_key "Alt-M" $'\em' "50 0"
probe_key "Alt-Q" $'\eq' "16 0"
probe_key "Alt-X" $'\ex' "45 0"
probe_key "Ctrl-A" $'\x01' "0 1"
probe_key "Ctrl-C (no signal)" $'\x03' "0 3"
probe_key "Ctrl-Q (no flow control)" $'\x11' "0 17"
probe_key "Ctrl-S (no flow control)" $'\x13' "0 19"
probe_key "Ctrl-Z (no suspend)" $'\x1a' "0 26"
probe_key "Ctrl-\\ (no quit signal)" $'\x1c' "0 28"
send_bytes "~"
if wait_until ended; then say "the probe ends"; else fail "$tag: the probe did not end"; fi

# --- The program ------------------------------------------------------------
E2E_PRE=$(after_recording)
start_program "$binary" "$term" "$locale" 80 25
record_sent
E2E_PRE=
expect_glyphs "$tag: start-up message frame" 9 \
  "               ┌───────────── Important Message ─────────────┐"
expect_glyphs "$tag: start-up message bottom" 19 \
  "               └──────────────* Press Any Key *──────────────┘"
send_bytes $'\r'
expect_row "$tag: help line of About" 25 " Display program information and Copyright"
expect_row "$tag: title row" 1 " TOVE/ZUB Configuration .05  (Incomplete Version)"
expect_row "$tag: menu bar" 2 "  About   EdOptions   External   Colors    Help    Dos   List   Quit"
expect_glyphs "$tag: shaded background" 3 "$(printf '▒%.0s' $(seq 80))"
if [[ $(pane_modes) == 1* || -z $(cap_bytes "$term" smcup) ]]; then
  say "alternate screen where the terminal has one"
else
  fail "$tag: the terminal has an alternate screen, the program is not on it"
fi

send_cap "$term" kcuf1
expect_row "$tag: Right (kcuf1) moves to EdOptions" 25 " Set Max lines allowed, and other Editor options"
send_cap "$term" kcub1
expect_row "$tag: Left (kcub1) moves back to About" 25 " Display program information and Copyright"
if [[ -n $(cap_bytes "$term" kcbt) ]]; then
  send_cap "$term" kcbt
  expect_row "$tag: Shift-Tab (kcbt) wraps round to Quit" 25 \
    " Exit program, Save or No Save option - ESC aborts Exit"
  send_bytes $'\t'
  expect_row "$tag: Tab wraps forward to About" 25 " Display program information and Copyright"
fi
# Back to a known bar item whatever the keys above did.
on_edoptions() {
  row_is 25 " Set Max lines allowed, and other Editor options" && return
  send_cap "$term" kcuf1
  sleep 0.1
  false
}
wait_until on_edoptions
send_cap "$term" kcud1
# (A shadow to the right and below the popup is no part of it: it shows
# dimmed on colour terminals and blank on monochrome ones.)
expect_glyphs "$tag: Down (kcud1) opens the Options popup" 4 "▒▒▒▒▒▒▒▒▒│ Maxlines        ► │"
expect_glyphs "$tag: the popup's frame" 3 "▒▒▒▒▒▒▒▒▒┌───────────────────┐"
send_cap "$term" kcud1
expect_row "$tag: Down in the popup" 25 " Set options: Ruler, AutoSave, BAKups, etc..."
send_cap "$term" kcuu1
expect_row "$tag: Up in the popup" 25 " Set the maximum number of text lines allowed in editor"
send_bytes $'\e'
expect_glyphs "$tag: Esc closes the popup" 4 "$(printf '▒%.0s' $(seq 80))"

# A form answers the terminal's editing keys: the spell checker's field
# (row 13 from column 17; typed letters come out in capitals, overwriting
# until Ins), left with Esc.
field_is() { [[ $(cells 13 17 8) == "$1" ]]; }
expect_field() { # expect_field WHAT TEXT
  if wait_until field_is "$(printf '%-8s' "$2")"; then pass "$tag: $1"; else fail "$tag: $1: field '$(cells 13 17 8)', want '$2'"; fi
}
send_bytes eo
expect_field "the spell-checker form" "SS.EXE"
send_bytes abc
expect_field "typing replaces the field" "ABC"
has() { for cap in "$@"; do [[ -n $(cap_bytes "$term" "$cap") ]] || return 1; done; }
if has khome kdch1 kend kich1; then
  send_cap "$term" khome
  send_cap "$term" kdch1
  expect_field "Home (khome), Del (kdch1)" "BC"
  send_cap "$term" kend
  send_bytes d
  expect_field "End (kend)" "BCD"
  send_cap "$term" khome
  send_cap "$term" kich1
  send_bytes x
  expect_field "Ins (kich1) inserts" "XBCD"
  send_cap "$term" kend
fi
send_cap "$term" kbs
expect_field "Backspace (kbs)" "$(has khome kdch1 kend kich1 && echo XBC || echo AB)"
send_bytes $'\e'
expect_row "$tag: Esc leaves the form" 25 " Set any External programs allowed for TOVE and ZUB"
# F10 and Shift-Tab in the editor options form.
send_bytes op
expect_row "$tag: the editor options form" 25 " Starts editor with Word Wrap ON, default is OFF"
send_cap "$term" kf10
expect_row "$tag: F10 (kf10) shows the editor command" 25 " Editor Command:"
send_cap "$term" kcud1
expect_row "$tag: Down (kcud1) to the next field" 25 " Automaticaly saves your file every 500 characters typed"
if has kcbt; then
  send_cap "$term" kcbt
  expect_row "$tag: Shift-Tab (kcbt) back to the first" 25 " Starts editor with Word Wrap ON, default is OFF"
fi
send_bytes $'\e'
expect_row "$tag: Esc leaves the form" 25 " Set Max lines allowed, and other Editor options"

# Mouse reports as the terminal's family or entry has them (tmux shows any
# report, button events, normal, SGR): SGR ones
# (button events, 1002), normal ones (1000) on the Linux console, none
# where neither names the mouse.
case $term in
  xterm* | tmux* | screen*) want_mouse=1101 ;;
  linux*) want_mouse=1010 ;;
  *) want_mouse=0000 ;;
esac
if [[ $(pane_modes) == *"$want_mouse" ]]; then say "mouse modes $want_mouse"; else fail "$tag: mouse modes $(pane_modes), want $want_mouse"; fi
if [[ $want_mouse != 0000 ]]; then
  click 45 2
  expect "$tag: a click on Help shows the help screen" "General Help"
  send_bytes x
  expect_row "$tag: a key goes back to the bar, on Help" 25 " Display a brief Help screen"
fi

before=$(cat "$work/files/TOVE.CFG" "$work/files/ZUB.CFG" | md5sum)
send_bytes q
expect_glyphs "$tag: the quit menu's check mark" 6 64 "│ No Save √  │"
send_bytes n
if wait_until ended; then say "No Save ends the program"; else fail "$tag: the program did not end"; fi
check "$tag: exit status 0" [ "$(cat "$work/status" 2>/dev/null)" = 0 ]
check "$tag: No Save wrote nothing" [ "$before" = "$(cat "$work/files/TOVE.CFG" "$work/files/ZUB.CFG" | md5sum)" ]
check "$tag: stty settings as before" cmp -s "$work/stty.before" "$work/stty.after"
check "$tag: normal screen, cursor shown, keypad and mouse modes off" modes_are "0 1 00 0000"
program_wiped() { ! screen | grep -qE 'TOVE/ZUB|Exit program|▒|aaaa'; }
check "$tag: nothing of the program left on the screen" wait_until program_wiped
check_sent "$tag: the bytes sent are the entry's" "$entry_check" "$term" "$locale"

e2e_finish
