/*
 * Runs the whole program on a headless PC and checks the screens it showed, the files it left and
 * the loaded Config. Each test queues its keys first and then calls Run, which comes back when the
 * program halts. Asked(n) is the screen as it stood when scripted step n was taken, so step 0 is
 * the start-up message that the first Enter closes, and step 1 is the main screen. Scripts end in
 * "qn", because MainLoop itself never returns.
 */
#include "app/main_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "config/config_files.h"
#include "platform/keys.h"

namespace {

using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::ReadBytes;
using testdir::WriteBytes;
namespace keys = pc::keys;

// A second copy of the texts in main_loop.cpp, whose table is local to that file, so a changed
// wording has to be changed in both.
const char* const kMainHelp[] = {
    "Display program information and Copyright",
    "Set Max lines allowed, and other Editor options",
    "Set any External programs allowed for TOVE and ZUB",
    "Set color options for TOVE and ZUB",
    "Display a brief Help screen",
    "Shell to the DOS command prompt",
    "Display the config filenames currently being edited",
    "Exit program, Save or No Save option - ESC aborts Exit",
};

// The bottom row with the help line of a main-bar item.
std::string MainHelpRow(int item) { return " " + Padded(kMainHelp[item - 1], 74) + "     "; }

class MainLoopTest : public ProgramTest {
 protected:
  // The screen the main bar stood on when the closing "q" was typed.
  const Shot& BeforeQuit() { return Asked(device().asked().size() - 2); }
  // "q" picks Quit on the bar and "n" picks No Save, which halts with 0; these are the last two
  // steps of a script.
  void ScriptQuitWithoutSaving() { device().Type("qn"); }
};

TEST_F(MainLoopTest, AFirstRunInAnEmptyDirectoryCreatesBothFilesAndEndsWithoutWriting) {
  device().Key(keys::kEnter);
  ScriptQuitWithoutSaving();
  EXPECT_EQ(Run(), 0);

  // The frame is compared as UTF-8 because the cells hold code page 437 bytes, one per column.
  const Shot& message = Asked(0);
  EXPECT_EQ(pc::Cp437ToUtf8(message.Text(9, 16, 47)), "┌───────────── Important Message ─────────────┐");
  EXPECT_EQ(pc::Cp437ToUtf8(message.Text(19, 16, 47)), "└──────────────* Press Any Key *──────────────┘");

  const Shot& main = Asked(1);
  EXPECT_EQ(main.Row(1), Padded(" TOVE/ZUB Configuration .05  (Incomplete Version)", 80));
  EXPECT_EQ(main.Row(2), Padded("  About   EdOptions   External   Colors    Help    Dos   List   Quit", 80));
  EXPECT_EQ(main.Row(25), MainHelpRow(1));
  EXPECT_EQ(main.Attr(25, 2), 0x70);
  EXPECT_EQ(HighlightedItem(main), 1);

  // Nothing was changed: the quit menu opens on No Save, which has the mark.
  const Shot& quit = Asked(2);
  // The popup's frame starts at column 64 and row 3, so item text starts at column 66, with Save
  // on row 5 and No Save on row 6.
  EXPECT_EQ(quit.Text(5, 66, 10), "Save      ");
  EXPECT_EQ(quit.Text(6, 66, 10), "No Save \xFB ");
  EXPECT_EQ(quit.Attr(6, 66), 0x5F);

  // Both files as created: No Save wrote neither.
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), EditorBytes(Cwd() + "/TOVE.CFG (New)"));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes(Cwd() + "/ZUB.CFG (New)"));
  EXPECT_EQ(Config.EditorFileName, Cwd() + "/TOVE.CFG (New)");
  EXPECT_EQ(Config.CommandFileName, Cwd() + "/ZUB.CFG (New)");
}

// The reader of the missing file only creates it and asks for another pass, so the " (New)" name
// and the default values reach Config through the repeat in ReadConfigFiles.
TEST_F(MainLoopTest, AFileCreatedAtStartIsLoadedBeforeTheMainScreen) {
  struct Case {
    const char* present;
  };
  for (const Case c : {Case{"TOVE.CFG"}, Case{"ZUB.CFG"}}) {
    SCOPED_TRACE(c.present);
    // Expected names are built from this directory's root; At and Cwd would give the fixture's
    // own.
    testdir::Scratch scratch;
    // One side is made a std::string so that the characters are compared, not two pointers.
    if (c.present == std::string("TOVE.CFG"))
      WriteBytes(scratch.root() / "TOVE.CFG", EditorBytes("mine", "SP.EXE", 77));
    else
      WriteBytes(scratch.root() / "ZUB.CFG", CommandBytes("mine", "EDIT"));
    // Booting comes before scripting: the keys must go to the new device, whose list of screens
    // starts empty.
    pc::Boot(std::make_unique<ProgramPc>());
    device().Key(keys::kEnter);
    ScriptQuitWithoutSaving();
    EXPECT_EQ(Run(), 0);
    const std::string here = scratch.root().string();
    bool tove = c.present == std::string("TOVE.CFG");
    EXPECT_EQ(Config.EditorFileName, tove ? "mine" : here + "/TOVE.CFG (New)");
    EXPECT_EQ(Config.EditorSettings.MaxLines, tove ? 77 : 1024);
    EXPECT_EQ(Config.CommandFileName, tove ? here + "/ZUB.CFG (New)" : "mine");
    EXPECT_EQ(Config.CommandSettings.MenuItem1, tove ? "NONE" : "EDIT");
  }
}

TEST_F(MainLoopTest, EachBarItemHasItsHelpLineCoveringThePreviousOne) {
  device().Key(keys::kEnter);
  for (int i = 0; i < 8; ++i) device().Key(keys::kRight);  // round to About again
  ScriptQuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  // Step 1 is the bar before the first Right and step 9 the bar after the eighth, when "q" is
  // taken: (9 - 1) % 8 + 1 = 1, About again.
  for (int step = 1; step <= 9; ++step) {
    int item = (step - 1) % 8 + 1;
    SCOPED_TRACE(item);
    EXPECT_EQ(HighlightedItem(Asked(step)), item);
    EXPECT_EQ(Asked(step).Row(25), MainHelpRow(item));
  }
}

TEST_F(MainLoopTest, ABarExitKeyDispatchesTheHighlightedItem) {
  device().Key(keys::kEnter);
  device().Key(keys::kLeft);  // from About round to Quit
  device().Key(keys::kDown);
  device().Key(keys::kEsc);
  // The bar is back on List, item 7, so two Lefts reach item 5.
  device().Keys({keys::kLeft, keys::kLeft, keys::kDown});  // Help
  device().Type("x");
  ScriptQuitWithoutSaving();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(HighlightedItem(Asked(2)), 8);
  EXPECT_EQ(Asked(3).Text(4, 66, 10), "Force Save");  // the quit menu
  EXPECT_EQ(HighlightedItem(Asked(4)), 7);            // back on List
  EXPECT_EQ(pc::Cp437ToUtf8(Asked(7).Text(4, 30, 48)), "┌──────────────── General Help ────────────────┐");
  // An exit key leaves the stored start item alone: List, as Esc in the
  // quit menu left it.
  EXPECT_EQ(HighlightedItem(Asked(8)), 7);
}

// The start item left in Menu by an action decides where the bar opens next; the forms and the
// quit menu set it themselves, as with 2 after Maxlines and 7 after Esc in the quit menu.
TEST_F(MainLoopTest, TheMainBarOpensOnTheItemEachActionLeaves) {
  using Script = std::function<void(ProgramPc&)>;
  // The text is captured by value, since the script runs after this call has ended.
  auto type = [](std::string text) { return Script([text](ProgramPc& d) { d.Type(text); }); };
  auto type_then_esc = [](std::string text) {
    return Script([text](ProgramPc& d) {
      d.Type(text);
      d.Key(keys::kEsc);
    });
  };
  struct Case {
    const char* what;
    Script script;  // after the start-up message, before "qn"
    int item;
  };
  const Case cases[] = {
      {"About", type("ax"), 1},
      {"Options, Esc",
       [](ProgramPc& d) {
         d.Type("o");
         d.Key(keys::kEsc);
       },
       1},
      {"Options, Maxlines", type_then_esc("om"), 2},
      {"Options, Program Options", type_then_esc("op"), 2},
      {"External, Esc",
       [](ProgramPc& d) {
         d.Type("e");
         d.Key(keys::kEsc);
       },
       3},
      {"External, TOVE", type_then_esc("eo"), 3},
      {"External, ZUB", type_then_esc("eu"), 3},
      {"Colors, Esc",
       [](ProgramPc& d) {
         d.Type("c");
         d.Key(keys::kEsc);
       },
       4},
      {"Colors, TOVE", type("cox"), 1},
      {"Colors, ZUB", type("cux"), 2},
      {"Help", type("hx"), 5},
      {"Dos", type("dx"), 6},
      {"List", type("l"), 7},
      {"Quit, Esc",
       [](ProgramPc& d) {
         d.Type("q");
         d.Key(keys::kEsc);
       },
       7},
      {"Esc on the bar",
       [](ProgramPc& d) {
         d.Keys({keys::kRight, keys::kRight, keys::kEsc});
       },
       1},
      {"idle time-out",
       [](ProgramPc& d) {
         d.Keys({keys::kRight, keys::kRight});
         // Long enough for the idle time-out, which leaves a blank hot key, so nothing is
         // dispatched.
         d.Pause(181000);
       },
       1},
      {"Down on External",
       [](ProgramPc& d) {
         d.Keys({keys::kRight, keys::kRight, keys::kDown, keys::kEsc});
       },
       3},
      {"a click on Help",
       [](ProgramPc& d) {
         // Column 45 on row 2 lies within Help, which starts at column 44.
         d.Click(45, 2);
         d.Type("x");
       },
       5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc::Boot(std::make_unique<ProgramPc>());
    device().Key(keys::kEnter);
    c.script(device());
    ScriptQuitWithoutSaving();
    EXPECT_EQ(Run(), 0);
    // Scripts differ in length, so the screen is found by counting back from the end.
    EXPECT_EQ(HighlightedItem(BeforeQuit()), c.item);
    EXPECT_EQ(BeforeQuit().Row(25), MainHelpRow(c.item));
  }
}

}  // namespace
