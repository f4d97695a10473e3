#include "platform/terminal_families.h"

#include <utility>

#include "platform/terminfo.h"

namespace pc {
namespace {

constexpr std::string_view kPasteOn = "\x1b[?2004h";
constexpr std::string_view kPasteOff = "\x1b[?2004l";

// The families tried here, by the start of the terminal type's name. GNU
// screen as Debian ships it passes 1002 and 1006 on; the Linux console
// knows only 9 and 1000.
struct Family {
  std::string_view prefix;
  MouseReports mouse;
  bool paste;
  bool cursor_shapes;
};
constexpr Family kFamilies[] = {
    {"xterm", MouseReports::kSgr, true, true},
    {"tmux", MouseReports::kSgr, true, true},
    {"screen", MouseReports::kSgr, true, false},
    {"linux", MouseReports::kNormal, false, false},
};

const Family* FamilyOf(std::string_view term) {
  for (const Family& family : kFamilies)
    if (term.starts_with(family.prefix)) return &family;
  return nullptr;
}

// An entry outside the families reports the mouse the way its kmous says,
// and names the SGR encoding in kmous or in XM (the string that starts it).
MouseReports MouseOfTheEntry() {
  const std::string kmous = WithoutPadding(Capability("kmous"));
  const bool sgr =
      kmous.starts_with("\x1b[<") || WithoutPadding(Capability("XM")).find("1006") != std::string::npos;
  if (sgr) return MouseReports::kSgr;
  return kmous.empty() ? MouseReports::kNone : MouseReports::kNormal;
}

}  // namespace

FamilyModes ModesOf(std::string_view term) {
  const Family* family = FamilyOf(term);
  FamilyModes modes;
  modes.mouse = MouseOfTheEntry();
  if (family != nullptr && modes.mouse != MouseReports::kSgr) modes.mouse = family->mouse;
  std::string begin = WithoutPadding(Capability("BE")), end = WithoutPadding(Capability("BD"));
  if ((begin.empty() || end.empty()) && family != nullptr && family->paste) {
    begin = kPasteOn;
    end = kPasteOff;
  }
  if (!begin.empty() && !end.empty()) {
    modes.paste_on = std::move(begin);
    modes.paste_off = std::move(end);
  }
  modes.cursor_shapes = !Capability("Ss").empty() || (family != nullptr && family->cursor_shapes);
  return modes;
}

std::string_view MouseOn(MouseReports reports) {
  switch (reports) {
    case MouseReports::kNormal: return "\x1b[?1000h";
    case MouseReports::kSgr: return "\x1b[?1002h\x1b[?1006h";
    case MouseReports::kNone: break;
  }
  return {};
}

std::string_view MouseOff(MouseReports reports) {
  switch (reports) {
    case MouseReports::kNormal: return "\x1b[?1000l";
    case MouseReports::kSgr: return "\x1b[?1006l\x1b[?1002l";
    case MouseReports::kNone: break;
  }
  return {};
}

}  // namespace pc
