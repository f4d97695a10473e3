#include "toolkit/screen/screen_init.h"

#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/menu_test_support.h"
#include "toolkit/screen/popup_menu.h"
#include "toolkit/screen/screen_library.h"
#include "toolkit/screen/window_stack.h"

namespace {

using ScreenInitTest = MenuTestBase;

// Each module resets only itself, so a step that forgot one would leave an
// earlier run's settings behind for the next start.
TEST_F(ScreenInitTest, AStartForgetsWhatTheEarlierRunLeft) {
  PushWindow(1, 1, 10, 5);
  ScreenLib.ScreenShown = true;
  SetMenuTimeout(9);
  SetPopupPlacement(5, 6, 0, "Title");
  SetPopupColors(1, 2, 3, 4);
  SetDialogTitle(3, 0, "Title");

  Boot({});

  EXPECT_FALSE(Windows.WindowStack);
  EXPECT_FALSE(ScreenLib.ScreenShown);
  EXPECT_EQ(Menu.MenuTimeout, 0);
  EXPECT_EQ(Popup.PopupColumn, kPopupCentred);
  EXPECT_EQ(Popup.PopupRow, kPopupCentred);
  EXPECT_EQ(Popup.PopupTitle, "");
  EXPECT_EQ(Popup.TextFg + Popup.TextBg + Popup.BarFg + Popup.BarBg, 0 + 7 + 15 + 5);
  EXPECT_EQ(Dialog.DialogTopRow, kDialogCentred);
}

}  // namespace
