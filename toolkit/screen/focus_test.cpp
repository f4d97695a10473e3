// The focus the menus and dialogs give the PC: on the first character of
// what a reader should find, owned by the window drawn over the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/video.h"
#include "toolkit/screen/menu_test_support.h"
#include "toolkit/screen/popup_menu.h"
#include "toolkit/screen/window_stack.h"

namespace {

namespace keys = pc::keys;

class FocusTest : public MenuTestBase {
 protected:
  // Where the terminal's hidden cursor went, update after update (1-based).
  std::vector<std::pair<int, int>> Cells() {
    std::vector<std::pair<int, int>> cells;
    for (const pc::Focus& f : device().hidden_cursor_cells())
      if (f.set) cells.emplace_back(f.row + 1, f.column + 1);
    return cells;
  }
};

TEST_F(FocusTest, TheBarAndAPopupPutItOnTheHighlightedItemsFirstCharacter) {
  DrawMainBar();
  pc::SetCursorShape(0x2607);
  pc::SetCursorPosition(24, 70);
  device().Keys({keys::kRight, keys::kRight, keys::kLeft, keys::kEnter});
  RunMenuArea(1, 2, 80, 2);
  EXPECT_EQ(Cells(), (std::vector<std::pair<int, int>>{{2, 3}, {2, 11}, {2, 23}, {2, 11}}));

  // A popup's rows, blanks before the text skipped; taken off, the bar's focus is back.
  SetPopupPlacement(10, 3, 0x81, "");
  Menu.MenuStartItem = 1;
  device().Keys({keys::kDown, keys::kDown, keys::kEsc});
  PopupMenu("[M]axlines;  [P]rogram;Q[u]it");
  pc::CurrentDevice().Present();
  EXPECT_EQ(Cells(), (std::vector<std::pair<int, int>>{
                         {2, 3}, {2, 11}, {2, 23}, {2, 11}, {4, 12}, {5, 14}, {6, 12}, {2, 11}}));
}

// On the message's first line while the prompt scrolls beside it; a standing
// notice keeps it until it is closed.
TEST_F(FocusTest, ADialogPutsItOnItsMessage) {
  pc::SetCursorShape(0x2607);
  pc::SetCursorPosition(24, 70);
  std::string seen;  // the character under the focus at each wait
  device().on_wait = [&] {
    const pc::Focus f = pc::CurrentFocus();
    seen += f.set ? static_cast<char>(pc::CharAt(f.row + 1, f.column + 1)) : '-';
  };
  device().Pause(1000);
  device().Key(keys::kEnter);
  MessageDialog("  Indented first line;second", kDialogScrolling);
  EXPECT_GT(seen.size(), 5u);  // the prompt moved meanwhile
  EXPECT_EQ(seen, std::string(seen.size(), 'I'));
  ASSERT_EQ(Cells().size(), 1u);
  pc::CurrentDevice().Present();
  EXPECT_EQ(Cells().back(), std::make_pair(25, 71));  // closed: back where the PC's cursor is
  device().on_wait = nullptr;

  MessageDialog("Standing;notice", kDialogStayOnHidden);
  pc::CurrentDevice().Present();
  ASSERT_TRUE(pc::CurrentFocus().set);
  EXPECT_EQ(pc::CharAt(pc::CurrentFocus().row + 1, pc::CurrentFocus().column + 1), 'S');
  CloseStandingDialog();
  EXPECT_FALSE(pc::CurrentFocus().set);
}

}  // namespace
