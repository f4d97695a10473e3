#include "app/settings_forms.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/help_line.h"
#include "app/info_screens.h"
#include "app/program_state.h"
#include "config/config_files.h"
#include "toolkit/core/key_codes.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/picture.h"
#include "toolkit/forms/read_loop.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/screen_library.h"

namespace {

// --- maximum lines

constexpr std::string_view kMaxLinesMessage =
    "Enter then number of lines you;wish to be the MAXIMUM number of;"
    "lines the Editor will Load or Create;ESCape:No Change   F5:Reset (1024);"
    "From 1 to 16000:         CENTERTEXT";
constexpr std::array<std::string_view, 1> kMaxLinesHelp = {
    "Each line = aprox 4 bytes of memory, 16000 = 62+K used memory, minimum",
};
constexpr std::size_t kMaxLinesHelpWidth = 78;
constexpr std::int16_t kResetMaxLines = 1024;
// The main menu opens on EdOptions afterwards.
constexpr std::int16_t kEdOptionsItem = 2;

// --- editor options

// One Yes/No option and the row of its field (values are stored padded:
// "No "). What each adds to the editor command is BuildEditorCommand's.
struct EditorOption {
  CountedString<3> EditorSettingsData::*setting;
  int row;
};
// In field order.
constexpr std::array<EditorOption, 6> kEditorOptions = {{
    {&EditorSettingsData::WordWrap, 8},
    {&EditorSettingsData::AutoSave, 10},
    {&EditorSettingsData::CreateBackups, 12},
    {&EditorSettingsData::StatusBar, 14},
    {&EditorSettingsData::DisplayRuler, 16},
    {&EditorSettingsData::RestoreScreen, 18},
}};
constexpr int kEditorOptionsColumn = 36;
constexpr std::array<std::string_view, 6> kEditorOptionsHelp = {
    "Starts editor with Word Wrap ON, default is OFF",
    "Automaticaly saves your file every 500 characters typed",
    "Disables creating FILENAME.BAK, the default is to create .BAK file",
    "Turns status bar OFF, the default is to display the status bar",
    "Will display a Ruler at the bottom of the screen, or above scroll bar",
    "TOVE save's and restore's the underlying screen, No will disable this",
};
constexpr std::size_t kEditorOptionsHelpWidth = 75;
// The last field's text is padded to 73 only: the two cells it leaves are
// the blanks of whichever text stood there before.
constexpr std::size_t kLastEditorOptionHelpWidth = 73;

// --- spell checker

constexpr std::string_view kSpellCheckerMessage =
    "Currently, you may specify the External Spell;Checker to be used. If it's in a path, only the;"
    "program name w/extension is required, else a full Path.;ESC: No Change   <ENTER> to Accept; "
    "CENTERTEXT";
constexpr std::array<std::string_view, 1> kSpellCheckerHelp = {
    "Example: SS.EXE (ShareSpell) or \\spell\\ss.exe....the DOS PATH is searched.",
};
constexpr std::size_t kSpellCheckerHelpWidth = 75;

// --- external programs

// One program of ZUB's Tools menu: its three settings, edited on three rows.
struct ExternalProgram {
  CountedString<40> CommandSettingsData::*program;
  CountedString<40> CommandSettingsData::*help_line;
  CountedString<12> CommandSettingsData::*menu_item;
  int row;  // of the program; its help line and menu item follow
};
constexpr std::array<ExternalProgram, 3> kExternalPrograms = {{
    {&CommandSettingsData::Program1, &CommandSettingsData::HelpLine1, &CommandSettingsData::MenuItem1, 10},
    {&CommandSettingsData::Program2, &CommandSettingsData::HelpLine2, &CommandSettingsData::MenuItem2, 14},
    {&CommandSettingsData::Program3, &CommandSettingsData::HelpLine3, &CommandSettingsData::MenuItem3, 18},
}};
constexpr int kExternalProgramsColumn = 23;
// By field within each program's group of three.
constexpr std::array<std::string_view, 3> kExternalProgramsHelp = {
    "Program to execute, name+extension or full PATH name, PATH is searched",
    "What you want displayed in the Help line when Menu item is highlighted.",
    "The Menu Item to display on the Tools menu, b[r]acketed letter = HotKey",
};
constexpr std::size_t kExternalProgramsHelpWidth = 72;

// A help-line procedure over `texts`, by the number of the field entered.
GetProc FieldHelpLine(std::span<const std::string_view> texts, std::size_t width) {
  return [texts, width] { ShowHelpLine(texts, Gets.CurrentGetNumber, width); };
}

void EditorOptionsHelpLine() {
  const int field = Gets.CurrentGetNumber;
  ShowHelpLine(kEditorOptionsHelp, field,
               field == static_cast<int>(kEditorOptionsHelp.size()) ? kLastEditorOptionHelpWidth
                                                                    : kEditorOptionsHelpWidth);
}

void ExternalProgramsHelpLine() {
  const int field = Gets.CurrentGetNumber;
  ShowHelpLine(kExternalProgramsHelp, (field - 1) % 3 + 1, kExternalProgramsHelpWidth);
}

bool Accepted() { return Reads.ReadResult <= 0; }

// Outside the forms the field being edited is red on light grey.
void RestoreActiveColor() { SetActiveColor(0x74, 7); }

}  // namespace

void MaxLinesForm() {
  std::int16_t max_lines = Config.EditorSettings.MaxLines;
  SetActiveColor(14, 0);
  MessageDialog(kMaxLinesMessage, kDialogStayOnHidden);
  SayGet(Dialog.DialogLeft + 24, Dialog.DialogTop + 5, "", max_lines, kIntegerField, 5, 0);
  PICTURE("@Z 99999");
  SetGetRange(std::to_string(kMinMaxLines), std::to_string(kMaxMaxLines));
  SetGetRequired();
  SetGetClearOnKey();
  SetGetWhen(FieldHelpLine(kMaxLinesHelp, kMaxLinesHelpWidth));
  Reads.TerminateKeys.reset();
  Reads.TerminateKeys.set(kScanF5);
  ReadGets();
  CloseStandingDialog();
  Reads.TerminateKeys.reset();
  // F5 ends the READ with a result that would count as accepted, so it is
  // looked at first; the reset is no change for the quit menu.
  if (Reads.LastKey == kScanF5) {
    Config.EditorSettings.MaxLines = kResetMaxLines;
  } else if (Accepted()) {
    Config.EditorSettings.MaxLines = max_lines;
    Program.EditorConfigChanged = true;
  }
  RestoreActiveColor();
  Menu.MenuStartItem = kEdOptionsItem;
}

void EditorOptionsForm() {
  SetActiveColor(0, 7);
  EditorSettingsData edited = Config.EditorSettings;
  PopLibMem(ScreenLibrary(), "EdOpData");
  SetHotKey(kScanF10, ShowEditorCommand);
  for (const EditorOption& option : kEditorOptions) {
    SayGet(kEditorOptionsColumn, option.row, "", edited.*option.setting, kStringField, 3, 0);
    PICTURE("@M Yes;No");
    SetGetWhen(EditorOptionsHelpLine);
  }
  ReadGets();
  if (Accepted()) {
    for (const EditorOption& option : kEditorOptions) {
      Config.EditorSettings.*option.setting = edited.*option.setting;
    }
    Config.EditorSettings.EditorCommand = BuildEditorCommand(Config.EditorSettings);
    Config.EditorOptionsAccepted = true;
    Program.EditorConfigChanged = true;
  }
  RestoreActiveColor();
}

void ShowEditorCommand() {
  SetColors(0, 7, 15, 0);
  SayAt(1, Program.HelpLineRow, Program.BlankHelpLine);
  SayAt(2, Program.HelpLineRow, "Editor Command: " + Config.EditorSettings.EditorCommand.str());
  SetColors(14, 1, 15, 0);
}

void SpellCheckerForm() {
  SetActiveColor(14, 0);
  CountedString<40> spell_checker = Config.EditorSettings.SpellChecker;
  MessageDialog(kSpellCheckerMessage, kDialogStayOnHidden);
  SayGet(Dialog.DialogLeft + 6, Dialog.DialogTop + 5, "", spell_checker, kStringField, 40, 0);
  PICTURE("@!");
  SetGetClearOnKey();
  SetGetWhen(FieldHelpLine(kSpellCheckerHelp, kSpellCheckerHelpWidth));
  ReadGets();
  CloseStandingDialog();
  if (Accepted()) {
    Config.EditorSettings.SpellChecker = spell_checker;
    Program.EditorConfigChanged = true;
  }
  RestoreActiveColor();
}

void ExternalProgramsForm() {
  SetActiveColor(0, 7);
  // The menu items are edited at the file's 15 characters and cut to the 12
  // the Tools menu shows only when copied back.
  struct Edited {
    CountedString<40> program, help_line;
    CountedString<15> menu_item;
  };
  std::array<Edited, kExternalPrograms.size()> edited;
  const CommandSettingsData& settings = Config.CommandSettings;
  for (std::size_t i = 0; i < edited.size(); ++i) {
    const ExternalProgram& p = kExternalPrograms[i];
    edited[i] = {settings.*p.program, settings.*p.help_line, (settings.*p.menu_item).view()};
  }
  PopLibMem(ScreenLibrary(), "ExpData");
  SetHotKey(kScanF1, ShowExternalHelp);
  const auto declare = [](int row, FieldVar var, std::uint8_t width) {
    SayGet(kExternalProgramsColumn, row, "", var, kStringField, width, 0);
    PICTURE("@K");
    SetGetWhen(ExternalProgramsHelpLine);
  };
  for (std::size_t i = 0; i < edited.size(); ++i) {
    const int row = kExternalPrograms[i].row;
    declare(row, edited[i].program, 40);
    declare(row + 1, edited[i].help_line, 40);
    declare(row + 2, edited[i].menu_item, 15);
  }
  ReadGets();
  if (Accepted()) {
    CommandSettingsData& target = Config.CommandSettings;
    for (std::size_t i = 0; i < edited.size(); ++i) {
      const ExternalProgram& p = kExternalPrograms[i];
      target.*p.program = edited[i].program;
      target.*p.help_line = edited[i].help_line;
      target.*p.menu_item = edited[i].menu_item.view();
    }
    Program.CommandConfigChanged = true;
  }
  RestoreActiveColor();
}
