#!/usr/bin/env bash
# The docs check against a small tree of its own: each road below either
# passes or fails with the message given.
#   tests/check_roads.sh CHECKER
# The roads are Markdown: their backticks are code spans, not commands.
# shellcheck disable=SC2016
set -u
checker=${1:?usage: $0 CHECKER}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src/ui" "$work/src/pc"
cat >"$work/src/ui/menu.cpp" <<'CPP'
namespace ui {
namespace {
// Wait(1) in a comment, "Wait(2)" in a string: neither defines it.
int Pick(int item) { return item; }
}  // namespace
void Menu() {
  Pick(1);
  Draw(2);
}
}  // namespace ui
CPP
cat >"$work/src/pc/device.h" <<'CPP'
namespace pc {
void Draw(int rows);
struct Device {
  virtual void Wait(int ms) = 0;
};
}  // namespace pc
CPP
cat >"$work/src/pc/screen.cpp" <<'CPP'
namespace pc::screen {
void Screen::Present() const {}
Screen::Screen(int rows) : rows_{rows} {}
void Draw(int rows) {}
}  // namespace pc::screen
CPP

failures=0
# road (one line of hops), then the expected result: "ok" or a piece of the
# message.
cases=(
  '`src/ui/menu.cpp: Menu` → `Pick`|ok'
  '`src/ui/menu.cpp: Menu` → `ui::Pick` → `Device::Wait` → `Screen::Present`|ok'
  '`src/pc/screen.cpp: screen::Draw` → `Screen::Screen`|ok'
  '`src/ui/menu.cpp: Menu`; then, with no arrow, `Draw` and `Nowhere`|ok'
  'Starts → `src/ui/menu.cpp:\n   Menu` →\n  `Pick`|ok'
  '`src/ui/menu.cpp: Draw`|src/ui/menu.cpp does not define Draw'
  '`src/ui/menu.cpp: Wait`|src/ui/menu.cpp does not define Wait'
  '`src/pc/device.h: Draw`|src/pc/device.h does not define Draw'
  '`src/ui/menu.cpp: Menu` → `Draw`|src/ui/menu.cpp (the hop before) does not define Draw'
  '`src/ui/menu.cpp: Menu` → `Screen::Hide`|no file defines Screen::Hide'
  '`src/ui/menu.cpp: Menu` → `Device::Present`|no file defines Device::Present'
  '`src/ui/menu.cpp: pc::Menu`|src/ui/menu.cpp does not define pc::Menu'
  '`src/ui/gone.cpp: Menu`|src/ui/gone.cpp does not exist'
  '`Menu` → `Pick`|Menu follows no hop that names a file'
)
for case in "${cases[@]}"; do
  road=${case%|*}
  want=${case##*|}
  printf '# Doc\n\n`src/ui/menu.cpp: Nothing` outside a road is not read.\n\n## Road 1: a test\n\n%b\n\n## After\n\n`src/x.cpp: Y` →\n' \
    "$road" >"$work/doc.md"
  got=$(python3 "$checker" "$work/doc.md" "$work" 2>&1)
  status=$?
  if [ "$want" = ok ]; then
    [ $status -eq 0 ] && [ -z "$got" ] && result=ok || result="FAIL (status $status: $got)"
  else
    [ $status -eq 1 ] && [[ $got == *"$want"* ]] && result=ok || result="FAIL (status $status: $got)"
  fi
  echo "$result   $road => $want"
  [ "$result" = ok ] || failures=$((failures + 1))
done
echo "$failures failure(s)"
exit $((failures > 0))
