/*
 * Pairs video calls with the mouse calls that must follow or surround them.
 */
#include "toolkit/core/text_screen.h"

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/core/mouse.h"

void SetTextMode(int mode) {
  pc::SetVideoMode(mode);
  MouseInit();
}

void ClearScreen() {
  HidePointer();
  pc::con::ClrScr();
  ShowPointer();
}
