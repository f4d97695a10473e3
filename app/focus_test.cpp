// Where the focus is on the screens of a walk through the program: the cell
// a terminal's hidden cursor goes to, which screen readers follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/info_screens.h"
#include "app/program_test_support.h"
#include "platform/keys.h"
#include "toolkit/core/direct_output.h"

namespace {

namespace keys = pc::keys;

class FocusTest : public ProgramTest {};

// Every bar item, each popup's rows, the About box and the notice (on their
// message, not the prompt that scrolls meanwhile) and the quit menu's rows;
// where the PC shows its cursor (the start-up message, a form, Help), none.
TEST_F(FocusTest, EveryMenuDialogAndNoticeOfAWalk) {
  struct Step {
    std::vector<pc::KeyWord> keys;  // typed after the screen is checked
    int row, column;                // 1-based; 0: the PC's cursor shows
    std::string text;               // what the focus is on the first character of
  };
  auto key = [](char c) { return keys::ForChar(static_cast<std::uint8_t>(c)); };
  const std::vector<Step> steps = {
      {{keys::kEnter}, 0, 0, ""},  // the start-up message
      {{keys::kRight}, 2, 3, "About"},
      {{keys::kRight}, 2, 11, "EdOptions"},
      {{keys::kRight}, 2, 23, "External"},
      {{keys::kRight}, 2, 34, "Colors"},
      {{keys::kRight}, 2, 44, "Help"},
      {{keys::kRight}, 2, 52, "Dos"},
      {{keys::kRight}, 2, 58, "List"},
      {{keys::kRight}, 2, 65, "Quit"},
      {{key('a')}, 2, 3, "About"},
      {{keys::kEnter}, 9, 35, "TOVECFG 1.0"},
      {{key('o')}, 2, 3, "About"},
      {{keys::kDown}, 4, 12, "Maxlines"},
      {{keys::kEnter}, 5, 12, "Program Options"},
      {{keys::kEsc}, 0, 0, ""},  // the form: its field has the cursor
      {{key('e')}, 2, 11, "EdOptions"},
      {{keys::kDown}, 4, 23, "TOVE Settings"},
      {{keys::kEsc}, 5, 23, "ZUB Settings"},
      {{key('c')}, 2, 23, "External"},
      {{key('o')}, 4, 34, "TOVE Colors"},
      {{keys::kEnter}, 9, 20, "This function"},
      {{key('h')}, 2, 3, "About"},
      {{keys::kEnter}, 0, 0, ""},  // Help
      {{key('q')}, 2, 44, "Help"},
      {{keys::kUp}, 6, 66, "No Save"},
      {{keys::kUp}, 5, 66, "Save"},
      {{key('n')}, 4, 66, "Force Save"},
  };
  for (const Step& step : steps)
    for (pc::KeyWord k : step.keys) device().Key(k);
  EXPECT_EQ(Run(), 0);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE("step " + std::to_string(i) + " " + steps[i].text);
    const Shot& shot = Asked(i);
    const pc::Focus& at = shot.hidden_cursor;
    if (steps[i].row == 0) {
      EXPECT_FALSE(shot.cursor_hidden);
      EXPECT_FALSE(at.set);
      continue;
    }
    ASSERT_TRUE(at.set);
    EXPECT_EQ(at.row + 1, steps[i].row);
    EXPECT_EQ(at.column + 1, steps[i].column);
    EXPECT_EQ(shot.Text(at.row + 1, at.column + 1, static_cast<int>(steps[i].text.size())), steps[i].text);
  }
}

TEST_F(FocusTest, TheExternalProgramsHelpHasItOnItsTextAndGivesItBack) {
  InitSubsystems();
  InitProgramState();
  SetToolkitDefaults();
  pc::SetFocus(1, 2);
  device().Key(keys::ForChar('x'));
  ShowExternalHelp();
  const pc::Focus& at = Asked(0).hidden_cursor;
  ASSERT_TRUE(at.set);
  EXPECT_EQ(Asked(0).Text(at.row + 1, at.column + 1, 6), "If you");
  EXPECT_EQ(pc::CurrentFocus(), (pc::Focus{.set = true, .row = 1, .column = 2}));
}

}  // namespace
