/*
 * Scripted keys drive the whole program through its settings forms, and the tests then check the
 * screens it drew, the settings in memory and the bytes of both configuration files. A test boots
 * a fresh device, may put starting files on disk, queues its whole script, and only then calls
 * Run, which plays the script to the end. The device keeps a shot of the screen for each key the
 * program asks for, so Asked(n) is found by counting keys: the start-up message is 0, the main bar
 * 1, the popup 2 and the form's first field 3. Expected positions, colors and texts are written
 * out here, not taken from the forms' constants, so a change to a form shows up as a failure.
 */
#include "app/settings_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "config/config_files.h"
#include "platform/keys.h"
#include "toolkit/forms/colors.h"

namespace {

using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::ReadBytes;
using testdir::WriteBytes;
using Bytes = std::vector<std::uint8_t>;
using Script = std::function<void(ProgramPc&)>;
namespace keys = pc::keys;

constexpr std::uint8_t kGetColor = 0x0F;  // white on black: fields not being edited
constexpr std::uint8_t kHelpLineColor = 0x70;
// Steps from the start-up message to the first key in a form opened by two
// letters (bar item, popup item).
constexpr std::size_t kFirstFormStep = 3;

// A counted string of `capacity` put into a record at `offset`.
void Put(Bytes& bytes, std::size_t offset, std::size_t capacity, const std::string& text) {
  // The text must be no longer than `capacity`: at() checks only the offset of the length byte,
  // and the copy below would run on into the next setting.
  bytes.at(offset) = static_cast<std::uint8_t>(text.size());
  // The rest of the field is zeroed because the tests compare whole files byte for byte. Putting
  // "" over " WRAP " gives a length of 0 and 55 zeros, with nothing left of the old word.
  std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1, capacity, 0);
  std::copy(text.begin(), text.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset) + 1);
}

// Offsets in TOVE.CFG.
constexpr std::size_t kEditorCommandAt = 135;
// Four bytes apart: a length byte and three characters. The first follows the editor command
// directly: 135 + 1 + 55 = 191.
constexpr std::size_t kOptionsAt[] = {191, 195, 199, 203, 207, 211};

// The bytes of a TOVE.CFG with these values. `options` are taken in field order, six at most;
// those not given stay as EditorBytes sets them, so {} leaves all six alone and {"Yes"} sets word
// wrap only.
Bytes EditorWith(const std::string& name, const std::vector<std::string>& options, const std::string& command,
                 const std::string& spell = "SS.EXE", std::uint16_t max_lines = 1024) {
  Bytes bytes = EditorBytes(name, spell, max_lines);
  for (std::size_t i = 0; i < options.size(); ++i) Put(bytes, kOptionsAt[i], 3, options[i]);
  Put(bytes, kEditorCommandAt, 55, command);
  return bytes;
}

// A Script only queues input on the device it is given; nothing reacts to the keys until Run. The
// text is captured by value because the script is called after this function has returned.
Script TypeText(std::string text) {
  return [text](ProgramPc& d) { d.Type(text); };
}
Script Press(std::vector<pc::KeyWord> keys) {
  return [keys](ProgramPc& d) {
    for (pc::KeyWord key : keys) d.Key(key);
  };
}
// Queues the steps' input in the order given, so a case can mix typed text, special keys and
// pastes in one script.
Script Then(std::vector<Script> steps) {
  return [steps](ProgramPc& d) {
    for (const Script& step : steps) step(d);
  };
}

// Runs the program over two known files. A test that uses them boots the device first, then calls
// StartWith, then RunAndSave, and reads the results from Config, the files or the shots.
class SettingsFormsTest : public ProgramTest {
 protected:
  // Both files as an earlier run wrote them, under a name a write replaces.
  void StartWith(const Bytes& editor, const Bytes& command) {
    WriteBytes(At("TOVE.CFG"), editor);
    WriteBytes(At("ZUB.CFG"), command);
    editor_before_ = editor;
    command_before_ = command;
  }
  // Past the start-up message, then `script`, then Quit and Enter: the quit
  // menu's own choice, Save when a file was marked, No Save otherwise.
  void RunAndSave(const Script& script) {
    // The script must leave the program at the main bar, since the "q" queued after it has to open
    // the quit menu. These two closing keys also fix the end of the shots: the last is the quit
    // menu waiting for Enter, the one before it the main bar.
    device().Key(keys::kEnter);
    script(device());
    device().Type("q");
    device().Key(keys::kEnter);
    ASSERT_EQ(Run(), 0);
  }
  // The main bar as it stood when the closing "q" was typed.
  const Shot& BeforeQuit() { return Asked(device().asked().size() - 2); }
  Bytes EditorNow() { return ReadBytes(At("TOVE.CFG")); }
  Bytes CommandNow() { return ReadBytes(At("ZUB.CFG")); }
  // A saved file carries its own full path as its name. Files that start under the name "before"
  // therefore differ once written, even when no setting changed.
  std::string EditorName() const { return Cwd() + "/TOVE.CFG"; }
  std::string CommandName() const { return Cwd() + "/ZUB.CFG"; }

  // What StartWith put on disk; a file still equal to this was not written.
  Bytes editor_before_, command_before_;
};

// Memory and file are checked apart because F5 makes them differ: Config holds 1024 afterwards,
// while the file keeps its 2000, as the form was not marked as changed and the quit menu opens on
// No Save.
TEST_F(SettingsFormsTest, MaxLinesAcceptsEscapesAndResets) {
  struct Case {
    const char* what;
    Script keys;  // in the field
    std::int16_t max_lines;
    bool written;
  };
  // F5 and "?" end the form by themselves, so no Enter follows them; the 500 typed before them
  // must be dropped in favor of 1024.
  const Case cases[] = {
      {"16000 and Enter", Then({TypeText("16000"), Press({keys::kEnter})}), 16000, true},
      {"Up accepts as Enter does", Then({TypeText("500"), Press({keys::kUp})}), 500, true},
      {"Esc", Then({TypeText("500"), Press({keys::kEsc})}), 2000, false},
      // The reset is no change for the quit menu.
      {"F5 resets", Then({TypeText("500"), Press({keys::F(5)})}), 1024, false},
      {"a typed ? resets", TypeText("500?"), 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorBytes("before", "SS.EXE", 2000), CommandBytes("before"));
    RunAndSave(Then({TypeText("om"), c.keys}));
    EXPECT_EQ(Config.EditorSettings.MaxLines, c.max_lines);
    EXPECT_EQ(EditorNow(), c.written ? EditorBytes(EditorName(), "SS.EXE", c.max_lines) : editor_before_);
    EXPECT_EQ(CommandNow(), command_before_);
    // The form sets the menu's start item and restores the active color on every way out, Esc and
    // F5 included, so both checks hold for all the cases.
    EXPECT_EQ(HighlightedItem(BeforeQuit()), 2);  // EdOptions
    EXPECT_EQ(Colors.ActiveAttr, 0x74);
  }
}

TEST_F(SettingsFormsTest, MaxLinesOutOfRangeKeepsTheUserInTheField) {
  struct Case {
    std::string typed;
    std::string shown;  // the field after the refusal
  };
  // The nearest values outside 1 to 16000 on either side.
  for (const Case& c : {Case{"0", "    0"}, Case{"16001", "16001"}}) {
    SCOPED_TRACE(c.typed);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorBytes("before", "SS.EXE", 2000), CommandBytes("before"));
    // The "x" answers the range message and must not reach the field; Esc then leaves the form, as
    // the value in it cannot be accepted.
    RunAndSave(Then({TypeText("om" + c.typed), Press({keys::kEnter}), TypeText("x"), Press({keys::kEsc})}));
    // One shot for each typed character, one for Enter, then the message. For "0" that is 3 + 1 +
    // 1 = 5, for "16001" 3 + 5 + 1 = 9.
    const std::size_t message_step = kFirstFormStep + c.typed.size() + 1;
    EXPECT_EQ(Asked(message_step).Row(1),
              Padded(std::string(18, ' ') + "Range = 1 to 16000   Press any key...", 80));
    // After the message the title line is back, and the refused value is still in the field, set
    // to the right of its five cells.
    const Shot& after = Asked(message_step + 1);
    EXPECT_EQ(after.Row(1), Padded(" TOVE/ZUB Configuration .05  (Incomplete Version)", 80));
    EXPECT_EQ(after.Text(13, 45, 5), c.shown);
    EXPECT_EQ(after.Attr(13, 45), 0x0E);  // still being edited
    EXPECT_EQ(Config.EditorSettings.MaxLines, 2000);
    EXPECT_EQ(EditorNow(), editor_before_);
  }
}

TEST_F(SettingsFormsTest, AcceptingWithoutAChangeStillMarksTheFile) {
  struct Case {
    const char* keys;
    int fields;  // Enter goes through them all
    bool editor;
  };
  // The count of Enters must match the form's fields exactly: one more would go to the main bar,
  // one fewer would leave the form open when "q" is typed.
  for (const Case& c :
       {Case{"om", 1, true}, Case{"op", 6, true}, Case{"eo", 1, true}, Case{"eu", 9, false}}) {
    SCOPED_TRACE(c.keys);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorBytes("before"), CommandBytes("before"));
    RunAndSave(Then({TypeText(c.keys), Press(std::vector<pc::KeyWord>(c.fields, keys::kEnter))}));
    EXPECT_EQ(Asked(device().asked().size() - 1).Attr(5, 66), 0x5F);  // the quit menu opened on Save
    // Comparing with the starting bytes is enough, since a write replaces the name "before". The
    // form's own file must change and the other must not.
    EXPECT_EQ(EditorNow() != editor_before_, c.editor);
    EXPECT_EQ(CommandNow() != command_before_, !c.editor);
    EXPECT_EQ(Colors.ActiveAttr, 0x74);
  }
}

TEST_F(SettingsFormsTest, EachFieldAtItsPlaceWithItsHelpLine) {
  struct Field {
    // Column first, as SayGet takes them; the shots' Text and Attr take the row first.
    int column, row, width;
    std::string help;
    std::size_t help_width;
  };
  struct Case {
    const char* keys;
    // The color of the field being edited: the two dialogs use 0x0E, the two full-screen forms
    // 0x70.
    std::uint8_t active;
    std::vector<Field> fields;
  };
  const std::string program = "Program to execute, name+extension or full PATH name, PATH is searched";
  const std::string help_line = "What you want displayed in the Help line when Menu item is highlighted.";
  const std::string menu_item = "The Menu Item to display on the Tools menu, b[r]acketed letter = HotKey";
  const Case cases[] = {
      {"om",
       0x0E,
       {{45, 13, 5, "Each line = aprox 4 bytes of memory, 16000 = 62+K used memory, minimum", 78}}},
      {"op",
       0x70,
       {{36, 8, 3, "Starts editor with Word Wrap ON, default is OFF", 75},
        {36, 10, 3, "Automaticaly saves your file every 500 characters typed", 75},
        {36, 12, 3, "Disables creating FILENAME.BAK, the default is to create .BAK file", 75},
        {36, 14, 3, "Turns status bar OFF, the default is to display the status bar", 75},
        {36, 16, 3, "Will display a Ruler at the bottom of the screen, or above scroll bar", 75},
        {36, 18, 3, "TOVE save's and restore's the underlying screen, No will disable this", 73}}},
      {"eo",
       0x0E,
       {{17, 13, 40, "Example: SS.EXE (ShareSpell) or \\spell\\ss.exe....the DOS PATH is searched. ", 75}}},
      {"eu",
       0x70,
       {{23, 10, 40, program, 72},
        {23, 11, 40, help_line, 72},
        {23, 12, 15, menu_item, 72},
        {23, 14, 40, program, 72},
        {23, 15, 40, help_line, 72},
        {23, 16, 15, menu_item, 72},
        {23, 18, 40, program, 72},
        {23, 19, 40, help_line, 72},
        {23, 20, 15, menu_item, 72}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    pc::Boot(std::make_unique<ProgramPc>());
    device().Key(keys::kEnter);
    device().Type(c.keys);
    // Starts at 1 because the form opens on its first field: n fields need n - 1 Downs. One more
    // would leave the last field and accept the form.
    for (std::size_t i = 1; i < c.fields.size(); ++i) device().Key(keys::kDown);
    device().Key(keys::kEsc);
    device().Type("qn");
    ASSERT_EQ(Run(), 0);
    for (std::size_t n = 0; n < c.fields.size(); ++n) {
      SCOPED_TRACE(n + 1);
      // One Down per field, so shot 3 + n shows field n being edited, counting from 0.
      const Shot& shot = Asked(kFirstFormStep + n);
      for (std::size_t m = 0; m < c.fields.size(); ++m) {
        const Field& f = c.fields[m];
        // All fields are checked in each shot, not just the current one, so a field that kept the
        // active color after being left would fail.
        const std::uint8_t want = m == n ? c.active : kGetColor;
        for (int col = f.column; col < f.column + f.width; ++col)
          ASSERT_EQ(shot.Attr(f.row, col), want) << col;
        // The cells just before and after must have another color, which proves the field is
        // exactly as wide as expected and no wider.
        EXPECT_NE(shot.Attr(f.row, f.column - 1), want);
        EXPECT_NE(shot.Attr(f.row, f.column + f.width), want);
      }
      const Field& f = c.fields[n];
      // Only the text's own padded width is compared. The last editor option pads to 73 where the
      // others pad to 75, so its two remaining cells are not looked at.
      EXPECT_EQ(shot.Text(25, 2, static_cast<int>(f.help_width)), Padded(f.help, f.help_width));
      EXPECT_EQ(shot.Attr(25, 2), kHelpLineColor);
    }
    EXPECT_EQ(Colors.ActiveAttr, 0x74);
  }
}

// The file starts with " WRAP " as its command although the second case ends with word wrap at "No
// ". Expecting "" there shows that the command is built anew from the answers, not added to the
// old one.
TEST_F(SettingsFormsTest, EditorOptionsRebuildTheCommandFromEmpty) {
  struct Case {
    const char* what;
    Script keys;
    std::vector<std::string> options;
    std::string command;
  };
  // The command has a word for each answer that is not the default: WRAP, AUTOSAVE and RULER for a
  // "Yes", NOBACKUP, NOSTATUS and NORESTORE for a "No ". The final Down leaves the last field and
  // so accepts the form.
  const Case cases[] = {
      {"all switched",
       Press({keys::kSpace, keys::kDown, keys::kSpace, keys::kDown, keys::kSpace, keys::kDown, keys::kSpace,
              keys::kDown, keys::kSpace, keys::kDown, keys::kSpace, keys::kDown}),
       {"Yes", "Yes", "No ", "No ", "Yes", "No "},
       " WRAP AUTOSAVE NOBACKUP NOSTATUS RULER NORESTORE "},
      {"all at the defaults",
       Press(std::vector<pc::KeyWord>(6, keys::kEnter)),
       {"No ", "No ", "Yes", "Yes", "No ", "Yes"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorWith("before", {}, " WRAP "), CommandBytes("before"));
    RunAndSave(Then({TypeText("op"), c.keys}));
    EXPECT_EQ(EditorNow(), EditorWith(EditorName(), c.options, c.command));
    EXPECT_EQ(CommandNow(), command_before_);
  }
}

TEST_F(SettingsFormsTest, F10ShowsTheCommandAsStoredInThisAndLaterForms) {
  pc::Boot(std::make_unique<ProgramPc>());
  StartWith(EditorWith("before", {"Yes"}, " WRAP "), CommandBytes("before"));
  device().Key(keys::kEnter);
  device().Type("op");
  device().Keys({keys::kSpace, keys::F(10), keys::kCtrlEnd});  // word wrap off, accepted
  device().Type("eo");
  device().Keys({keys::F(10), keys::kEsc});
  device().Type("qn");
  ASSERT_EQ(Run(), 0);
  // Space is asked for at step 3, F10 at 4 and Ctrl-End at 5, so this shot follows F10. The field
  // already reads "No " while the command still has WRAP, because the options being edited are
  // copies until accepted.
  const Shot& pending = Asked(kFirstFormStep + 2);
  EXPECT_EQ(pending.Text(25, 1, 79), Padded(" Editor Command:  WRAP ", 79));
  EXPECT_EQ(pending.Attr(25, 1), kHelpLineColor);
  EXPECT_EQ(pending.Text(8, 36, 3), "No ");
  // After Ctrl-End at step 5 come "e", "o", F10 and Esc at 6 to 9. The spell checker never
  // registers F10 itself, so this also shows that the key outlives the options form.
  const Shot& later = Asked(kFirstFormStep + 6);  // Esc asked for in the spell checker
  EXPECT_EQ(later.Text(25, 1, 79), Padded(" Editor Command: ", 79));
  // The accepted options stay in memory even though "qn" quits without saving.
  EXPECT_EQ(Config.EditorSettings.EditorCommand, "");
}

TEST_F(SettingsFormsTest, SpellCheckerTakesCapitalsInPlaceOfTheOldValue) {
  const std::string padding(38, ' ');
  struct Case {
    const char* what;
    Script keys;  // from the main bar
    std::string stored;
    bool written;
  };
  // An accepted text fills all 40 cells: "VI" and 38 blanks, or "A?B" and 37. After Esc the
  // setting keeps its unpadded "SS.EXE", since only the form's copy was edited. The third case
  // depends on MaxLinesForm clearing the terminating keys after its read; otherwise F5 or "?"
  // would end this form early.
  const Case cases[] = {
      {"typed and accepted", Then({TypeText("eovi"), Press({keys::kEnter})}), "VI" + padding, true},
      {"Esc", Then({TypeText("eovi"), Press({keys::kEsc})}), "SS.EXE", false},
      // F5 and "?" end only the maximum-lines form.
      {"F5 after the maximum-lines form",
       Then({TypeText("om"), Press({keys::F(5)}), TypeText("eoa"), Press({keys::F(5)}), TypeText("?b"),
             Press({keys::kEnter})}),
       "A?B" + std::string(37, ' '), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorBytes("before"), CommandBytes("before"));
    RunAndSave(c.keys);
    EXPECT_EQ(Config.EditorSettings.SpellChecker, c.stored);
    EXPECT_EQ(EditorNow(), c.written ? EditorBytes(EditorName(), c.stored) : editor_before_);
  }
}

TEST_F(SettingsFormsTest, AMenuItemIsTypedWholeAndKeptAsItsFirst12) {
  pc::Boot(std::make_unique<ProgramPc>());
  StartWith(EditorBytes("before"), CommandBytes("before"));
  RunAndSave(Then({TypeText("eu"), Press({keys::kDown, keys::kDown}), TypeText("[E]dit-Program1"),
                   Press({keys::kCtrlEnd}), TypeText("eu"), Press({keys::kEsc})}));
  // Counted back from the end: Enter, "q", Esc, "u", "e", Ctrl-End. The sixth from last is the
  // full 15-character field, and the third from last is the form opened again.
  const Shot& typed = Asked(device().asked().size() - 6);  // Ctrl-End was asked for
  EXPECT_EQ(typed.Text(12, 23, 15), "[E]dit-Program1");
  const Shot& again = Asked(device().asked().size() - 3);
  // The first 12 characters were kept, and the 15-cell field shows them with three blanks.
  EXPECT_EQ(again.Text(12, 23, 15), "[E]dit-Progr   ");
  // The fields left on the way were padded, not changed: the file keeps them.
  EXPECT_EQ(CommandNow(), CommandBytes(CommandName(), "[E]dit-Progr"));
  EXPECT_EQ(Config.CommandSettings.MenuItem1, "[E]dit-Progr");
  EXPECT_EQ(EditorNow(), editor_before_);
}

// A paste of a line break and "qn" is text in every kind of field: the form
// stays open, the program runs on, and the field holds what its rules take.
TEST_F(SettingsFormsTest, APastedLineBreakAndQnAreTextInEveryKindOfField) {
  // If the line break acted as Enter, or the letters after it reached the main bar, the program
  // would leave the field or quit in the middle of the script.
  constexpr const char* kPaste = "NEWITEM\r\nqn";
  const auto paste = [](std::string text) { return Script([text](ProgramPc& d) { d.Paste(text); }); };
  struct Case {
    const char* what;
    Script keys;
    std::function<void()> expect;
  };
  // The menu item takes the letters without the line break: nine characters and three blanks make
  // up its 12. In the options form one Down leaves word wrap, so five Enters cover the five fields
  // that remain.
  const Case cases[] = {
      {"the last field of the external programs",
       Then({TypeText("eu"), Press(std::vector<pc::KeyWord>(8, keys::kDown)), paste(kPaste),
             Press({keys::kCtrlEnd})}),
       [] { EXPECT_EQ(Config.CommandSettings.MenuItem3, "NEWITEMqn   "); }},
      {"the maximum lines: nothing to take, then digits",
       Then({TypeText("om"), paste(kPaste), paste("300\n"), Press({keys::kEnter})}),
       [] { EXPECT_EQ(Config.EditorSettings.MaxLines, 300); }},
      {"a Yes/No field: not a choice, then one",
       Then({TypeText("op"), paste(kPaste), Press({keys::kDown}), paste(kPaste), paste(" yes\r\n"),
             Press(std::vector<pc::KeyWord>(5, keys::kEnter))}),
       [] {
         EXPECT_EQ(Config.EditorSettings.WordWrap, "No ");
         EXPECT_EQ(Config.EditorSettings.AutoSave, "Yes");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    StartWith(EditorBytes("before"), CommandBytes("before"));
    RunAndSave(c.keys);
    // The script must be used up to its end; a program that had quit on the pasted "qn" would
    // leave keys behind.
    EXPECT_TRUE(device().ScriptDone());
    c.expect();
    EXPECT_EQ(Asked(device().asked().size() - 1).Attr(5, 66), 0x5F);  // the quit menu opened on Save
  }
}

// A paste while a help screen waits for its key goes nowhere: not into the
// field the help was called from.
TEST_F(SettingsFormsTest, APasteOnAHelpScreenIsIgnoredWhole) {
  pc::Boot(std::make_unique<ProgramPc>());
  StartWith(EditorBytes("before"), CommandBytes("before"));
  // F1 opens the help, the paste arrives while it waits, "x" closes it, and Ctrl-End accepts the
  // form so that whatever the field holds reaches Config.
  RunAndSave(Then({TypeText("eu"), Press({keys::F(1)}), [](ProgramPc& d) { d.Paste("pasted"); },
                   TypeText("x"), Press({keys::kCtrlEnd})}));
  EXPECT_TRUE(device().ScriptDone());
  // A search instead of a comparison, so the field's own value does not matter; capitals are
  // looked for too, in case the text was converted on its way in.
  EXPECT_EQ(Config.CommandSettings.Program1.view().find("pasted"), std::string_view::npos);
  EXPECT_EQ(Config.CommandSettings.Program1.view().find("PASTED"), std::string_view::npos);
}

TEST_F(SettingsFormsTest, F1ShowsTheExternalHelpAndPutsTheScreenBack) {
  pc::Boot(std::make_unique<ProgramPc>());
  device().Key(keys::kEnter);
  device().Type("eu");
  device().Keys({keys::kDown, keys::F(1)});
  device().Type("x");
  device().Key(keys::kEsc);
  device().Type("eo");
  device().Key(keys::F(1));
  device().Type("x");
  device().Key(keys::kEsc);
  device().Type("qn");
  ASSERT_EQ(Run(), 0);
  const std::string title = "╓────────────── External Program Help (ZUB) ──────────────╖";
  // Down is asked for at step 3 and F1 at 4. The help is on screen in the next shot, and the one
  // after it must match the screen before F1 cell for cell.
  const std::size_t f1 = kFirstFormStep + 1;
  EXPECT_EQ(pc::Cp437ToUtf8(Asked(f1 + 1).Text(4, 12, 59)), title);
  EXPECT_EQ(Asked(f1 + 2).cells, Asked(f1).cells);
  // From the first F1 at 4: "x", Esc, "e", "o", then F1 again at 9. This one is pressed in the
  // spell checker, which does not register the key, so it works only because the external programs
  // form did so earlier.
  const std::size_t second_f1 = f1 + 5;
  EXPECT_EQ(pc::Cp437ToUtf8(Asked(second_f1 + 1).Text(4, 12, 59)), title);
  EXPECT_EQ(Asked(second_f1 + 2).cells, Asked(second_f1).cells);
}

}  // namespace
