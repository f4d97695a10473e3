#!/usr/bin/env bash
# The README's pictures are what the program draws today: screen_pictures
# draws them afresh and each must equal the committed one byte for byte.
#
#   tests/screen_pictures.sh SCREEN_PICTURES PICTURE_DIR
set -u

tool=${1:?usage: $0 SCREEN_PICTURES PICTURE_DIR}
committed=${2:?usage: $0 SCREEN_PICTURES PICTURE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! "$tool" "$work"; then
  echo "FAIL screen_pictures draws nothing"
  exit 1
fi
failures=0
for picture in main_screen.svg settings_form.svg; do
  if cmp -s "$work/$picture" "$committed/$picture"; then
    echo "ok   $picture is current"
  else
    echo "FAIL $picture differs from what the program draws; draw it anew with: $tool $committed"
    failures=$((failures + 1))
  fi
done
echo "$failures failure(s)"
exit $((failures > 0))
