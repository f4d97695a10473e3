// How a text attribute looks on a terminal: the PC's colours in the
// terminal's numbering, and the monochrome display's underline and reverse.
#pragma once

#include <cstdint>

namespace pc {

// Colours the terminal can show: none, the eight ANSI colours (bright
// foregrounds become bold), or sixteen.
enum class ColorDepth { kNone, k8, k16 };

// The terminal's number for a PC colour 0..15. The PC counts blue as 1 and
// red as 4, ANSI the other way round: bits 0 and 2 swap, bit 3 stays.
constexpr int AnsiColor(int pc_color) {
  return (pc_color & 0x0A) | ((pc_color & 1) << 2) | ((pc_color & 4) >> 2);
}

struct CellStyle {
  bool colored = false;  // fg and bg apply; otherwise the terminal's own colours
  int fg = 7, bg = 0;    // ANSI colour numbers
  bool bold = false, blink = false, underline = false, reverse = false;
  bool blank = false;  // the character is not shown (black on black, monochrome 0x00)
  bool operator==(const CellStyle&) const = default;
};

// Bit 7 of the attribute is blink on this VGA: it blinks, it never brightens
// the background. `monochrome` is the mode 7 display (or a terminal without
// colours): bright as bold, the underline colour as underline, 0x70 reversed.
CellStyle StyleFor(std::uint8_t attr, bool monochrome, ColorDepth depth);

// Whether a cursor shape (start line high byte, end line low byte) is the
// low underline (0x0607, 0x0C0D) rather than the tall insert block (0x0407,
// 0x070D): it starts below the middle of the cell.
constexpr bool UnderlineCursor(std::uint16_t shape) {
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  return 2 * start > end + 1;
}

}  // namespace pc
