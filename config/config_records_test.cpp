/*
 * Checks three rules of the settings code on values held in memory: how the editor command follows
 * from six options, how a session's settings merge with a changed file, and which settings count
 * as changed. Both merge tests start from one set of values read, copy it for the session, the
 * file and the expected result, and alter each copy on its own. The merged and expected settings
 * are then turned into records and compared as stored bytes.
 */
#include "config/config_records.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// Takes the options in the order their switches appear in the command. MaxLines stays 0 and the
// text settings are not assigned, so a test that depends on them must set them itself.
EditorSettingsData Options(const char* wrap, const char* save, const char* backups, const char* status,
                           const char* ruler, const char* restore) {
  EditorSettingsData s;
  s.WordWrap = wrap;
  s.AutoSave = save;
  s.CreateBackups = backups;
  s.StatusBar = status;
  s.DisplayRuler = ruler;
  s.RestoreScreen = restore;
  return s;
}

TEST(EditorCommandTest, BuiltFromTheOptionsThatDifferFromTheEditorsDefaults) {
  struct Case {
    EditorSettingsData settings;
    std::string command;
  };
  // A switch needs the exact stored text of the non-default choice. In the last row "yes" does not
  // turn on AUTOSAVE, and an empty CreateBackups does not give NOBACKUP.
  const Case cases[] = {
      {Options("No ", "No ", "Yes", "Yes", "No ", "Yes"), ""},
      {Options("Yes", "Yes", "No ", "No ", "Yes", "No "),
       " WRAP AUTOSAVE NOBACKUP NOSTATUS RULER NORESTORE "},
      {Options("Yes", "No ", "Yes", "No ", "No ", "Yes"), " WRAP NOSTATUS "},
      {Options("No", "yes", "", "Yes", "No ", "Yes"), ""},  // only the stored forms count
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    EXPECT_EQ(BuildEditorCommand(c.settings), c.command);
  }
  // All six switches together make the longest command, and its 49 characters must fit the 55 that
  // EditorCommand holds, or the last switches would be cut.
  EXPECT_EQ(BuildEditorCommand(cases[1].settings).size(), 49u);
}

// A change by the session keeps its value, a setting it left takes the
// file's current value; where both changed one, the session wins.
TEST(MergeTest, WhatTheSessionChangedWinsTheRestFollowsTheFile) {
  EditorSettingsData read = Options("No ", "No ", "Yes", "Yes", "No ", "Yes");
  read.SpellChecker = "SS.EXE";
  read.MaxLines = 1024;
  read.EditorCommand = "";
  struct Case {
    const char* what;
    // Plain function pointers, so the lambdas in the table cannot capture; each works only on the
    // settings passed to it.
    void (*session)(EditorSettingsData&);
    void (*file)(EditorSettingsData&);
    bool options_accepted;
    void (*expected)(EditorSettingsData&);  // applied to what was read
  };
  // Three rows settle when the command is rebuilt. DisplayRuler going from "No " to "Yes" is a
  // changed option, so even with the flag false the merged options give "NOSTATUS RULER ".
  // WordWrap "No" against "No " is no change, so "HAND MADE" stays. With the flag true and no
  // change at all, "HAND MADE" still gives way to "NORESTORE ".
  const Case cases[] = {
      {"each side changed another setting", [](auto& s) { s.MaxLines = 200; },
       [](auto& f) { f.WordWrap = "Yes", f.EditorCommand = " WRAP "; }, false,
       [](auto& e) { e.MaxLines = 200, e.WordWrap = "Yes", e.EditorCommand = " WRAP "; }},
      {"both changed the same setting: the session's value", [](auto& s) { s.MaxLines = 200; },
       [](auto& f) { f.MaxLines = 300, f.SpellChecker = "ASPELL"; }, false,
       [](auto& e) { e.MaxLines = 200, e.SpellChecker = "ASPELL"; }},
      {"a reset to the value read is no change", [](auto&) {}, [](auto& f) { f.MaxLines = 300; }, false,
       [](auto& e) { e.MaxLines = 300; }},
      {"an accepted options form builds the command from the merged options",
       [](auto& s) { s.AutoSave = "Yes", s.EditorCommand = "AUTOSAVE "; },
       [](auto& f) { f.WordWrap = "Yes", f.EditorCommand = " WRAP "; }, true,
       [](auto& e) { e.AutoSave = "Yes", e.WordWrap = "Yes", e.EditorCommand = " WRAP AUTOSAVE "; }},
      {"an options form accepted unchanged still rebuilds", [](auto&) {},
       [](auto& f) { f.RestoreScreen = "No ", f.EditorCommand = "HAND MADE"; }, true,
       [](auto& e) { e.RestoreScreen = "No ", e.EditorCommand = "NORESTORE "; }},
      {"a text accepted unchanged, padded as the forms store it, is no change",
       [](auto& s) { s.SpellChecker = "SS.EXE" + std::string(34, ' '), s.WordWrap = "No"; },
       [](auto& f) { f.SpellChecker = "ASPELL", f.WordWrap = "Yes"; }, false,
       [](auto& e) { e.SpellChecker = "ASPELL", e.WordWrap = "Yes"; }},
      {"a value changed and changed back is no change", [](auto& s) { s.MaxLines = 1024; },
       [](auto& f) { f.MaxLines = 99; }, false, [](auto& e) { e.MaxLines = 99; }},
      {"an option changed without the form (as --set does) builds it too",
       [](auto& s) { s.DisplayRuler = "Yes", s.EditorCommand = "RULER "; },
       [](auto& f) { f.StatusBar = "No ", f.EditorCommand = "NOSTATUS "; }, false,
       [](auto& e) { e.DisplayRuler = "Yes", e.StatusBar = "No ", e.EditorCommand = "NOSTATUS RULER "; }},
      {"an option named at its stored value keeps the file's command",
       [](auto& s) { s.WordWrap = "No", s.EditorCommand = ""; },
       [](auto& f) { f.EditorCommand = "HAND MADE"; }, false, [](auto& e) { e.EditorCommand = "HAND MADE"; }},
      {"without the form the command is the file's", [](auto& s) { s.SpellChecker = "ISPELL"; },
       [](auto& f) { f.EditorCommand = "HAND MADE"; }, false,
       [](auto& e) { e.SpellChecker = "ISPELL", e.EditorCommand = "HAND MADE"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditorSettingsData session = read, file = read, expected = read;
    c.session(session);
    c.file(file);
    c.expected(expected);
    EditorSettingsData merged = MergeEditorSettings(session, read, file, c.options_accepted);
    // Stored bytes are stricter than SameSetting: "No" and "No " differ in their length byte, so
    // the merge must also pick the right side's exact text. The same file name on both sides
    // leaves only the settings to differ.
    EXPECT_EQ(StoreEditorConfig(EditorConfigOf(merged, "x")),
              StoreEditorConfig(EditorConfigOf(expected, "x")));
  }
}

TEST(MergeTest, EveryZubSettingMergesOnItsOwn) {
  CommandSettingsData read;
  read.Program1 = "A.EXE";
  read.MenuItem1 = "[A]lpha";
  CommandSettingsData session = read, file = read, expected = read;
  session.Program1 = "B.EXE";  // both changed: the session's
  file.Program1 = "C.EXE";
  session.HelpLine2 = "Mine";
  file.MenuItem3 = "[T]heirs";
  file.Program2 = "THEIRS.EXE";
  expected.Program1 = "B.EXE";
  expected.HelpLine2 = "Mine";
  expected.MenuItem3 = "[T]heirs";
  expected.Program2 = "THEIRS.EXE";
  // Forty blanks equal the empty Program3 that was read, so the file's LINT.EXE must win.
  session.Program3 = std::string(40, ' ');  // the form's padding of an empty field
  file.Program3 = "LINT.EXE";
  // Seven characters and five blanks fill the 12 a menu item keeps, which still equals the value
  // read.
  session.MenuItem1 = "[A]lpha     ";
  file.MenuItem1 = "[A]lpha two";
  expected.Program3 = "LINT.EXE";
  expected.MenuItem1 = "[A]lpha two";
  CommandSettingsData merged = MergeCommandSettings(session, read, file);
  EXPECT_EQ(StoreCommandConfig(CommandConfigOf(merged, "x")),
            StoreCommandConfig(CommandConfigOf(expected, "x")));
}

TEST(ChangedTest, NamesOnlyWhatDiffersAsStored) {
  // The expectations rest on the defaults: SS.EXE as spell checker and the status bar on, so the
  // next two assignments change nothing but trailing blanks.
  EditorSettingsData base = EditorSettingsOf(DefaultEditorConfig("x"));
  EditorSettingsData now = base;
  now.SpellChecker = "SS.EXE   ";
  now.StatusBar = "Yes";
  EXPECT_TRUE(ChangedEditorSettings(now, base).empty());
  now.MaxLines = 7;
  now.DisplayRuler = "Yes";
  // The order is part of the result: names come in file order, whatever order the settings were
  // changed in.
  EXPECT_EQ(ChangedEditorSettings(now, base), (std::vector<std::string_view>{"MaxLines", "DisplayRuler"}));
  CommandSettingsData zub_base, zub_now;
  zub_now.HelpLine2 = " x";  // a leading blank is the value's own
  EXPECT_EQ(ChangedCommandSettings(zub_now, zub_base), (std::vector<std::string_view>{"HelpLine2"}));
}

}  // namespace
