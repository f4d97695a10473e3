#include "config/config_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
  EXPECT_EQ(BuildEditorCommand(cases[1].settings).size(), 49u);
}

}  // namespace
