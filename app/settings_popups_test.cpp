/*
 * Opens the popups under the main bar by their hot keys and checks what the user sees and hears.
 * The keys are queued before Run(), and the screens are then looked up by step: 0 is the start-up
 * message, 1 the main bar, 2 the open popup. The texts are repeated here in full, so a change of
 * wording in the popups has to be made in both places.
 */
#include "app/settings_popups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "platform/keys.h"

namespace {

namespace keys = pc::keys;

class SettingsPopupsTest : public ProgramTest {};

TEST_F(SettingsPopupsTest, EachPopupHangsUnderItsItemWithItsHelpLines) {
  struct Case {
    char hot_key;
    int column;
    std::string item1, item2;  // inside the frame, code page 437
    const char* help1;
    const char* help2;
    std::size_t width;
  };
  const Case cases[] = {
      {'o', 10, " Maxlines        \x10 ", " Program Options \x10 ",
       "Set the maximum number of text lines allowed in editor",
       "Set options: Ruler, AutoSave, BAKups, etc...", 73},
      {'e', 21, " TOVE Settings ", " ZUB Settings  ",
       "Enter information on External program(s) to Execute from TOVE",
       "Enter information on External program(s) to execute from ZUB", 73},
      {'c', 32, " TOVE Colors ", " ZUB Colors  ",
       "Specify foreground and background colors for various Editor features",
       "Specify foreground and background colors for various ZUB features", 74},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.hot_key);
    pc::Boot(std::make_unique<ProgramPc>());
    device().Key(keys::kEnter);
    device().Type(std::string(1, c.hot_key));
    // Two Downs on a menu of two items come back to the first; Esc then closes the popup, and "qn"
    // leaves the program.
    device().Keys({keys::kDown, keys::kDown, keys::kEsc});
    device().Type("qn");
    EXPECT_EQ(Run(), 0);
    const Shot& open = Asked(2);
    const int width = static_cast<int>(c.item1.size());
    EXPECT_EQ(open.Char(3, c.column), 0xDA);  // the frame's top left corner
    // The frame adds one column on each side of the items: with 19 characters from column 10, the
    // right corner is in column 30.
    EXPECT_EQ(open.Char(3, c.column + width + 1), 0xBF);
    EXPECT_EQ(open.Text(4, c.column + 1, width), c.item1);
    EXPECT_EQ(open.Text(5, c.column + 1, width), c.item2);
    EXPECT_EQ(open.Attr(4, c.column + 2), 0x5F);  // opened on the first item
    // One blank, the padded help and this tail fill the 80 columns, with 6 blanks for a width of
    // 73. The whole row is compared, so leftovers outside the help text would be found.
    const std::string tail(80 - 1 - c.width, ' ');
    EXPECT_EQ(open.Row(25), " " + Padded(c.help1, c.width) + tail);
    EXPECT_EQ(Asked(3).Row(25), " " + Padded(c.help2, c.width) + tail);
    EXPECT_EQ(Asked(4).Row(25), " " + Padded(c.help1, c.width) + tail);  // Down wraps round
  }
}

// Chooses both colour entries in turn, as each must lead to the same notice.
TEST_F(SettingsPopupsTest, NoticesBehindTheItemsThatHaveNoScreenYet) {
  struct Case {
    const char* keys;  // from the main bar to the notice
    std::vector<unsigned> tones;
  };
  const Case cases[] = {
      {"co", {300, 100}},  // the colour settings: two tones first
      {"cu", {300, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    pc::Boot(std::make_unique<ProgramPc>());
    device().Key(keys::kEnter);
    device().Type(c.keys);
    // Answers the notice. Without this key the "q" meant for the main bar would be used up here.
    device().Type("x");
    device().Type("qn");
    EXPECT_EQ(Run(), 0);
    // The start-up message and the two hot keys take steps 0 to 2, so the notice is on screen at
    // step 3.
    const Shot& notice = Asked(1 + std::string(c.keys).size());
    EXPECT_EQ(notice.Text(9, 20, 42), "This function has not yet been implemented");
    EXPECT_EQ(notice.Text(10, 26, 28), "in the Configuration Program");
    EXPECT_EQ(notice.Char(8, 18), 0xD6);  // the frame's top left corner
    EXPECT_EQ(device().tones(), c.tones);
    if (c.tones.empty()) continue;
    // Each tone lasts its time, and both have ended before the notice shows.
    std::vector<unsigned> pauses;
    // The program may pause for other reasons, so only pauses as long as the tones are collected.
    for (const auto& delay : device().delays())
      if (delay.ms == 100 || delay.ms == 150) {
        pauses.push_back(delay.ms);
        // While a tone sounds, the cells where the notice's text will start still hold the
        // background pattern.
        EXPECT_EQ(delay.shot.Text(9, 20, 13), std::string(13, '\xB1'));
      }
    // The order counts too: the 300 Hz tone lasts 100 ms, the 100 Hz tone 150 ms.
    EXPECT_EQ(pauses, (std::vector<unsigned>{100, 150}));
  }
}

}  // namespace
