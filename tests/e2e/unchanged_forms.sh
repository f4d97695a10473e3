#!/usr/bin/env bash
# A form accepted without a change takes nothing from another writer: on
# fresh files (the defaults, stored unpadded), each form of both files is
# accepted as it stands, a --set then changes settings of both files, and
# Save or Force Save keeps every value the --set stored.
#
#   tests/e2e/unchanged_forms.sh BINARY
set -u
here=$(dirname "$0")
# shellcheck source=e2e_lib.sh
source "$here/e2e_lib.sh"
binary=$(realpath "${1:?usage: $0 BINARY}")
e2e_init unchanged
files=$root/files
mkdir -p "$files"

cfg() { env -i PATH=/usr/bin:/bin LANG=C.UTF-8 "$binary" --dir "$files" "$@"; }

# accept_unchanged FORM: the form's keys from the main bar, accepted as it
# stands (Enter through a one-field form, Ctl-W on a screen of fields).
accept_unchanged() {
  case $1 in
    maxlines)
      send_bytes om
      wait_for "Enter then number of lines you"
      send_bytes $'\r'
      wait_gone "Enter then number of lines you"
      ;;
    options)
      send_bytes op
      wait_for "Editor Startup Options"
      send_bytes $'\x17'
      wait_gone "Editor Startup Options"
      ;;
    spell)
      send_bytes eo
      wait_for "Checker to be used"
      send_bytes $'\r'
      wait_gone "Checker to be used"
      ;;
    external)
      send_bytes eu
      wait_for "Not Defined!"
      send_bytes $'\r\r\r\r\r\r\r\r\r'
      wait_gone "Not Defined!"
      ;;
  esac
}

for form in maxlines options spell external; do
  for end in s f; do
    what="$form accepted unchanged, then --set, then ${end/s/Save}"
    what=${what/%f/Force Save}
    rm -f "$files/TOVE.CFG" "$files/ZUB.CFG"
    start_program "$binary" xterm-256color C.UTF-8 80 25 "$files"
    expect "$what: start-up message" "Important Message"
    send_bytes $'\r'
    expect "$what: main screen" "Display program information and Copyright"
    accept_unchanged "$form"
    check "$what: --set meanwhile" cfg --set SpellChecker=ASPELL MaxLines=2222 AutoSave=Yes \
      Program1=LINT.EXE 'HelpLine1=Lint it' 'MenuItem2=[Z]ap'
    send_bytes q
    expect "$what: quit menu" "Force Save"
    send_bytes "$end"
    if wait_until ended; then pass "$what: ended"; else fail "$what: still running"; fi
    expect_setting "$what: SpellChecker kept" "$files" SpellChecker "ASPELL"
    expect_setting "$what: MaxLines kept" "$files" MaxLines "2222"
    expect_setting "$what: AutoSave kept" "$files" AutoSave "Yes"
    expect_setting "$what: EditorCommand follows the options" "$files" EditorCommand "AUTOSAVE "
    expect_setting "$what: Program1 kept" "$files" Program1 "LINT.EXE"
    expect_setting "$what: HelpLine1 kept" "$files" HelpLine1 "Lint it"
    expect_setting "$what: MenuItem2 kept" "$files" MenuItem2 "[Z]ap"
  done
done
e2e_finish
