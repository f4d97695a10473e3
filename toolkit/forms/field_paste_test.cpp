// A paste into a field of a READ: text by the field's rules, never keys.
#include "toolkit/forms/field_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "toolkit/forms/form_test_support.h"
#include "toolkit/forms/picture.h"

namespace {

using pc::KeyWord;
namespace keys = pc::keys;

constexpr KeyWord kProbe = keys::F(2);
constexpr std::uint8_t kProbeScan = 60;

class FieldPasteTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    Colors.BeepCount = 1;
    Colors.ConfirmMode = true;  // as the program runs
  }
  std::size_t Bells() { return device().tones().size(); }
};

// Each case: a text field of six, the keys before the paste, the paste (as
// the terminal sends it), then Enter. The Enter scripted after the paste
// must be the one that ends the READ.
TEST_F(FieldPasteTest, ATextFieldTakesWhatItsRulesAllowFromTheCursor) {
  struct Case {
    const char* what;
    const char* picture;
    const char* start;
    std::vector<KeyWord> before;
    const char* pasted;
    const char* stored;
    std::size_t bells;
  };
  const Case cases[] = {
      {"a line break and qn are text", "@K", "hello", {}, "NEW\r\nqn", "NEWqn ", 0},
      {"the rest beyond the end: one bell", "@!", "", {}, "abcdefgh\r\n", "ABCDEF", 1},
      {"refused characters skipped: one bell", "@K 999999", "", {}, "1a2b3", "123   ", 1},
      {"nothing acceptable: no clearing", "@K 999999", "42", {}, "NEWITEM\nqn", "42    ", 1},
      {"literals are passed over", "99/99", "", {}, "1234", "12/34 ", 0},
      {"after a movement no clearing", "@K", "hello", {keys::kRight}, "ab", "hablo ", 0},
      {"insert mode pushes the rest along", "XXXXXX", "hello", {keys::kIns, keys::kRight}, "AB", "hABell", 0},
      {"what the code page lacks: one bell",
       "@K",
       "",
       {},
       "a\xe2\x82\xac"
       "b",
       "ab    ",
       1},
      {"UTF-8 read as typed", "@!", "", {}, "caf\xc3\xa9", "CAF\x90  ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Colors.InsertMode = false;
    const std::size_t bells_before = Bells();
    CountedString<6> text = c.start;
    SayGet(1, 1, "", text, kStringField, 6, 0);
    PICTURE(c.picture);
    for (const KeyWord& key : c.before) device().Key(key);
    device().Paste(c.pasted);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(text.str(), c.stored);
    EXPECT_EQ(Bells() - bells_before, c.bells);
  }
}

// The field shows the paste at once, the cursor after it; typing goes on
// there, and a paste that fills the field leaves the cursor on its last
// position.
TEST_F(FieldPasteTest, TheCursorStandsAfterThePasteAndStaysInTheField) {
  CountedString<6> first, second;
  SayGet(1, 1, "", first, kStringField, 6, 0);
  SayGet(1, 2, "", second, kStringField, 6, 0);
  std::vector<std::string> shown;
  std::vector<int> columns;
  SetHotKey(kProbeScan, [&] {
    shown.push_back(ScreenText(1, 1, 6));
    columns.push_back(pc::CursorColumn() + 1);
  });
  device().Paste("ab");
  device().Key(kProbe);
  device().Type("c");
  device().Paste("defghij");
  device().Key(kProbe);
  device().Key(keys::kEnter);
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_TRUE(device().ScriptDone());
  EXPECT_EQ(shown, (std::vector<std::string>{"ab    ", "abcdef"}));
  EXPECT_EQ(columns, (std::vector<int>{3, 6}));
  EXPECT_EQ(first.str(), "abcdef");
  EXPECT_EQ(second.str(), "      ");
}

// The number is what was pasted, as if typed: Enter takes the digits left
// of the cursor, or all of them when the paste reached the end (whether or
// not typing would have stopped there).
TEST_F(FieldPasteTest, ANumberFieldTakesThePastedDigits) {
  struct Case {
    const char* pasted;
    std::int16_t stored;
    std::size_t bells;
  };
  const Case cases[] = {
      {"200", 200, 0},
      {"16000\n", 16000, 0},
      {"NEWITEM\r\nqn", 1024, 1},
      {"1x5", 15, 1},
  };
  for (const bool confirm : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.pasted << (confirm ? "" : ", ConfirmMode off"));
      Colors.ConfirmMode = confirm;
      const std::size_t bells_before = Bells();
      std::int16_t lines = 1024;
      SayGet(1, 1, "", lines, kIntegerField, 5, 0);
      PICTURE("@Z 99999");
      device().Paste(c.pasted);
      device().Key(keys::kEnter);
      ReadGets();
      EXPECT_TRUE(device().ScriptDone());
      EXPECT_EQ(lines, c.stored);
      EXPECT_EQ(Bells() - bells_before, c.bells);
    }
}

// A real field takes a paste as it takes the same characters typed: the
// decimal separator puts the integer part in place and the rest goes to the
// decimals, a separator or minus sign where it cannot stand is dropped.
TEST_F(FieldPasteTest, ARealFieldShowsAndStoresWhatTypingDoes) {
  const auto enter = [&](const char* text, bool pasted) {
    double value = 0;
    SayGet(1, 1, "", value, kRealField, 7, 2);
    PICTURE("####.##");
    if (pasted) {
      device().Paste(text);
    } else {
      device().Type(text);
    }
    std::string shown;
    SetHotKey(kProbeScan, [&] { shown = ScreenText(1, 1, 7); });
    device().Key(kProbe);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    return std::pair{shown, value};
  };
  for (const char* text : {"3.14", "-2.5", ".5", "1.2.3", "4-2", "-0.5", "12,5"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(enter(text, true), enter(text, false));
  }
  EXPECT_EQ(enter("3.14", true), (std::pair<std::string, double>{"   3.14", 3.14}));
  // Typing at the last position goes on replacing it; a paste stops there.
  EXPECT_EQ(enter("12.345", true), (std::pair<std::string, double>{"  12.34", 12.34}));
}

// A choice field takes a paste that is one of its choices and nothing else;
// the Space bar goes on from the choice pasted.
TEST_F(FieldPasteTest, AChoiceFieldTakesOnlyOneOfItsChoices) {
  struct Case {
    const char* start;
    const char* pasted;
    const char* then;
    const char* stored;
    std::size_t bells;
  };
  const Case cases[] = {
      {"No ", " yes\r\n", "", "Yes", 0}, {"Yes", "NO", "", "No ", 0},  {"No ", "NEWITEM\nqn", "", "No ", 1},
      {"Yes", "Y", "", "Yes", 1},        {"Yes", "no", " ", "Yes", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + '" << c.pasted << "'");
    const std::size_t bells_before = Bells();
    CountedString<3> answer = c.start;
    SayGet(1, 1, "", answer, kStringField, 3, 0);
    PICTURE("@M Yes;No");
    device().Paste(c.pasted);
    device().Type(c.then);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(answer.str(), c.stored);
    EXPECT_EQ(Bells() - bells_before, c.bells);
  }
}

}  // namespace
