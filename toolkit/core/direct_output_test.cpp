/*
 * Checks direct screen output against the emulated screen: the row count, the run-on between rows,
 * the limits of text memory and the segment chosen at start-up.
 */
#include "toolkit/core/direct_output.h"

#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/core/core_test_support.h"

namespace {

using DirectOutputTest = CoreTest;

TEST_F(DirectOutputTest, ScreenRowsFromTheBiosByte) {
  const struct {
    std::uint8_t rows_minus_one;
    int rows;
  } cases[] = {{0, 25}, {24, 25}, {42, 43}, {49, 50}};
  for (const auto& c : cases) {
    pc::SetBiosRowsMinusOne(c.rows_minus_one);
    EXPECT_EQ(ScreenRows(), c.rows) << int(c.rows_minus_one);
  }
}

TEST_F(DirectOutputTest, WriteAtRunsOnIntoTheNextRowWithoutMovingTheCursor) {
  pc::con::GotoXY(3, 4);
  // Three characters fill columns 78 to 80 of row 2 and the fourth opens row 3; column 2 there
  // keeps attribute 0x07.
  WriteAt("abcd", 78, 2, 0x1F);
  EXPECT_EQ(screen().Text(2, 78, 3), "abc");
  EXPECT_EQ(screen().Text(3, 1, 1), "d");
  EXPECT_EQ(screen().Attr(2, 78), 0x1F);
  EXPECT_EQ(screen().Attr(3, 1), 0x1F);
  EXPECT_EQ(screen().Attr(3, 2), 0x07);
  EXPECT_EQ(pc::con::WhereX(), 3);
  EXPECT_EQ(pc::con::WhereY(), 4);
}

TEST_F(DirectOutputTest, WriteAtStopsAtTheEndOfTextMemory) {
  const int last_row = pc::kVideoRamBytes / pc::kRowBytes;
  WriteAt("xyz", 79, last_row, 0x70);
  EXPECT_EQ(pc::CharAt(last_row, 80), 'y');
  WriteAt("never", 1, last_row + 1, 0x70);  // must not write past the buffer
  // Column -5 in row 1 is cell -6, so WriteAt gives up at the first character.
  WriteAt("never", -5, 1, 0x70);
  EXPECT_EQ(screen().Text(1, 1, 1), " ");
}

TEST_F(DirectOutputTest, VideoBaseFollowsTheStartUpMode) {
  EXPECT_EQ(DirectOutput.VideoBase, 0xB800);
  // VideoBase is worked out during start-up only, so the monochrome case needs a new boot and
  // InitCore.
  Boot(pc::Headless::Options{.color = false});
  InitCore();
  EXPECT_EQ(DirectOutput.VideoBase, 0xB000);
  EXPECT_EQ(DirectOutput.ScreenColumns, 80);
}

}  // namespace
