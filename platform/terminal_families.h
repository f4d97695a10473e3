// The modes beyond a terminfo entry (private to platform/): mouse reports,
// bracketed paste and cursor shapes go to a terminal only where its entry
// names them or its family is one known and tested to have them, listed in
// one place.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// How the terminal is asked to report the mouse, if at all.
enum class MouseReports {
  kNone,
  // Normal tracking (1000), reports as ESC [ M and three bytes: press and
  // release, no motion; all the Linux console has besides X10 (9).
  kNormal,
  // Button-event tracking (1002) with the extended SGR encoding (1006):
  // press, release and drag apart, at any column.
  kSgr,
};

// The modes a terminal type gets beyond its entry's strings.
struct FamilyModes {
  MouseReports mouse = MouseReports::kNone;
  // Bracketed paste: pasted text between these, never as keys (empty: none).
  std::string paste_on, paste_off;
  // DECSCUSR cursor shapes.
  bool cursor_shapes = false;
};

// The modes of `term` with its entry loaded (kmous, XM, BE, BD, Ss).
FamilyModes ModesOf(std::string_view term);

// The bytes that start and end mouse reporting of a kind (empty for none).
std::string_view MouseOn(MouseReports reports);
std::string_view MouseOff(MouseReports reports);

// DECSCUSR: 1 blinking block, 3 blinking underline (the PC's cursor
// blinks), 0 the terminal's own cursor again.
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";
constexpr std::string_view kCursorShapeReset = "\x1b[0 q";

}  // namespace pc
