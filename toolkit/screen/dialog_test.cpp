#include "toolkit/screen/dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "toolkit/forms/colors.h"
#include "toolkit/screen/menu_test_support.h"
#include "toolkit/screen/window_stack.h"

namespace {

using pc::KeyWord;
namespace keys = pc::keys;

constexpr const char* kNotImplemented =
    "This function has not yet been implemented;in the Configuration Program CENTERTEXT";
constexpr const char* kAbout =
    "TOVECFG 1.0; Configuration Program For;TOVE and ZUB - The Ansi Text Editor Package! "
    "CENTERTEXT";

class DialogTest : public MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    // The program's start-up settings.
    SetDialogTitle(8, 0xE4, " Information ");
    SetDialogColors(11, 1, 15, 1);
    SetButtonColors(0, 3, 15, 4);
  }
  // The screen as the program showed it at its first wait.
  void WatchFirstWait() {
    device().on_wait = [this] {
      if (first_wait.empty()) first_wait = Cells();
    };
  }
  static char CharIn(const std::vector<std::uint8_t>& cells, int row, int column) {
    return static_cast<char>(cells.at(ScreenOffset(row, column)));
  }
  static std::uint8_t AttrIn(const std::vector<std::uint8_t>& cells, int row, int column) {
    return cells.at(ScreenOffset(row, column) + 1);
  }
  static std::string TextIn(const std::vector<std::uint8_t>& cells, int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += CharIn(cells, row, c);
    return text;
  }
  std::vector<std::uint8_t> first_wait;
};

TEST_F(DialogTest, TheNotImplementedNoticeLaysOutAsTwoCentredLines) {
  WatchFirstWait();
  const std::vector<std::uint8_t> before = Cells();
  device().Type("x");
  EXPECT_EQ(MessageDialog(kNotImplemented, kDialogScrolling), 'X');
  EXPECT_EQ(Dialog.DialogLeft, 18);
  EXPECT_EQ(Dialog.DialogTop, 8);
  ASSERT_FALSE(first_wait.empty());
  EXPECT_EQ(CharIn(first_wait, 8, 18), '\xD6');
  EXPECT_EQ(CharIn(first_wait, 11, 63), '\xBD');
  EXPECT_EQ(TextIn(first_wait, 9, 20, 42), "This function has not yet been implemented");
  EXPECT_EQ(TextIn(first_wait, 10, 26, 29), "in the Configuration Program ");
  EXPECT_EQ(TextIn(first_wait, 11, 32, 18), " Press any key... ");
  EXPECT_EQ(AttrIn(first_wait, 10, 26), 0x1F);
  // Gone again.
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(Windows.WindowStack, nullptr);
}

TEST_F(DialogTest, TheScrollingPromptMovesOneCharacterEveryThreeTicks) {
  struct Step {
    std::uint32_t tick;
    std::string prompt;
  };
  std::vector<Step> steps;
  device().on_wait = [&] {
    const std::string prompt = Text(11, 32, 18);
    if (steps.empty() || steps.back().prompt != prompt) steps.push_back({pc::Ticks(), prompt});
  };
  device().Pause(1000);
  device().Key(keys::kEnter);
  EXPECT_EQ(MessageDialog(kNotImplemented, kDialogScrolling), 13);
  ASSERT_GE(steps.size(), 5u);  // 18 ticks: five or six steps
  EXPECT_EQ(steps[0].prompt, " Press any key... ");
  for (std::size_t i = 1; i < steps.size(); ++i) {
    std::string rotated = steps[i - 1].prompt;
    std::rotate(rotated.begin(), rotated.begin() + 1, rotated.end());
    EXPECT_EQ(steps[i].prompt, rotated);
    EXPECT_EQ(steps[i].tick - steps[i - 1].tick, 3u);
  }
}

TEST_F(DialogTest, TheAboutBoxSpansColumns16To64) {
  SetDialogColors(12, 4, 15, 4);
  WatchFirstWait();
  device().Key(keys::kEsc);
  EXPECT_EQ(MessageDialog(kAbout, kDialogScrolling), 27);
  EXPECT_EQ(Dialog.DialogLeft, 16);
  EXPECT_EQ(CharIn(first_wait, 8, 16), '\xD6');
  EXPECT_EQ(CharIn(first_wait, 12, 64), '\xBD');
  EXPECT_EQ(TextIn(first_wait, 10, 27, 26), " Configuration Program For");
  EXPECT_EQ(AttrIn(first_wait, 9, 18), 0x4F);
}

TEST_F(DialogTest, AStandingDialogIsRemovedByTheNextOne) {
  pc::SetCursorShape(0x0607);
  const std::vector<std::uint8_t> before = Cells();
  EXPECT_EQ(MessageDialog(kNotImplemented, kDialogStayOnHidden), 0);
  EXPECT_EQ(Dialog.StandingDialogs, 1);
  EXPECT_EQ(Text(9, 20, 4), "This");
  EXPECT_TRUE(pc::CursorHidden());

  EXPECT_EQ(MessageDialog("Second", kDialogStayOn), 0);
  EXPECT_EQ(Dialog.StandingDialogs, 1);
  EXPECT_EQ(Text(9, 20, 4), "    ");  // the first box is gone
  EXPECT_EQ(Text(9, 38, 6), "Second");

  CloseStandingDialog();
  EXPECT_EQ(Dialog.StandingDialogs, 0);
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(Windows.WindowStack, nullptr);
  CloseStandingDialog();  // nothing left: nothing popped
  EXPECT_EQ(Dialog.StandingDialogs, 0);
}

TEST_F(DialogTest, StandingOnWithResponse0RestoresTheCursorShape) {
  pc::SetCursorShape(0x0607);
  MessageDialog("Reading", kDialogStayOn);
  EXPECT_EQ(pc::CursorShape(), 0x0607);
  CloseStandingDialog();
}

TEST_F(DialogTest, AMessageThatOptionWordsLeaveEmptyShowsNothing) {
  const std::vector<std::uint8_t> before = Cells();
  MessageDialog("Standing", kDialogStayOnHidden);
  EXPECT_EQ(MessageDialog("centerTEXT", ""), 0);
  EXPECT_EQ(Dialog.StandingDialogs, 0);
  EXPECT_EQ(Cells(), before);
}

struct KeyCase {
  const char* what;
  std::string response;
  std::vector<KeyWord> keys;
  std::uint8_t result;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class DialogKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(DialogKeyTest, EndsOnTheKeysItWaitsFor) {
  const KeyCase& c = GetParam();
  for (const KeyWord& key : c.keys) device().Key(key);
  EXPECT_EQ(MessageDialog("Continue?", c.response), c.result);
  EXPECT_TRUE(device().ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Responses, DialogKeyTest,
    ::testing::Values(
        KeyCase{"YN ignores other keys",
                "YN",
                {keys::ForChar('a'), keys::kUp, keys::kEnter, keys::ForChar('n')},
                'N'},
        KeyCase{"YN takes a small y", "YN", {keys::ForChar('y')}, 'Y'},
        KeyCase{"yn in small letters takes a capital", "yn", {keys::ForChar('Y')}, 'Y'},
        KeyCase{"empty: any key, upper-cased", "", {keys::ForChar('q')}, 'Q'},
        KeyCase{"empty: an extended key is its scan code + 128", "", {keys::kUp}, 200},
        KeyCase{"any key: F1", std::string(kDialogAnyKey), {keys::F(1)}, 59 + 128},
        KeyCase{"prompt in frame colours: Esc", std::string(kDialogFramePrompt), {keys::kEsc}, 27}));

TEST_F(DialogTest, AClickInTheBoxIsABlankAndOutsideItNothing) {
  device().Click(5, 20);  // outside the box
  device().Click(40, 9);  // inside
  EXPECT_EQ(MessageDialog("Click me", ""), ' ');
  device().Click(40, 9);
  device().Type("n");
  EXPECT_EQ(MessageDialog("Click me", "NY"), 'N');
}

TEST_F(DialogTest, TheAnyKeyPromptIsInTheTextOrTheFrameColors) {
  struct Case {
    std::string_view response;
    std::uint8_t attr;
  };
  for (const Case& c : {Case{kDialogAnyKey, 0x1F}, Case{kDialogFramePrompt, 0x1B}}) {
    first_wait.clear();
    WatchFirstWait();
    device().Key(keys::kEnter);
    MessageDialog("Done", c.response);
    // One line of 18 columns: text column 32, bottom frame row 10.
    EXPECT_EQ(TextIn(first_wait, 10, 32, 18), " Press any key... ");
    EXPECT_EQ(AttrIn(first_wait, 10, 32), c.attr);
    EXPECT_EQ(AttrIn(first_wait, 10, 49), c.attr);
  }
}

struct TimeoutCase {
  const char* message;
  std::uint32_t ticks;  // the time-out in ticks; passed one tick later
};
void PrintTo(const TimeoutCase& c, std::ostream* out) { *out << c.message; }

class DialogTimeoutTest : public DialogTest, public ::testing::WithParamInterface<TimeoutCase> {
 protected:
  // Ticks from the first wait (the box drawn, the clock started) to the end.
  std::uint32_t TimedDialog(const char* message) {
    std::uint32_t start = 0;
    device().on_wait = [&] {
      if (first_wait.empty()) {
        first_wait = Cells();
        start = pc::Ticks();
      }
    };
    EXPECT_EQ(MessageDialog(message, kDialogAnyKey), 0);
    return (pc::Ticks() + pc::kTicksPerDay - start) % pc::kTicksPerDay;
  }
};

TEST_P(DialogTimeoutTest, ClosesAfterItsTicksAndReturns0) {
  const TimeoutCase& c = GetParam();
  const std::uint32_t waited = TimedDialog(c.message);
  EXPECT_GE(waited, c.ticks + 1);
  EXPECT_LE(waited, c.ticks + 2);
  // The option word and its digits are not shown.
  const std::string row = TextIn(first_wait, 9, 1, 80);
  EXPECT_NE(row.find("Saved"), std::string::npos);
  EXPECT_EQ(row.find('='), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Seconds, DialogTimeoutTest,
                         ::testing::Values(TimeoutCase{"Saved timeout=5", 91},
                                           TimeoutCase{"timeout=360Saved", 6552},
                                           // Counted in 16 bits: 361 * 182 wraps to 166.
                                           TimeoutCase{"TIMEOUT=361 Saved", 16}));

TEST_F(DialogTimeoutTest, TheTimeOutPassesAcrossMidnight) {
  pc::Headless::Options options;
  options.start_ms = 24ull * 3600 * 1000 - 2000;  // two seconds to midnight
  Boot(options);
  SetDialogTitle(8, 0xE4, " Information ");
  // The deadline wraps one tick short of a day: one tick later here.
  const std::uint32_t waited = TimedDialog("Saved timeout=5");
  EXPECT_GE(waited, 92u);
  EXPECT_LE(waited, 93u);
}

TEST_F(DialogTest, TimeoutWithoutDigitsStaysInTheText) {
  WatchFirstWait();
  device().Pause(60000);
  device().Key(keys::kEnter);
  EXPECT_EQ(MessageDialog("Wait timeout=x", kDialogAnyKey), 13);
  EXPECT_EQ(TextIn(first_wait, 9, 32, 18), "  Wait timeout=x  ");
}

TEST_F(DialogTest, ATallBoxMovesUpForThisDialogOnly) {
  std::string tall = "1";
  for (int i = 2; i <= 20; ++i) tall += ";" + std::to_string(i);
  MessageDialog(tall, kDialogStayOnHidden);
  EXPECT_EQ(Dialog.DialogTop, 4);
  EXPECT_EQ(static_cast<std::uint8_t>(pc::CharAt(25, 43)), 0xBD);
  MessageDialog("Short", kDialogStayOnHidden);
  EXPECT_EQ(Dialog.DialogTop, 8);
  EXPECT_EQ(Dialog.DialogTopRow, 8);
  CloseStandingDialog();
}

TEST_F(DialogTest, LinesAreCutTo76AndLinesThatCannotFitAreDropped) {
  SetDialogTitle(kDialogCentred, 1, "");
  std::string message = std::string(90, 'w');
  for (int i = 2; i <= 30; ++i) message += ";L" + std::to_string(i);
  MessageDialog(message, kDialogStayOnHidden);
  EXPECT_EQ(Dialog.DialogLeft, 1);
  EXPECT_EQ(Dialog.DialogTop, 1);
  EXPECT_EQ(Text(2, 3, 77), std::string(76, 'w') + " ");
  EXPECT_EQ(Text(24, 3, 4), "L23 ");
  EXPECT_EQ(static_cast<std::uint8_t>(pc::CharAt(25, 80)), 0xD9);
  CloseStandingDialog();
  EXPECT_EQ(Windows.WindowStack, nullptr);
}

// A path or a value in a message: whatever it holds shows as it is, on the
// one line it was given, the lines around it as the markup lays them out.
TEST_F(DialogTest, ALiteralTextShowsAsItIsOnItsLine) {
  struct Case {
    const char* what;
    std::string before, text;
    std::size_t width;
    std::string shown;  // the second line
  };
  const std::string deep = "/home/u/" + std::string(60, 'd') + "/TOVE.CFG";
  const Case cases[] = {
      {"a line break", "Path: ", "/tmp/a;b/TOVE.CFG", kDialogLineWidth, "Path: /tmp/a;b/TOVE.CFG"},
      {"an option word", "Path: ", "/x/CenterText/y", kDialogLineWidth, "Path: /x/CenterText/y"},
      {"a time-out", "", "timeout=1", kDialogLineWidth, "timeout=1"},
      {"a word across its edge", "center", "text", kDialogLineWidth, "centertext"},
      {"the mark itself", "", ";", kDialogLineWidth, ";"},
      {"just fits", "", "abcdef", 6, "abcdef"},
      {"too long: the end kept", "Path: ", deep, 40, "Path: ..." + deep.substr(deep.size() - 37)},
      {"no room for the dots", "", "abcdef", 2, "ef"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MessageDialog("Shown:;" + c.before + DialogLiteral(c.text, c.width), kDialogStayOnHidden);
    const int width = static_cast<int>(std::max<std::size_t>(6, c.shown.size()));
    const int column = (76 - width) / 2 + 3;
    EXPECT_EQ(Dialog.DialogLeft, column - 2);
    EXPECT_EQ(Text(9, column, 6), "Shown:");  // not centred
    EXPECT_EQ(Text(10, column, width), c.shown + std::string(width - c.shown.size(), ' '));
    EXPECT_EQ(static_cast<std::uint8_t>(pc::CharAt(11, column + width + 1)), 0xBD);  // two lines
    CloseStandingDialog();
  }
}

TEST_F(DialogTest, ACentredBoxStandsInTheMiddleOfTheScreen) {
  SetDialogTitle(kDialogCentred, 1, "");
  MessageDialog("One;Two", kDialogStayOnHidden);
  EXPECT_EQ(Dialog.DialogTop, 10);  // (25 - 4) / 2
  CloseStandingDialog();
}

// --- buttons ----------------------------------------------------------------

constexpr const char* kButtons = "buttons=  Yes No  Cancel ";

TEST_F(DialogTest, TheButtonRowShowsTheFirstButtonSelectedWithItsShadow) {
  WatchFirstWait();
  device().Key(keys::kEsc);
  MessageDialog("Save changes?", kButtons);
  // Width 23 (labels of 7, 6 and 10): text column 29, frame 27 to 53, rows 8 to 13.
  EXPECT_EQ(CharIn(first_wait, 8, 27), '\xD6');
  EXPECT_EQ(CharIn(first_wait, 13, 53), '\xBD');
  EXPECT_EQ(TextIn(first_wait, 9, 34, 13), "Save changes?");
  EXPECT_EQ(TextIn(first_wait, 11, 29, 21), " Yes \xDC  No    Cancel ");
  EXPECT_EQ(TextIn(first_wait, 12, 29, 7), " \xDF\xDF\xDF\xDF\xDF ");
  EXPECT_EQ(AttrIn(first_wait, 11, 29), 0x4F);  // selected
  EXPECT_EQ(AttrIn(first_wait, 11, 36), 0x30);  // normal
  EXPECT_EQ(AttrIn(first_wait, 11, 34), 0x10);  // shadow: black on the text background
  EXPECT_EQ(AttrIn(first_wait, 12, 30), 0x10);
}

class ButtonKeyTest : public DialogTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ButtonKeyTest, ReturnsTheChosenButtonsHotKey) {
  const KeyCase& c = GetParam();
  for (const KeyWord& key : c.keys) device().Key(key);
  EXPECT_EQ(MessageDialog("Save changes?", c.response), c.result);
  EXPECT_TRUE(device().ScriptDone());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ButtonKeyTest,
    ::testing::Values(
        KeyCase{"Enter on the first", kButtons, {keys::kEnter}, 'Y'},
        KeyCase{"Right moves on", kButtons, {keys::kRight, keys::kEnter}, 'N'},
        KeyCase{"Left wraps to the last", kButtons, {keys::kLeft, keys::kEnter}, 'C'},
        KeyCase{"Tab, Space and Shift-Tab",
                kButtons,
                {keys::kTab, keys::kSpace, keys::kShiftTab, keys::kEnter},
                'N'},
        KeyCase{"Tab wraps to the first", kButtons, {keys::kTab, keys::kTab, keys::kTab, keys::kEnter}, 'Y'},
        KeyCase{"a hot key, any case", kButtons, {keys::ForChar('x'), keys::ForChar('c')}, 'C'},
        KeyCase{"Esc", kButtons, {keys::kEsc}, 27},
        KeyCase{"Buttons= in any case", "BUTTONS=Ok", {keys::ForChar('o')}, 'O'}));

// Neither a dialog waiting for any key nor one with buttons takes a paste
// for a key.
TEST_F(DialogTest, APasteIsNoKeyOfADialog) {
  device().Paste("n\r");
  device().Type("q");
  EXPECT_EQ(MessageDialog("Continue?", ""), 'Q');
  device().Paste("c\r");
  device().Key(keys::kTab);
  device().Key(keys::kEnter);
  EXPECT_EQ(MessageDialog("Save changes?", kButtons), 'N');
  EXPECT_TRUE(device().ScriptDone());
}

TEST_F(DialogTest, ButtonsAnswerTheMouse) {
  device().Click(44, 11);  // Cancel
  EXPECT_EQ(MessageDialog("Save changes?", kButtons), 'C');
  device().Mouse(1, 37, 11);  // press on No
  device().Mouse(0, 37, 20);  // released outside: it stays selected
  device().Key(keys::kEnter);
  EXPECT_EQ(MessageDialog("Save changes?", kButtons), 'N');
  device().RightClick(30, 9);
  EXPECT_EQ(MessageDialog("Save changes?", kButtons), 27);
}

TEST_F(DialogTest, AButtonDialogTimesOutWithEsc) {
  EXPECT_EQ(MessageDialog("Save changes? timeout=2", kButtons), 27);
}

TEST_F(DialogTest, TheColorsAreLeftAsTheyWere) {
  SetColors(14, 1, 15, 0);
  device().Key(keys::kEnter);
  MessageDialog("Done", kDialogAnyKey);
  EXPECT_EQ(Colors.SayAttr, 0x1E);
  EXPECT_EQ(Colors.GetAttr, 0x0F);
}

TEST_F(DialogTest, TheSavedCursorShapeReadsTheMonochromeUnderlineRight) {
  struct Case {
    bool color;
    std::uint16_t shape, saved;
  };
  for (const Case& c :
       {Case{true, 0x0607, 0x0607}, Case{false, 0x0607, 0x0C0D}, Case{false, 0x0B0C, 0x0B0C}}) {
    pc::Headless::Options options;
    options.color = c.color;
    Boot(options);
    pc::SetCursorShape(c.shape);
    SaveCursorShape();
    pc::SetCursorShape(0x2020);
    RestoreCursorShape();
    EXPECT_EQ(pc::CursorShape(), c.saved);
  }
}

}  // namespace
