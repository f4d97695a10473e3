/*
 * Checks the cleared cells and the mouse state after each screen operation.
 */
#include "toolkit/core/text_screen.h"

#include "platform/console.h"
#include "toolkit/core/core_test_support.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/mouse.h"

namespace {

using TextScreenTest = CoreTest;

TEST_F(TextScreenTest, ClearScreenClearsTheWindowAndKeepsThePointerBalance) {
  WriteAt("outside", 1, 1, 0x07);
  WriteAt("inside", 11, 6, 0x07);
  pc::con::Window(10, 5, 30, 8);
  pc::con::SetTextAttr(0x1E);
  ShowPointer();
  ClearScreen();
  EXPECT_EQ(screen().Text(1, 1, 7), "outside");
  EXPECT_EQ(screen().Text(6, 11, 6), "      ");
  EXPECT_EQ(screen().Attr(6, 11), 0x1E);
  // The hide and the show inside ClearScreen cancel out, so the counter is back at 0.
  EXPECT_EQ(Mouse.PointerCounter, 0);
}

TEST_F(TextScreenTest, SetTextModeDetectsTheMouseAgain) {
  // Cleared by hand, so only a fresh detection can set it again.
  Mouse.MousePresent = false;
  SetTextMode(3);
  EXPECT_TRUE(Mouse.MousePresent);
  EXPECT_EQ(Mouse.ButtonCount, 3);
}

}  // namespace
