#!/usr/bin/env bash
# Renders the man page as the user's manual in plain text (TOVECFG.DOC):
# UTF-8, 78 columns, no hyphenation, and neither overstrikes nor escape
# sequences, so any pager or editor shows it as it is.
#   tools/render-manual.sh MAN_PAGE OUTPUT
set -euo pipefail
usage="usage: $0 MAN_PAGE OUTPUT"
man_page=${1:?$usage}
output=${2:?$usage}
LC_ALL=C.UTF-8 groff -man -Tutf8 -P-cbou -rLL=78n -rHY=0 "$man_page" >"$output.tmp"
mv "$output.tmp" "$output"
