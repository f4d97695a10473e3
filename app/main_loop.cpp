#include "app/main_loop.h"

#include <array>
#include <string_view>

#include "app/dos_shell.h"
#include "app/help_line.h"
#include "app/info_screens.h"
#include "app/program_state.h"
#include "app/quit_menu.h"
#include "app/settings_popups.h"
#include "config/config_files.h"
#include "platform/halt.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/screen_library.h"

namespace {

constexpr std::array<std::string_view, 8> kMainMenuHelp = {
    "Display program information and Copyright",
    "Set Max lines allowed, and other Editor options",
    "Set any External programs allowed for TOVE and ZUB",
    "Set color options for TOVE and ZUB",
    "Display a brief Help screen",
    "Shell to the DOS command prompt",
    "Display the config filenames currently being edited",
    "Exit program, Save or No Save option - ESC aborts Exit",
};
constexpr std::size_t kMainMenuHelpWidth = 74;

void FirstPass() {
  ShowHelpScreen("SpecMsg");
  PopLibMem(ScreenLibrary(), "LoadScr");
  // Given up at a busy lock on a file still to be made: nothing to edit.
  if (!ReadConfigFiles()) pc::Halt(0);
  Program.FirstPass = false;
}

}  // namespace

bool ReadConfigFiles() {
  // A reader that creates its file sets ConfigReread instead of loading it;
  // the second pass finds both files.
  do {
    Config.ConfigReread = false;
    if (!ReadEditorConfig() || !ReadCommandConfig()) return false;
  } while (Config.ConfigReread);
  return true;
}

void MainMenuHelpLine() { ShowHelpLine(kMainMenuHelp, Menu.MenuChoice, kMainMenuHelpWidth); }

void DispatchMainMenu(char hot_key) {
  switch (hot_key) {
    case 'A': ShowAbout(); break;
    case 'O': OptionsPopup(); break;
    case 'E': ExternalPopup(); break;
    case 'C': ColorsPopup(); break;
    case 'H': ShowHelpScreen("CfgHlp1"); break;
    case 'D': DosShell(); break;
    case 'L': ShowFileList(); break;
    case 'Q': QuitMenu(); break;
    default: break;
  }
}

void MainLoop() {
  for (;;) {
    if (Program.FirstPass) FirstPass();
    SetHighlightProc(MainMenuHelpLine);
    // The main screen's record carries the bar: this returns once the bar
    // has been left, with the item's hot key in MenuHotKey.
    PopLibMem(ScreenLibrary(), "tCfgMain");
    DispatchMainMenu(Menu.MenuHotKey);
  }
}
