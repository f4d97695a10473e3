// Console output inside its window.
#include "platform/console.h"

#include <gtest/gtest.h>

#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, ConsoleWrapsAndScrollsInsideItsWindow) {
  pc::con::Window(10, 5, 14, 6);
  pc::con::SetTextAttr(0x1E);
  pc::con::Write("abcdefgh");
  EXPECT_EQ(screen().Text(5, 10, 5), "abcde");
  EXPECT_EQ(screen().Text(6, 10, 5), "fgh  ");
  // The cursor is on the window's bottom row, so this line feed scrolls: abcde is lost and fgh
  // moves up.
  pc::con::WriteLn();
  pc::con::Write("XY");
  EXPECT_EQ(screen().Text(5, 10, 5), "fgh  ");
  EXPECT_EQ(screen().Text(6, 10, 5), "XY   ");
  EXPECT_EQ(screen().Attr(6, 10), 0x1E);
  // Column 15 is just right of the window and must stay blank.
  EXPECT_EQ(screen().Char(6, 15), ' ');
  EXPECT_EQ(pc::con::WhereX(), 3);
  EXPECT_EQ(pc::con::WhereY(), 2);
}

}  // namespace
