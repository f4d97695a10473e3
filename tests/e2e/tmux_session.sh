# Shared set-up of the end-to-end scripts, sourced with a name for the
# private tmux server: a scratch directory ($work), the failure count, tm()
# for the private server, and the clean-up of both when the script ends.
socket="tovecfg-$1-$$"
work=$(mktemp -d)
failures=0

tm() { tmux -L "$socket" "$@"; }
cleanup() {
  tm kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
