# Types LINE and a Tab into an interactive zsh on a pseudo-terminal, with the
# completion system loaded from SCRIPTS_DIR, and writes every candidate the
# completion adds that survives zsh's own filtering by the typed prefix, with
# its suffix, to OFFERS (one a line; nothing offered: no file).
#
#   zsh -f tests/zsh_complete.zsh SCRIPTS_DIR LINE OFFERS
zmodload zsh/zpty
scripts=$1 line=$2 offers=$3
capture=$offers.capture
rm -f $offers $offers.done
cat >$capture <<'END'
compadd() {
  # Lookups into arrays add nothing: the real compadd serves them alone.
  if [[ ${@[1,(i)(-|--)]} == *-(O|A|D)\ * ]]; then builtin compadd "$@"; return; fi
  local -a hits suffix
  zparseopts -E S:=suffix
  builtin compadd -A hits "$@"
  (( $#hits )) && print -rl -- ${^hits}${suffix[2]} >>$OFFERS
  builtin compadd "$@"
}
END
zpty -b shell zsh -f -i
# zle drops what is typed before its first prompt: wait for the set-up's mark.
zpty -w shell "OFFERS=${(q)offers}; fpath=(${(q)scripts} \$fpath); autoload -Uz compinit; compinit -u -D; source ${(q)capture}; print READ''Y"
zpty -r shell _ '*READY*'
zpty -n -w shell "$line"$'\t'
zpty -w shell $'\C-u'"print done >${(q)offers}.done"
for _ in {1..400}; do [[ -e $offers.done ]] && break; sleep 0.05; done
zpty -d shell
rm -f $capture $offers.done
