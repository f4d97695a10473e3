/*
 * Splits an attribute into foreground, background and blink, and uses the monochrome rules when
 * the terminal has no colours.
 */
#include "platform/cell_style.h"

namespace pc {
namespace {

CellStyle MonochromeStyle(std::uint8_t attr) {
  CellStyle s;
  int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
  s.blink = (attr & 0x80) != 0;
  s.bold = (attr & 0x08) != 0;
  if (fg == 0 && bg == 0) {
    s.blank = true;  // the display shows nothing for 0x00, 0x08, 0x80, 0x88
    s.bold = false;
  } else if (fg == 0 && bg == 7) {
    s.reverse = true;
  } else if (fg == 1 && bg == 0) {
    s.underline = true;
  }
  return s;
}

}  // namespace

CellStyle StyleFor(std::uint8_t attr, bool monochrome, ColorDepth depth) {
  if (monochrome || depth == ColorDepth::kNone) return MonochromeStyle(attr);
  CellStyle s;
  s.colored = true;
  s.blink = (attr & 0x80) != 0;
  // The mask drops bit 7, already taken as blink: 0x8E gives background 0, not 8.
  s.bg = AnsiColor((attr >> 4) & 0x07);
  if (depth == ColorDepth::k16) {
    s.fg = AnsiColor(attr & 0x0F);
  } else {
    // For 0x1E, PC colour 6 becomes ANSI 3 and bit 3 turns into bold.
    s.fg = AnsiColor(attr & 0x07);
    s.bold = (attr & 0x08) != 0;
  }
  return s;
}

}  // namespace pc
