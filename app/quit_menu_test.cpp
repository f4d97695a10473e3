#include "app/quit_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_test_support.h"
#include "config/config_files.h"
#include "platform/keys.h"
#include "toolkit/screen/menu.h"

namespace {

using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::ReadBytes;
using testdir::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

class QuitMenuTest : public ProgramTest {
 protected:
  // The program as the main loop leaves it after its first pass, over two
  // files made with defaults at an earlier start.
  void StartOverNewFiles() {
    WriteBytes(At("TOVE.CFG"), EditorBytes(Cwd() + "/TOVE.CFG (New)"));
    WriteBytes(At("ZUB.CFG"), CommandBytes(Cwd() + "/ZUB.CFG (New)"));
    InitSubsystems();
    InitProgramState();
    SetToolkitDefaults();
    ReadConfigFiles();
  }
  // The order in which the writing notices were shown.
  std::vector<std::string> WritingNotices() {
    std::vector<std::string> notices;
    for (const auto& delay : device().delays())
      for (int row = 1; row <= 25; ++row)
        for (const char* which : {"(TOVE)", "(ZUB)"})
          if (delay.shot.Row(row).find(std::string("Writing Configuration: ") + which) != std::string::npos)
            notices.push_back(which);
    return notices;
  }
};

TEST_F(QuitMenuTest, WritesWhatTheChosenItemAndTheChangesAsk) {
  struct Case {
    const char* what;
    bool editor_changed, command_changed;
    pc::KeyWord key;
    std::vector<std::string> written;  // in order
  };
  const Case cases[] = {
      {"nothing changed, Save", false, false, pc::keys::ForChar('s'), {}},
      {"nothing changed, Force Save", false, false, pc::keys::ForChar('f'), {"(TOVE)", "(ZUB)"}},
      {"both changed, Save", true, true, pc::keys::ForChar('s'), {"(TOVE)", "(ZUB)"}},
      {"both changed, No Save", true, true, pc::keys::ForChar('n'), {}},
      {"only ZUB.CFG changed, Save", false, true, pc::keys::ForChar('s'), {"(ZUB)"}},
      {"only TOVE.CFG changed, Save", true, false, pc::keys::kEnter, {"(TOVE)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    StartOverNewFiles();
    Program.EditorConfigChanged = c.editor_changed;
    Program.CommandConfigChanged = c.command_changed;
    device().Key(c.key);
    EXPECT_EQ(pc::RunUntilHalt(QuitMenu), 0);
    EXPECT_EQ(WritingNotices(), c.written);
    auto written = [&](const char* which) {
      return std::find(c.written.begin(), c.written.end(), which) != c.written.end();
    };
    // A write names the file as it is now: " (New)" is gone.
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")),
              EditorBytes(Cwd() + (written("(TOVE)") ? "/TOVE.CFG" : "/TOVE.CFG (New)")));
    EXPECT_EQ(ReadBytes(At("ZUB.CFG")),
              CommandBytes(Cwd() + (written("(ZUB)") ? "/ZUB.CFG" : "/ZUB.CFG (New)")));
  }
}

TEST_F(QuitMenuTest, OpensOnTheMarkedItemWithItsHelpLine) {
  struct Case {
    bool changed;
    int row;               // of the item the menu opens on
    const char* save_row;  // rows 5 and 6 of the popup, inside the frame
    const char* no_save_row;
    const char* help;
  };
  const Case cases[] = {
      {false, 6, " Save       ", " No Save \xFB  ", "Exit program without saving any changes"},
      {true, 5, " Save  \xFB    ", " No Save    ", "Save CHANGED configuration information and Exit program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changed);
    pc::Boot(std::make_unique<ProgramPc>());
    StartOverNewFiles();
    Program.CommandConfigChanged = c.changed;
    device().Key(pc::keys::kUp);
    device().Key(pc::keys::kEsc);
    EXPECT_EQ(pc::RunUntilHalt(QuitMenu), -1);
    const Shot& open = Asked(0);
    EXPECT_EQ(pc::Cp437ToUtf8(open.Text(3, 64, 14)), "┌────────────┐");
    EXPECT_EQ(open.Text(4, 65, 12), " Force Save ");
    EXPECT_EQ(open.Text(5, 65, 12), c.save_row);
    EXPECT_EQ(open.Text(6, 65, 12), c.no_save_row);
    EXPECT_EQ(open.Attr(c.row, 66), 0x5F);
    EXPECT_EQ(open.Row(25), " " + Padded(c.help, 73) + Padded("", 6));
    // Up reaches the item above; its help covers the one before.
    const char* above = c.changed ? "Force Save of NEW files, remove (New) from filename display"
                                  : "Save CHANGED configuration information and Exit program";
    EXPECT_EQ(Asked(1).Row(25), " " + Padded(above, 73) + Padded("", 6));
    // Esc: back to the main menu, which then opens on List; nothing written.
    EXPECT_EQ(Menu.MenuStartItem, 7);
    EXPECT_TRUE(WritingNotices().empty());
  }
}

}  // namespace
