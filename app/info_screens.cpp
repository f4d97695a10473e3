#include "app/info_screens.h"

#include "app/program_state.h"
#include "config/config_files.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/screen_library.h"
#include "toolkit/screen/window_stack.h"

namespace {

constexpr std::string_view kAboutMessage =
    "TOVECFG 1.0; Configuration Program For;TOVE and ZUB - The Ansi Text Editor Package! CENTERTEXT";
constexpr std::uint8_t kFileNameAttr = 0x1E;  // yellow on blue, inside the CfgList frame
constexpr unsigned kFileListMs = 3000;

// A frame's line: box drawing from the code page's block of it.
bool LineDrawing(std::uint8_t ch) { return ch >= 0xB3 && ch <= 0xDA; }

// Puts the focus on the first character of the text of the library screen
// drawn last: inside its frame, below the line that carries its title.
void FocusOnFirstText() {
  for (int row = ScreenLib.ScreenTop + 1; row < ScreenLib.ScreenBottom; ++row) {
    for (int column = ScreenLib.ScreenLeft; column <= ScreenLib.ScreenRight; ++column) {
      const std::uint8_t ch = pc::CharAt(row, column);
      if (ch == ' ' || LineDrawing(ch)) continue;
      pc::SetFocus(row - 1, column - 1);
      return;
    }
  }
}

}  // namespace

void ShowAbout() {
  // The box is drawn in whatever dialog colours are set, so they change before the call and go
  // back once it closes.
  SetDialogColors(12, 4, 15, 4);
  MessageDialog(kAboutMessage, kDialogScrolling);
  SetDialogColors(11, 1, 15, 1);
  Menu.MenuStartItem = 1;
}

void ShowFileList() {
  PopLibMem(ScreenLibrary(), "CfgList");
  WriteAt(pc::dos::PathForDisplay(Config.EditorFileName.view()), 9, 19, kFileNameAttr);
  WriteAt(pc::dos::PathForDisplay(Config.CommandFileName.view()), 9, 20, kFileNameAttr);
  pc::Delay(kFileListMs);
}

void ShowHelpScreen(std::string_view name) {
  PopLibMem(ScreenLibrary(), name);
  WaitKeyAndDrain();
}

void ShowExternalHelp() {
  PushWindow(1, 1, 80, 25);
  tovecfg::CursorOff();
  PopLibMem(ScreenLibrary(), "ZubExHlp");
  FocusOnFirstText();
  WaitKeyAndDrain();
  PopWindow();
  tovecfg::CursorOn();
}
