/*
 * Drives the colour, cursor and beep routines and reads the result back from the screen cells, the
 * cursor registers and the device's recorded tones. The settings live in the globals Colors and
 * ScreenMem, which the tests overwrite directly, so the fixture resets both before each test.
 * Positions passed in and read through screen() are 1-based, while pc::CursorRow and
 * pc::CursorColumn count from 0, which is why expected cursor columns look one too small.
 */
#include "toolkit/forms/colors.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/forms/screen_memory.h"

namespace {

class ColorsTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetColors();
    ResetScreenMem();
  }
};

TEST_F(ColorsTest, SetColorsBuildsAttributesAndFollowsWithTextAttr) {
  struct Case {
    std::uint8_t say_fg, say_bg, get_fg, get_bg, say, get;
  };
  // In the third row 20 is 0x14: low bits 4 plus blink give 0x84. Background 9 keeps its low three
  // bits, 1, so 7 on 9 becomes 0x17.
  const Case cases[] = {
      {0, 7, 15, 0, 0x70, 0x0F},
      {14, 1, 15, 0, 0x1E, 0x0F},
      {20, 0, 7, 9, 0x84, 0x17},  // foreground above 15 blinks; background keeps 3 bits
      {31, 15, 16, 8, 0xFF, 0x80},
  };
  for (const Case& c : cases) {
    SetColors(c.say_fg, c.say_bg, c.get_fg, c.get_bg);
    EXPECT_EQ(Colors.SayAttr, c.say) << int(c.say_fg) << "," << int(c.say_bg);
    EXPECT_EQ(Colors.GetAttr, c.get) << int(c.get_fg) << "," << int(c.get_bg);
    EXPECT_EQ(pc::con::TextAttr(), c.say);
  }
}

TEST_F(ColorsTest, GetColorsReportsNibblesSoBlinkShowsAsBackground) {
  // Blink is the top bit of the high nibble, so 0x8E splits into 14 and 8, not into 14, 0 and a
  // separate flag.
  Colors.SayAttr = 0x8E;
  Colors.GetAttr = 0x1F;
  std::uint8_t say_fg, say_bg, get_fg, get_bg;
  GetColors(say_fg, say_bg, get_fg, get_bg);
  EXPECT_EQ(say_fg, 14);
  EXPECT_EQ(say_bg, 8);
  EXPECT_EQ(get_fg, 15);
  EXPECT_EQ(get_bg, 1);
}

TEST_F(ColorsTest, SetActiveColor) {
  struct Case {
    std::uint8_t fg, bg, active;
  };
  // Blink comes from bit 7 of the foreground here, not from being above 15 as in SetColors: 0x74
  // gives 4 + 0x70 without blink, and 0x8E on 9 gives 14 + 0x10 + 0x80 = 0x9E.
  const Case cases[] = {{0x74, 7, 0x74}, {14, 0, 0x0E}, {0, 7, 0x70}, {0x8E, 9, 0x9E}};
  for (const Case& c : cases) {
    SetActiveColor(c.fg, c.bg);
    EXPECT_EQ(Colors.ActiveAttr, c.active) << int(c.fg) << "," << int(c.bg);
  }
}

TEST_F(ColorsTest, InitialSettings) {
  EXPECT_EQ(Colors.SayAttr, 0x07);
  EXPECT_EQ(Colors.GetAttr, 0x70);
  EXPECT_EQ(Colors.ActiveAttr, 0);
  EXPECT_EQ(Colors.BeepFrequency, 550);
  EXPECT_EQ(Colors.BeepDuration, 100);
  EXPECT_EQ(Colors.BeepCount, 0);
  EXPECT_FALSE(Colors.ConfirmMode);
  EXPECT_FALSE(Colors.EscapeEnabled);
  SetConfirm();
  EnableEscape();
  EXPECT_TRUE(Colors.ConfirmMode);
  EXPECT_TRUE(Colors.EscapeEnabled);
}

TEST_F(ColorsTest, SayAtWritesInSayColorAndLeavesCursorAfterText) {
  SetColors(14, 1, 15, 0);
  SayAt(3, 0, "Hello");  // row 0 is taken as row 1
  EXPECT_EQ(screen().Text(1, 3, 5), "Hello");
  EXPECT_EQ(screen().Attr(1, 3), 0x1E);
  EXPECT_EQ(screen().Attr(1, 7), 0x1E);
  // Five characters from column 3 end at column 7; column 8 must keep the old attribute.
  EXPECT_EQ(screen().Attr(1, 8), 0x07);
  EXPECT_EQ(pc::CursorRow(), 0);
  EXPECT_EQ(pc::CursorColumn(), 7);  // column 8, just after the text
}

TEST_F(ColorsTest, SayAtIsRelativeToTextWindowButNotClipped) {
  pc::con::Window(11, 6, 20, 10);
  // Column 8 of a window starting at 11 is screen column 18, and row 2 is screen row 7. The window
  // ends at column 20, yet the text runs on to 28.
  SayAt(8, 2, "overflowing");
  EXPECT_EQ(screen().Text(7, 18, 11), "overflowing");
  EXPECT_EQ(pc::CursorRow(), 6);
  EXPECT_EQ(pc::CursorColumn(), 28);
}

TEST_F(ColorsTest, SayAtToTheLastColumnPutsCursorPastTheScreenEdge) {
  SayAt(71, 25, "0123456789");
  EXPECT_EQ(screen().Text(25, 71, 10), "0123456789");
  EXPECT_EQ(pc::CursorRow(), 24);
  // Column 80 counted from 0 lies one past the last cell; the cursor must not wrap to the next
  // row.
  EXPECT_EQ(pc::CursorColumn(), 80);
}

TEST_F(ColorsTest, ColorCellsKeepsCharactersAndTranslatesColors) {
  SayAt(1, 2, "abcd");
  pc::con::Window(1, 2, 80, 25);
  // The window starts on screen row 2, so row 1 here is the row just written. The cells on both
  // sides of the two recoloured ones check the count.
  ColorCells(2, 1, 2, 0x8E, 9);
  EXPECT_EQ(screen().Text(2, 1, 4), "abcd");
  EXPECT_EQ(screen().Attr(2, 1), 0x07);
  EXPECT_EQ(screen().Attr(2, 2), 0x9E);
  EXPECT_EQ(screen().Attr(2, 3), 0x9E);
  EXPECT_EQ(screen().Attr(2, 4), 0x07);
}

TEST_F(ColorsTest, CursorShapes) {
  CursorOff();
  EXPECT_EQ(pc::CursorShape(), 0x2020);
  EXPECT_FALSE(CursorVisible());
  EditCursor();
  EXPECT_EQ(pc::CursorShape(), 0x0607);
  Colors.InsertMode = true;
  // Changing InsertMode alone leaves the shape as it was; EditCursor has to be called again to
  // apply it.
  EditCursor();
  EXPECT_EQ(pc::CursorShape(), 0x0407);
  SetCursorShape(0x0506);
  EXPECT_EQ(ReadCursorShape(), 0x0506);
}

TEST_F(ColorsTest, ReadCursorShapeOnMonochromeReportsTheRealUnderline) {
  pc::SetCursorShape(0x0607);
  EXPECT_EQ(ReadCursorShape(), 0x0607);
  ScreenMem.VideoSegment = 0xB000;
  EXPECT_EQ(ReadCursorShape(), 0x0C0D);
  // Just the one word 0x0607 is translated; other shapes pass through unchanged.
  pc::SetCursorShape(0x070D);
  EXPECT_EQ(ReadCursorShape(), 0x070D);
}

TEST_F(ColorsTest, CursorVisibleByShapeAndPosition) {
  struct Case {
    std::uint16_t shape;
    int row0, column0;
    bool visible;
  };
  // Start lines up to 7 count as visible. The position limits reach one past the 80 by 25 screen,
  // which covers the spot where SayAt leaves the cursor after column 80.
  const Case cases[] = {
      {0x0607, 0, 0, true},   {0x0707, 0, 0, true},  {0x0807, 0, 0, false},  {0x0607, 0, 80, true},
      {0x0607, 0, 81, false}, {0x0607, 25, 0, true}, {0x0607, 26, 0, false}, {0x2020, 0, 0, false},
  };
  for (const Case& c : cases) {
    pc::SetCursorShape(c.shape);
    pc::SetCursorPosition(c.row0, c.column0);
    EXPECT_EQ(CursorVisible(), c.visible)
        << std::hex << c.shape << std::dec << " at " << c.row0 << "," << c.column0;
  }
}

TEST_F(ColorsTest, CursorVisibleRowLimitFollowsFiftyLines) {
  pc::LoadFont8x8();
  pc::SetCursorShape(0x0607);
  pc::SetCursorPosition(50, 0);
  EXPECT_TRUE(CursorVisible());
  pc::SetCursorPosition(51, 0);
  EXPECT_FALSE(CursorVisible());
}

TEST_F(ColorsTest, CursorVisibleInMonochromeAllowsLowerStartLines) {
  Boot({.color = false});
  pc::SetCursorShape(0x0C0D);
  EXPECT_TRUE(CursorVisible());
  pc::SetCursorShape(0x0E0F);
  EXPECT_FALSE(CursorVisible());
}

TEST_F(ColorsTest, ErrorBeepIsSilentWithCountZeroAndSpacesTones) {
  ErrorBeep();
  EXPECT_TRUE(device().tones().empty());
  Colors.BeepCount = 3;
  Colors.BeepFrequency = 880;
  Colors.BeepDuration = 50;
  const auto start = device().now_ms();
  ErrorBeep();
  EXPECT_EQ(device().tones(), (std::vector<unsigned>{880, 880, 880}));
  // The gaps last as long as the tones, so 3 tones and 2 gaps of 50 ms make 250 ms.
  EXPECT_EQ(device().now_ms() - start, 5u * 50);  // three tones, two gaps
}

}  // namespace
