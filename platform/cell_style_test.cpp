/*
 * Checks the colour renumbering, the style chosen for an attribute on each kind of terminal, and
 * the cursor shape test, each against a table of expected values. The checks do not stop a test,
 * so a wrong row is reported with its value and the rows after it still run.
 */
#include "platform/cell_style.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using pc::CellStyle;
using pc::ColorDepth;

// The renumbering is its own inverse, since swapping two bits twice restores them: 1 becomes 4 and
// 4 becomes 1.
TEST(CellStyle, PcColorsInTerminalNumbers) {
  // Blue/red, cyan/brown and their bright forms trade places; the rest stay.
  const int want[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int color = 0; color < 16; ++color) EXPECT_EQ(pc::AnsiColor(color), want[color]) << color;
}

TEST(CellStyle, AttributesOnEachKindOfTerminal) {
  struct Case {
    std::uint8_t attr;
    bool monochrome;
    ColorDepth depth;
    CellStyle want;
  };
  // Takes fg and bg in the terminal's numbering: 0x1E holds PC colours 14 and 1, expected as 11
  // and 4.
  auto color = [](int fg, int bg, bool bold = false, bool blink = false) {
    CellStyle s;
    s.colored = true;
    s.fg = fg;
    s.bg = bg;
    s.bold = bold;
    s.blink = blink;
    return s;
  };
  // Leaves colored, fg and bg at their defaults, so the comparison also fails if a monochrome
  // style picks up a colour.
  auto mono = [](bool bold, bool underline, bool reverse, bool blank, bool blink = false) {
    CellStyle s;
    s.bold = bold;
    s.underline = underline;
    s.reverse = reverse;
    s.blank = blank;
    s.blink = blink;
    return s;
  };
  constexpr auto k16 = ColorDepth::k16, k8 = ColorDepth::k8, none = ColorDepth::kNone;
  for (const Case& c : std::vector<Case>{
           {0x1E, false, k16, color(11, 4)},               // yellow on blue
           {0x4F, false, k16, color(15, 1)},               // white on red
           {0x1E, false, k8, color(3, 4, true)},           // bright falls back to bold
           {0x8E, false, k16, color(11, 0, false, true)},  // blink, not a bright background
           {0xF1, false, k8, color(4, 7, false, true)},
           {0x07, true, k16, mono(false, false, false, false)},
           {0x0F, true, k16, mono(true, false, false, false)},
           {0x01, true, k16, mono(false, true, false, false)},  // the underline colour
           {0x09, true, k16, mono(true, true, false, false)},
           {0x70, true, k16, mono(false, false, true, false)},
           {0xF0, true, k16, mono(false, false, true, false, true)},
           {0x00, true, k16, mono(false, false, false, true)},
           {0x08, true, k16, mono(false, false, false, true)},
           {0x1F, false, none, mono(true, false, false, false)},  // no colours: monochrome
       }) {
    // The cast to int prints the attribute as a hex number; a uint8_t would print as a character.
    EXPECT_EQ(pc::StyleFor(c.attr, c.monochrome, c.depth), c.want) << std::hex << int(c.attr);
  }
}

TEST(CellStyle, CursorShapes) {
  struct Case {
    std::uint16_t shape;
    bool underline;
  };
  // 0x0507 and 0x0407 lie on either side of the limit 2 * start > end + 1: 10 > 8 holds, 8 > 8
  // does not.
  for (const Case& c : std::vector<Case>{{0x0607, true},
                                         {0x0C0D, true},
                                         {0x0507, true},
                                         {0x0407, false},
                                         {0x070D, false},
                                         {0x0007, false}}) {
    EXPECT_EQ(pc::UnderlineCursor(c.shape), c.underline) << std::hex << c.shape;
  }
}

}  // namespace
