#include "app/quit_menu.h"

#include <array>
#include <string_view>

#include "app/help_line.h"
#include "app/program_state.h"
#include "config/config_files.h"
#include "platform/halt.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/popup_menu.h"

namespace {

// 0xFB is the check mark; it marks the item the menu opens on.
constexpr std::string_view kQuitMenuChanged = "[F]orce Save;[S]ave  \xFB;[N]o Save";
// The mark must sit on the item that QuitMenu makes the start item.
constexpr std::string_view kQuitMenuUnchanged = "[F]orce Save;[S]ave;[N]o Save \xFB";

constexpr std::array<std::string_view, 3> kQuitHelp = {
    "Force Save of NEW files, remove (New) from filename display",
    "Save CHANGED configuration information and Exit program",
    "Exit program without saving any changes",
};
constexpr std::size_t kQuitHelpWidth = 73;

constexpr std::int16_t kSaveItem = 2;
constexpr std::int16_t kNoSaveItem = 3;
// Back from the quit menu the bar opens on List, not on Quit.
constexpr std::int16_t kListItem = 7;

}  // namespace

void QuitHelpLine() { ShowHelpLine(kQuitHelp, Menu.MenuChoice, kQuitHelpWidth); }

void QuitMenu() {
  const bool changed = Program.EditorConfigChanged || Program.CommandConfigChanged;
  Menu.MenuStartItem = changed ? kSaveItem : kNoSaveItem;
  SetPopupPlacement(64, 3, 0x81, "");
  SetHighlightProc(QuitHelpLine);
  PopupMenu(changed ? kQuitMenuChanged : kQuitMenuUnchanged);
  switch (Menu.MenuHotKey) {
    case 'F':
      if (SaveConfigFiles(true, true)) pc::Halt(0);
      break;
    case 'S':
      if (SaveConfigFiles(Program.EditorConfigChanged, Program.CommandConfigChanged)) pc::Halt(0);
      break;
    case 'N': pc::Halt(0);
    default: break;
  }
  // Esc, or Cancel at a busy lock (nothing written): back to the bar.
  Menu.MenuStartItem = kListItem;
}
