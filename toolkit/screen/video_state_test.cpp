/*
 * Checks display detection, cursor shapes, line modes and cell copies on a simulated PC. The
 * fixture sets up the PC first and then resets the shared VideoState, so a test starts from what
 * the booted display gives. The tests then call the toolkit and compare VideoState, the PC's
 * cursor and mode, or the characters and attributes in video memory with fixed values.
 */
#include "toolkit/screen/video_state.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/forms/screen_memory.h"

namespace {

class VideoStateTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetVideoState();
  }
  void BootMonochrome() {
    Boot({.color = false});
    ResetVideoState();
  }
};

TEST_F(VideoStateTest, ColorDisplay) {
  EXPECT_EQ(DetectAdapter(), kAdapterVgaColor);
  EXPECT_TRUE(IsColorDisplay());
  EXPECT_EQ(VideoState.VideoBaseSegment, 0xB800);
  EXPECT_FALSE(VideoState.RetraceWait);
  EXPECT_FALSE(VideoState.MultitaskerBuffer);
  EXPECT_TRUE(VideoState.EnhancedKeyboard);
  EXPECT_EQ(VideoState.SavedCursorShape, 0x0607);
}

TEST_F(VideoStateTest, MonochromeDisplay) {
  BootMonochrome();
  EXPECT_EQ(DetectAdapter(), kAdapterVgaMono);
  EXPECT_FALSE(IsColorDisplay());
  EXPECT_EQ(VideoState.VideoBaseSegment, 0xB000);
}

TEST_F(VideoStateTest, HideCursorTwiceKeepsTheFirstShape) {
  pc::SetCursorShape(0x0507);
  HideCursor();
  EXPECT_EQ(pc::CursorShape(), 0x2020);
  // The current shape is now 0x2020. Saving it again would overwrite 0x0507, and RestoreCursor
  // would bring back the hidden shape.
  HideCursor();
  EXPECT_EQ(VideoState.SavedCursorShape, 0x0507);
  RestoreCursor();
  EXPECT_EQ(pc::CursorShape(), 0x0507);
}

TEST_F(VideoStateTest, RestoreCursorByMode) {
  struct Case {
    bool mono;
    std::uint16_t saved, restored;
  };
  // The colour case has to come first, because no later pass boots back to a colour display.
  const Case cases[] = {
      {false, 0x0607, 0x0607},
      {true, 0x0607, 0x0C0D},
      {true, 0x070D, 0x070D},
  };
  for (const Case& c : cases) {
    if (c.mono) BootMonochrome();
    pc::SetCursorShape(c.saved);
    HideCursor();
    RestoreCursor();
    EXPECT_EQ(pc::CursorShape(), c.restored) << c.mono << " " << std::hex << c.saved;
  }
}

TEST_F(VideoStateTest, LineModes) {
  SetLineMode(50);
  EXPECT_EQ(pc::ScreenRowsShown(), 50);
  SetLineMode(0);
  EXPECT_EQ(pc::ScreenRowsShown(), 50);
  SetLineMode(25);
  EXPECT_EQ(pc::ScreenRowsShown(), 25);
  EXPECT_EQ(pc::VideoMode(), 3);
}

TEST_F(VideoStateTest, BlinkModeChangesNothingOnThisDisplay) {
  WriteCells("b", 1, 1, 0x9F);
  SetBlinkMode(0x09);
  SetBlinkMode(0x29);
  EXPECT_EQ(pc::AttrAt(1, 1), 0x9F);
}

TEST_F(VideoStateTest, CellCopiesAndAttributes) {
  WriteCells("window", 4, 10, 0x1E);
  std::uint8_t saved[12] = {};
  CopyCellsFromScreen(ScreenOffset(4, 10), saved, 6);
  // Three cells from column 11 change, so columns 10 and 14 keep 0x1E.
  SetCellAttributes(3, 4, 11, 0x4F);
  EXPECT_EQ(screen().Text(4, 10, 6), "window");
  EXPECT_EQ(screen().Attr(4, 10), 0x1E);
  EXPECT_EQ(screen().Attr(4, 11), 0x4F);
  EXPECT_EQ(screen().Attr(4, 13), 0x4F);
  EXPECT_EQ(screen().Attr(4, 14), 0x1E);
  // Columns 78 to 80 take "win" and row 21 takes "dow". The copy was made before
  // SetCellAttributes, so column 3 of row 21 still gets 0x1E.
  CopyCellsToScreen(saved, ScreenOffset(20, 78), 6);  // runs on into row 21
  EXPECT_EQ(screen().Text(20, 78, 3), "win");
  EXPECT_EQ(screen().Text(21, 1, 4), "dow ");
  EXPECT_EQ(screen().Attr(21, 3), 0x1E);
}

}  // namespace
