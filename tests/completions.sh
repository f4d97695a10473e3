#!/usr/bin/env bash
# The shell completions, each in its own shell, on one table of command lines:
# bash by calling the completion function as readline would (bash-completion
# loaded), zsh by typing a Tab into its completion system on a
# pseudo-terminal (tests/zsh_complete.zsh), and fish by its own `complete -C`. zsh and fish are skipped where not installed.
#
#   tests/completions.sh COMPLETION_DIR   # the filled-in scripts
set -u

scripts=$(realpath "${1:?usage: $0 COMPLETION_DIR}")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/sub" "$work/other"
touch "$work/settings.txt"
cd "$work" || exit 1
failures=0

# The candidates bash offers for LINE, one a line.
offers_bash() {
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/tovecfg.bash"
    compopt() { :; }
    COMP_LINE=$2 COMP_POINT=${#2}
    # Readline splits words at blanks and at "=".
    read -ra COMP_WORDS <<<"${2//=/ = }"
    [[ $2 == *[\ =] ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _tovecfg
    printf "%s\n" "${COMPREPLY[@]}"' bash "$scripts" "$1"
}

offers_zsh() {
  timeout 20 zsh -f "$here/zsh_complete.zsh" "$scripts" "$1" "$work/zsh-offers"
  [ -e "$work/zsh-offers" ] && cat "$work/zsh-offers" && rm "$work/zsh-offers"
}

# fish offers the whole token, a description after a tab, and directories
# with a slash; the table wants what is offered after the token's `=`.
offers_fish() {
  local last=${1##* } prefix=
  [[ $last == *=* ]] && prefix=${last%%=*}=
  # shellcheck disable=SC2016 # fish expands them
  fish -N -c 'source $argv[1]/tovecfg.fish; complete -C $argv[2]' "$scripts" "$1" |
    sed -e 's/\t.*//' -e 's|/$||' -e "s|^$prefix||"
}

# LINE | offered | not offered; "(nothing)" offered means nothing at all.
cases=(
  "tovecfg --set Max|MaxLines=|"
  "tovecfg --set |WordWrap= MenuItem3= SpellChecker=|EditorCommand= WordWrap"
  "tovecfg --set WordWrap=Yes Auto|AutoSave=|"
  "tovecfg --show |EditorCommand MaxLines Program1|MaxLines="
  "tovecfg --show MaxLines |(nothing)|"
  "tovecfg --set WordWrap=|Yes No|"
  "tovecfg --set restorescreen=|Yes No|"
  "tovecfg --set MaxLines=||Yes No"
  "tovecfg |NEW sub other|settings.txt"
  "tovecfg -|--help -h --version --show --set --load --dir --|"
  "tovecfg -- |NEW sub|settings.txt"
  "tovecfg --dir |sub other|settings.txt NEW"
  "tovecfg --dir=|sub|settings.txt"
  "tovecfg --dir sub |--show --set --load|--help"
  "tovecfg --load |settings.txt sub -|"
  "tovecfg --load=|settings.txt|"
  "tovecfg --help |(nothing)|"
)

check_shell() {
  local shell=$1 entry line want refuse offered word ok
  for entry in "${cases[@]}"; do
    IFS='|' read -r line want refuse <<<"$entry"
    offered=$("offers_$shell" "$line" 2>&1)
    ok=1
    if [[ $want == "(nothing)" ]]; then
      [[ -z $offered ]] || ok=0
    else
      for word in $want; do grep -qxF -- "$word" <<<"$offered" || ok=0; done
    fi
    for word in $refuse; do grep -qxF -- "$word" <<<"$offered" && ok=0; done
    if ((ok)); then
      echo "ok   $shell: '$line'"
    else
      echo "FAIL $shell: '$line' offers: ${offered//$'\n'/ }"
      failures=$((failures + 1))
    fi
  done
}

if command -v shellcheck >/dev/null; then
  if shellcheck "$scripts/tovecfg.bash"; then
    echo "ok   shellcheck finds nothing in the bash completion"
  else
    echo "FAIL shellcheck finds something in the bash completion"
    failures=$((failures + 1))
  fi
fi
if [ -r /usr/share/bash-completion/bash_completion ]; then
  check_shell bash
else
  echo "skip bash: bash-completion is not installed"
fi
for shell in zsh fish; do
  if command -v "$shell" >/dev/null; then check_shell "$shell"; else echo "skip $shell: not installed"; fi
done

echo "$failures failure(s)"
exit $((failures > 0))
