/*
 * Shows the popup under a bar item and opens the form that belongs to the chosen entry. Each popup
 * function runs RunPopup, which blocks until the user is done, and then reads the result from the
 * shared Menu record. Menu.MenuStartItem serves both the popup and the main bar, so the bar's item
 * can only be set after the popup has closed.
 */
#include "app/settings_popups.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "app/help_line.h"
#include "app/settings_forms.h"
#include "platform/bios.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/popup_menu.h"

namespace {

// Each popup hangs from row 3 under its bar item.
constexpr std::uint8_t kPopupRow = 3;
constexpr std::uint8_t kPopupFrame = 0x81;
constexpr std::uint8_t kOptionsColumn = 10;
constexpr std::uint8_t kExternalColumn = 21;
constexpr std::uint8_t kColorsColumn = 32;

// 0x10 is the right-pointing triangle: both items lead on to a form.
constexpr std::string_view kOptionsMenu = "[M]axlines        \x10;[P]rogram Options \x10";
// The bracketed letter is the hot key that the popup functions compare with, so changing one here
// means changing it there. A semicolon parts the items.
constexpr std::string_view kExternalMenu = "T[O]VE Settings;Z[U]B Settings";
constexpr std::string_view kColorsMenu = "T[O]VE Colors;Z[U]B Colors";

// In the order of the menu's items, as MenuChoice picks the line.
constexpr std::array<std::string_view, 2> kOptionsHelp = {
    "Set the maximum number of text lines allowed in editor",
    "Set options: Ruler, AutoSave, BAKups, etc...",
};
constexpr std::array<std::string_view, 2> kExternalHelp = {
    "Enter information on External program(s) to Execute from TOVE",
    "Enter information on External program(s) to execute from ZUB",
};
constexpr std::array<std::string_view, 2> kColorsHelp = {
    "Specify foreground and background colors for various Editor features",
    "Specify foreground and background colors for various ZUB features",
};
constexpr std::size_t kOptionsHelpWidth = 73;
constexpr std::size_t kExternalHelpWidth = 73;
constexpr std::size_t kColorsHelpWidth = 74;

constexpr std::string_view kNotImplementedMessage =
    "This function has not yet been implemented;in the Configuration Program CENTERTEXT";

// The bar items the main menu opens on after these popups.
constexpr std::int16_t kExternalItem = 3;
constexpr std::int16_t kColorsItem = 4;

// Holds up the program for `ms`; the tone would go on sounding without the closing NoSound.
void Tone(unsigned hz, unsigned ms) {
  pc::Sound(hz);
  pc::Delay(ms);
  pc::NoSound();
}

// Every popup opens on its first item.
void RunPopup(std::uint8_t column, void (*help_line)(), std::string_view menu_string) {
  // Overwrites the item the main bar opened on.
  Menu.MenuStartItem = 1;
  SetPopupPlacement(column, kPopupRow, kPopupFrame, "");
  // Set before the menu runs, so that the first item already has its help line.
  SetHighlightProc(help_line);
  PopupMenu(menu_string);
}

}  // namespace

// The help procedures take no arguments, as RunPopup's pointer type demands, and so read the
// highlighted item from Menu.
void OptionsHelpLine() { ShowHelpLine(kOptionsHelp, Menu.MenuChoice, kOptionsHelpWidth); }
void ExternalHelpLine() { ShowHelpLine(kExternalHelp, Menu.MenuChoice, kExternalHelpWidth); }
void ColorsHelpLine() { ShowHelpLine(kColorsHelp, Menu.MenuChoice, kColorsHelpWidth); }

void OptionsPopup() {
  RunPopup(kOptionsColumn, OptionsHelpLine, kOptionsMenu);
  switch (Menu.MenuHotKey) {
    case 'M': MaxLinesForm(); break;
    case 'P': EditorOptionsForm(); break;
    default: break;
  }
}

void ExternalPopup() {
  RunPopup(kExternalColumn, ExternalHelpLine, kExternalMenu);
  if (Menu.MenuHotKey == 'O') SpellCheckerForm();
  if (Menu.MenuHotKey == 'U') ExternalProgramsForm();
  // Set after the form as well as after leaving without a choice, since RunPopup left 1 here.
  Menu.MenuStartItem = kExternalItem;
}

void ColorsPopup() {
  RunPopup(kColorsColumn, ColorsHelpLine, kColorsMenu);
  if (Menu.MenuHotKey == 'O' || Menu.MenuHotKey == 'U') {
    // The notice sets MenuStartItem itself, so the Colors item is restored only where nothing was
    // chosen.
    NotImplementedNotice();
  } else {
    Menu.MenuStartItem = kColorsItem;
  }
}

void NotImplementedNotice() {
  // Both tones finish, 250 ms in all, before the dialog is drawn.
  Tone(300, 100);
  Tone(100, 150);
  MessageDialog(kNotImplementedMessage, kDialogScrolling);
  // The first entry gives 1 and the second 2, not the Colors item's own 4.
  Menu.MenuStartItem = static_cast<std::int16_t>(Menu.MenuChoice);
}
