/*
 * Checks the cell primitives against the simulated display by writing runs and reading back
 * characters and attributes. The cases cover runs that cross a row or leave screen memory, and a
 * save followed by a restore. One test also follows the mouse pointer's counter, which each
 * primitive must leave as it found it.
 */
#include "toolkit/forms/screen_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/mouse.h"

namespace {

using ScreenMemoryTest = PcTest;

// Cells follow one another across rows: 80 of the 85 characters fill row 3 and five go on into row
// 4. Column 6 there keeps the attribute it had.
TEST_F(ScreenMemoryTest, WriteCellsRunsOnIntoTheNextRow) {
  const std::string text(85, 'x');
  WriteCells(text, 3, 1, 0x1F);
  EXPECT_EQ(screen().Row(3), std::string(80, 'x'));
  EXPECT_EQ(screen().Text(4, 1, 6), "xxxxx ");
  EXPECT_EQ(screen().Attr(4, 5), 0x1F);
  EXPECT_EQ(screen().Attr(4, 6), 0x07);
}

TEST_F(ScreenMemoryTest, WriteCellsTakesAtMost255Characters) {
  WriteCells(std::string(300, 'y'), 1, 1, 0x07);
  // 255 is three full rows of 80 and 15 more, so row 4 shows where the text was cut.
  EXPECT_EQ(screen().Row(4), std::string(15, 'y') + std::string(65, ' '));
}

TEST_F(ScreenMemoryTest, WriteCellsKeepsCodePageBytes) {
  WriteCells("\xC9\xCD\xBB", 2, 10, 0x70);
  EXPECT_EQ(screen().Char(2, 10), 0xC9);
  EXPECT_EQ(screen().Char(2, 11), 0xCD);
  EXPECT_EQ(screen().Char(2, 12), 0xBB);
}

TEST_F(ScreenMemoryTest, CellsOutsideScreenMemoryAreSkipped) {
  // Column 0 of row 1 lies before the first cell; past the last row lies
  // nothing. Only the cells inside are written.
  WriteCells("ab", 1, 0, 0x1E);
  EXPECT_EQ(screen().Char(1, 1), 'b');
  EXPECT_EQ(screen().Attr(1, 1), 0x1E);
  WriteCells("cd", pc::kMaxRows, 80, 0x1E);
  EXPECT_EQ(pc::CharAt(pc::kMaxRows, 80), 'c');
  WriteAttrs(5, pc::kMaxRows + 1, 1, 0x4F);
  // The run starts four rows above the screen, at offset -640, and ends before the first cell, so
  // nothing is written.
  WriteCells("zz", -3, 1, 0x4F);
  std::vector<std::uint8_t> buffer(8, 0xAA);
  // Starts at the last cell, so only one of the four cells exists. The rest of the buffer keeps
  // its fill value.
  SaveCells(pc::kVideoRamBytes - 2, buffer.data(), 4);
  EXPECT_EQ(buffer[0], 'c');
  EXPECT_EQ(buffer[2], 0xAA);  // nothing read past the end
}

TEST_F(ScreenMemoryTest, WriteAttrsLeavesCharacters) {
  WriteCells("keep", 5, 20, 0x07);
  // Covers columns 21 to 23. The cells on both sides keep 0x07, and the run of length 0 changes
  // nothing.
  WriteAttrs(3, 5, 21, 0x4E);
  WriteAttrs(0, 5, 20, 0x4E);
  EXPECT_EQ(screen().Text(5, 20, 4), "keep");
  const std::uint8_t expected[] = {0x07, 0x4E, 0x4E, 0x4E, 0x07};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(screen().Attr(5, 20 + i), expected[i]) << i;
}

TEST_F(ScreenMemoryTest, SaveAndRestoreARowExactly) {
  // The attribute equals the column number, so a row restored even one cell out of place would
  // show.
  for (int column = 1; column <= 80; ++column) {
    WriteCells(std::string(1, static_cast<char>('A' + column % 26)), 7, column,
               static_cast<std::uint8_t>(column));
  }
  const std::string before = screen().RowCp437(7);
  std::vector<std::uint8_t> saved(160);
  SaveCells(ScreenOffset(7, 1), saved.data(), 80);
  WriteCells(std::string(80, '#'), 7, 1, 0x70);
  RestoreCells(saved.data(), ScreenOffset(7, 1), 80);
  EXPECT_EQ(screen().RowCp437(7), before);
  for (int column = 1; column <= 80; ++column) EXPECT_EQ(screen().Attr(7, column), column);
}

TEST_F(ScreenMemoryTest, ShownPointerIsShownAgainAfterEachPrimitive) {
  InitCore();
  ShowPointer();
  ASSERT_TRUE(Mouse.PointerVisible);
  std::uint8_t buffer[20];
  WriteCells("pointer", 1, 1, 0x07);
  WriteAttrs(7, 1, 1, 0x70);
  SaveCells(0, buffer, 10);
  RestoreCells(buffer, 160, 10);
  // The counter is 0 while the pointer is shown. A hide without its matching show would leave it
  // below 0.
  EXPECT_EQ(Mouse.PointerCounter, 0);
  EXPECT_TRUE(pc::MousePointerShown());
  HidePointer();
  WriteCells("hidden", 1, 1, 0x07);
  EXPECT_EQ(Mouse.PointerCounter, -1);  // a hidden pointer is left alone
  EXPECT_FALSE(pc::MousePointerShown());
}

TEST_F(ScreenMemoryTest, VideoFacts) {
  EXPECT_TRUE(HasEgaOrBetter());
  EXPECT_EQ(CurrentVideoMode(), 3);
  EXPECT_EQ(ScreenOffset(1, 1), 0);
  EXPECT_EQ(ScreenOffset(2, 1), 160);
  // The last cell of a 25-row screen, at 3840 + 158 = 3998.
  EXPECT_EQ(ScreenOffset(25, 80), 24 * 160 + 79 * 2);
}

}  // namespace
