/*
 * Puts each screen module back to its starting state by calling the modules' own resets, first the
 * display, later menus and dialogs.
 */
#include "toolkit/screen/screen_init.h"

#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/popup_menu.h"
#include "toolkit/screen/screen_library.h"
#include "toolkit/screen/video_state.h"
#include "toolkit/screen/window_stack.h"

void InitScreenToolkit() {
  ResetWindows();
  ResetVideoState();
  ResetScreenLib();
}

void InitMenusAndDialogs() {
  ResetMenu();
  ResetPopup();
  ResetDialog();
}
