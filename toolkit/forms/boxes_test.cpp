/*
 * Draws boxes on a simulated screen and reads back characters, attributes and the clock. Most
 * tests first fill the screen with dots, so that cleared, recoloured and untouched cells can be
 * told apart. Mind the argument order: DrawBox takes columns before rows, while the screen()
 * readers take the row first.
 */
#include "toolkit/forms/boxes.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/screen_memory.h"

namespace {

class BoxesTest : public PcTest {
 protected:
  // The colours and screen settings are globals that outlive a test, so they are reset after the
  // base set-up.
  void SetUp() override {
    PcTest::SetUp();
    ResetColors();
    ResetScreenMem();
  }
  // Fills the screen with dots so clearing and recolouring show.
  void Dots() {
    for (int row = 1; row <= 25; ++row) WriteCells(std::string(80, '.'), row, 1, 0x07);
  }
};

TEST_F(BoxesTest, FrameStyles) {
  struct Case {
    std::uint8_t style;
    std::string tl, top, tr, side, bl, bottom, br;
  };
  // UTF-8 forms of the code page 437 frame characters.
  const Case cases[] = {
      {1, "┌", "─", "┐", "│", "└", "─", "┘"}, {2, "╔", "═", "╗", "║", "╚", "═", "╝"},
      {3, "█", "▀", "█", "█", "█", "▄", "█"}, {4, "╓", "─", "╖", "║", "╙", "─", "╜"},
      {5, "╒", "═", "╕", "│", "╘", "═", "╛"},
  };
  for (const Case& c : cases) {
    Dots();
    DrawBox(10, 5, 20, 9, c.style, "");
    SCOPED_TRACE(int(c.style));
    // Reads 13 cells from column 9, which is the 11-column box with one dot on either side; nine
    // top pieces fit between the corners.
    EXPECT_EQ(
        screen().Text(5, 9, 13), "." + c.tl + [&] {
          std::string s;
          for (int i = 0; i < 9; ++i) s += c.top;
          return s;
        }() + c.tr + ".");
    EXPECT_EQ(screen().Text(7, 9, 13), "." + c.side + std::string(9, ' ') + c.side + ".");
    EXPECT_EQ(screen().Text(9, 10, 1), c.bl);
    EXPECT_EQ(screen().Text(9, 11, 1), c.bottom);
    EXPECT_EQ(screen().Text(9, 20, 1), c.br);
    // The row below the box keeps its dots, as no shadow was asked for.
    EXPECT_EQ(screen().Text(10, 10, 11), std::string(11, '.'));
  }
}

TEST_F(BoxesTest, DrawnInSayColorWithoutTouchingConsoleState) {
  SetColors(14, 1, 15, 0);
  pc::con::Window(5, 5, 30, 10);
  // Comes after SetColors, which sets the console's text attribute too and would overwrite this
  // value.
  pc::con::SetTextAttr(0x4F);
  pc::SetCursorPosition(3, 4);
  DrawBox(40, 2, 50, 6, kBoxShadow | 2, "");
  EXPECT_EQ(screen().Attr(2, 40), 0x1E);
  EXPECT_EQ(screen().Attr(4, 45), 0x1E);
  EXPECT_EQ(screen().Attr(3, 51), 0x08);  // the shadow too is on the screen, not the window
  EXPECT_EQ(screen().Attr(7, 42), 0x08);
  EXPECT_EQ(pc::con::TextAttr(), 0x4F);
  // WindowRect counts from 0, so the window's left 5 and bottom 10 read back as 4 and 9.
  EXPECT_EQ(pc::con::WindowRect().left, 4);
  EXPECT_EQ(pc::con::WindowRect().bottom, 9);
}

TEST_F(BoxesTest, StyleZeroClearsAndDrawsShadowAndTitleButNoFrame) {
  Dots();
  DrawBox(10, 5, 20, 9, kBoxShadow, "Hi");
  // The title starts at 10 + 1 + (10 - 2) / 2 = 15, which leaves five blanks before it and four
  // after.
  EXPECT_EQ(screen().Text(5, 10, 11), std::string(5, ' ') + "Hi" + std::string(4, ' '));
  EXPECT_EQ(screen().Text(7, 10, 11), std::string(11, ' '));
  EXPECT_EQ(screen().Attr(6, 21), 0x08);
  // The shadow recolours the cell but leaves its dot.
  EXPECT_EQ(screen().Char(6, 21), '.');
}

TEST_F(BoxesTest, StyleAboveFiveIsAPlainSingleFrame) {
  // A background other than black, because on black the raised bit would have no effect anyway and
  // the test could not tell that it was dropped.
  Colors.SayAttr = 0x17;
  Dots();
  DrawBox(10, 5, 20, 9, kBoxShadow | kBoxRaised | 0x07, "");
  EXPECT_EQ(screen().Text(5, 10, 1), "┌");
  EXPECT_EQ(screen().Text(9, 20, 1), "┘");
  EXPECT_EQ(screen().Attr(5, 10), 0x17);  // no shading
  EXPECT_EQ(screen().Attr(9, 20), 0x17);
  EXPECT_EQ(screen().Attr(6, 21), 0x07);  // no shadow
  EXPECT_EQ(screen().Attr(10, 12), 0x07);
}

TEST_F(BoxesTest, RaisedAndSunkenShading) {
  struct Case {
    // Here lit stands for the top and left edges and shaded for the right and bottom ones. A
    // sunken box therefore has the dark colour in lit.
    std::uint8_t say, style, lit, shaded;
  };
  const Case cases[] = {
      {0x17, kBoxRaised | 1, 0x19, 0x10},
      {0x17, kBoxSunken | 1, 0x10, 0x19},
      {0x17, kBoxRaised | kBoxSunken | 1, 0x19, 0x10},  // raised wins
      {0x07, kBoxRaised | 1, 0x07, 0x07},               // black background: no look
      {0x0E, kBoxSunken | 1, 0x0E, 0x0E},
      {0x3E, 1, 0x3E, 0x3E},
  };
  for (const Case& c : cases) {
    Colors.SayAttr = c.say;
    DrawBox(10, 5, 20, 9, c.style, "");
    SCOPED_TRACE(::testing::Message() << std::hex << int(c.say) << " " << int(c.style));
    EXPECT_EQ(screen().Attr(5, 10), c.lit);     // top-left corner
    EXPECT_EQ(screen().Attr(5, 15), c.lit);     // top line
    EXPECT_EQ(screen().Attr(7, 10), c.lit);     // left side
    EXPECT_EQ(screen().Attr(9, 10), c.lit);     // bottom-left corner
    EXPECT_EQ(screen().Attr(5, 20), c.shaded);  // top-right corner
    EXPECT_EQ(screen().Attr(7, 20), c.shaded);  // right side
    EXPECT_EQ(screen().Attr(9, 15), c.shaded);  // bottom line
    EXPECT_EQ(screen().Attr(9, 20), c.shaded);  // bottom-right corner
    EXPECT_EQ(screen().Attr(7, 15), c.say);     // inside
  }
}

TEST_F(BoxesTest, ShadowWidthByRightColumn) {
  struct Case {
    int left, right, side_cells, bottom_cells;
  };
  // The bottom strip has right - left - 1 + side cells. With left at 60 the three right edges give
  // 17 + 2, 18 + 1 and 19 + 0, so 19 each time; columns 10 to 20 give 9 + 2 = 11.
  const Case cases[] = {{60, 78, 2, 19}, {60, 79, 1, 19}, {60, 80, 0, 19}, {10, 20, 2, 11}};
  for (const Case& c : cases) {
    ResetColors();
    Dots();
    DrawBox(c.left, 5, c.right, 9, kBoxShadow | 1, "");
    SCOPED_TRACE(c.right);
    // Covers one row above the shadow and one below it, so a strip that starts too early or runs
    // too far is caught.
    for (int row = 5; row <= 11; ++row) {
      for (int column = c.right + 1; column <= 80; ++column) {
        const bool shadow = row >= 6 && row <= 10 && column <= c.right + c.side_cells;
        EXPECT_EQ(screen().Attr(row, column), shadow ? 0x08 : 0x07) << row << "," << column;
      }
    }
    for (int column = 1; column <= 80; ++column) {
      const bool shadow = column >= c.left + 2 && column < c.left + 2 + c.bottom_cells;
      // In row 10 a cell is dark if either the bottom strip or the foot of the side strip covers
      // it.
      EXPECT_EQ(screen().Attr(10, column),
                shadow || (column > c.right && column <= c.right + c.side_cells) ? 0x08 : 0x07)
          << column;
    }
    EXPECT_EQ(screen().Row(10), std::string(80, '.'));  // characters stay
  }
}

TEST_F(BoxesTest, NoBottomShadowOnTheLastRow) {
  Dots();
  DrawBox(10, 20, 20, 25, kBoxShadow | 1, "");
  EXPECT_EQ(screen().Attr(25, 21), 0x08);
  // Row 26 lies just below the 25 rows shown, where a bottom strip would land if it were drawn.
  for (int column = 12; column <= 20; ++column) EXPECT_EQ(pc::AttrAt(26, column), 0x07) << column;
}

TEST_F(BoxesTest, TitleIsCentredAndCut) {
  struct Case {
    std::string title;
    int column;
    std::string shown;
  };
  const Case cases[] = {
      {"Menu", 14, "Menu"},    // 10 + 1 + (10 - 4) / 2
      {"Title", 13, "Title"},  // 10 + 1 + (10 - 5) / 2
      // As long as Right - Left: from Left + 1 over the top-right corner.
      {"0123456789", 11, "0123456789"},
      {"0123456789ABCDEF", 11, "0123456789"},
  };
  for (const Case& c : cases) {
    DrawBox(10, 5, 20, 9, 1, c.title);
    EXPECT_EQ(screen().Text(5, c.column, static_cast<int>(c.shown.size())), c.shown) << c.title;
    // Only the full-length titles start at column 11, and they run over the corner in column 20;
    // shorter ones must leave it intact.
    if (c.column > 11) {
      EXPECT_EQ(screen().Text(5, 20, 1), "┐") << c.title;
    }
  }
}

// The edges move (80 - 1) / 20 = 3.95 columns and (25 - 1) / 20 = 1.2 rows a step. The clock is
// simulated, so the elapsed time can be compared exactly.
TEST_F(BoxesTest, ExplodingBoxGrowsInAboutTenStepsAndKeepsCursor) {
  pc::SetCursorPosition(12, 34);
  const auto start = device().now_ms();
  ExplodeBox(1, 1, 80, 25, kBoxExplode | 2, " Title ");
  // Ten growing boxes 20 ms apart, then the final one.
  EXPECT_EQ(device().now_ms() - start, 10u * 20);
  EXPECT_EQ(screen().Text(1, 1, 1), "╔");
  EXPECT_EQ(screen().Text(25, 80, 1), "╝");
  EXPECT_EQ(screen().Text(1, 38, 7), " Title ");  // 1 + 1 + (79 - 7) / 2
  EXPECT_EQ(screen().Text(13, 40, 2), "  ");      // the inner steps were cleared over
  EXPECT_EQ(pc::CursorRow(), 12);
  EXPECT_EQ(pc::CursorColumn(), 34);
}

TEST_F(BoxesTest, NonExplodingAndInvertedBoxesDoNotWait) {
  const auto start = device().now_ms();
  ExplodeBox(30, 10, 50, 14, 1, "");
  // Both pairs of corners are swapped, so the growing loop is skipped altogether; entering it
  // would add delays to the clock.
  ExplodeBox(50, 14, 30, 10, kBoxExplode | 1, "");
  EXPECT_EQ(device().now_ms(), start);
}

}  // namespace
