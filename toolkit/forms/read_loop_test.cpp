#include "toolkit/forms/read_loop.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/halt.h"
#include "platform/heap.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/form_test_support.h"
#include "toolkit/forms/picture.h"

namespace {

using pc::KeyWord;
namespace keys = pc::keys;

constexpr std::uint8_t kProbeScan = 60;  // F2
constexpr KeyWord kProbe = keys::F(2);

class ReadLoopTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    EnableEscape();
  }

  // F2 runs `look` inside the READ, where it sees the field being edited.
  void OnProbe(std::function<void()> look) { SetHotKey(kProbeScan, std::move(look)); }

  std::string EditText() const { return Gets.CurrentEditBuffer->str(); }
  int CursorColumn() const { return pc::CursorColumn() + 1; }
  int CursorRow() const { return pc::CursorRow() + 1; }
};

// --- ending a READ

TEST_F(ReadLoopTest, AFormWithoutFieldsReturnsAtOnce) {
  const std::string before = device().Screen();
  Reads.ReadResult = 5;
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(device().Screen(), before);
}

TEST_F(ReadLoopTest, EndingKeysGiveTheirResults) {
  struct Case {
    const char* name;
    std::vector<KeyWord> keys;
    int result;
    int last_key;
  };
  const Case cases[] = {
      {"Down twice", {keys::kDown, keys::kDown}, 0, 24},
      {"Tab twice", {keys::kTab, keys::kTab}, 0, 9},
      {"Enter twice", {keys::kEnter, keys::kEnter}, 0, 13},
      {"Up", {keys::kUp}, -2, 5},
      {"Shift-Tab", {keys::kShiftTab}, -2, 5},
      {"Left", {keys::kLeft}, -2, 19},
      {"Down, Up, Up", {keys::kDown, keys::kUp, keys::kUp}, -2, 5},
      {"PgDn", {keys::kPgDn}, -1, 241},
      {"PgUp", {keys::kPgUp}, -2, 242},
      {"Ctrl-N", {keys::Ctrl('N')}, -1, 14},
      {"Ctrl-W", {keys::Ctrl('W')}, 0, 23},
      {"Ctrl-End", {keys::kCtrlEnd}, 0, 23},
      {"Ctrl-Q", {keys::Ctrl('Q')}, 1, 17},
      {"Esc", {keys::kEsc}, 2, 27},
      {"Ctrl-C, Down", {keys::Ctrl('C'), keys::kDown}, 0, 24},
      {"Down, Ctrl-R, Up", {keys::kDown, keys::Ctrl('R'), keys::kUp}, -2, 5},
      {"right button", {}, 2, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedString<5> first = "abc", second = "def";
    SayGet(1, 1, "", first, kStringField, 5, 0);
    SayGet(1, 2, "", second, kStringField, 5, 0);
    for (const KeyWord& key : c.keys) device().Key(key);
    if (c.keys.empty()) device().RightClick(40, 12);
    ReadGets();
    EXPECT_EQ(Reads.ReadResult, c.result);
    EXPECT_EQ(Reads.LastKey, c.last_key);
    EXPECT_EQ(Gets.GetCount[1], 0);
    EXPECT_TRUE(device().ScriptDone());
  }
}

TEST_F(ReadLoopTest, EscOnlyEndsWhenEnabled) {
  Colors.EscapeEnabled = false;
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  Keys({keys::kEsc, keys::kEnter});
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(Reads.LastKey, 13);
}

TEST_F(ReadLoopTest, OneFieldFormEndsOnCtrlRAndCtrlC) {
  for (const KeyWord key : {keys::Ctrl('R'), keys::Ctrl('C')}) {
    CountedString<5> text = "abc";
    SayGet(1, 1, "", text, kStringField, 5, 0);
    device().Key(key);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(Reads.ReadResult, 0);
  }
}

TEST_F(ReadLoopTest, EveryExitStoresTheFieldBeingEdited) {
  struct Case {
    const char* name;
    KeyWord key;
    int result;
  };
  const Case cases[] = {{"Esc", keys::kEsc, 2},
                        {"Ctrl-Q", keys::Ctrl('Q'), 1},
                        {"PgDn", keys::kPgDn, -1},
                        {"terminate key F5", keys::F(5), -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reads.TerminateKeys.reset();
    Reads.TerminateKeys.set(63);
    CountedString<5> first = "abc", second = "def";
    SayGet(1, 1, "", first, kStringField, 5, 0);
    SayGet(1, 2, "", second, kStringField, 5, 0);
    Type("xy");
    device().Key(c.key);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(Reads.ReadResult, c.result);
    EXPECT_EQ(first.str(), "xyc  ");
    EXPECT_EQ(second.str(), "def");  // never entered: untouched
  }
}

TEST_F(ReadLoopTest, TerminateKeysEndOnTheCharacterTheScanCodeOrTheEditCode) {
  struct Case {
    const char* name;
    int member;
    KeyWord key;
    int last_key;
  };
  const Case cases[] = {
      {"F5 in [63]", 63, keys::F(5), 63},
      {"? in [63]", 63, keys::ForChar('?'), 63},
      {"F1 as scan code + 128", 59 + 128, keys::F(1), 59 + 128},
      {"Down as its edit code", 24, keys::kDown, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reads.TerminateKeys.reset();
    Reads.TerminateKeys.set(static_cast<std::size_t>(c.member));
    CountedString<5> first, second;
    SayGet(1, 1, "", first, kStringField, 5, 0);
    SetGetRequired();  // a terminate key does not check the field
    SayGet(1, 2, "", second, kStringField, 5, 0);
    device().Key(c.key);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(Reads.ReadResult, -1);
    EXPECT_EQ(Reads.LastKey, c.last_key);
    EXPECT_EQ(first.str(), "     ");
  }
}

// --- typing

TEST_F(ReadLoopTest, ConfirmModeKeepsTheCursorOnTheLastPosition) {
  struct Case {
    bool confirm;
    const char* first;
    const char* second;
    std::size_t beeps;
  };
  const Case cases[] = {{true, "wxz", "def", 2}, {false, "wxy", "zef  ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirm ? "confirm" : "auto-skip");
    Colors.ConfirmMode = c.confirm;
    Colors.BeepCount = 1;
    const std::size_t tones = device().tones().size();
    CountedString<3> first = "abc";
    CountedString<5> second = "def";
    SayGet(1, 1, "", first, kStringField, 3, 0);
    SayGet(1, 2, "", second, kStringField, 5, 0);
    Type("wxyz");
    device().Key(keys::kEsc);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(first.str(), c.first);
    EXPECT_EQ(second.str(), c.second);
    EXPECT_EQ(device().tones().size() - tones, c.beeps);
  }
}

TEST_F(ReadLoopTest, RealFieldJumpsToTheDecimalsOnTheDecimalPoint) {
  struct Case {
    const char* typed;
    const char* shown;  // right after the decimal point
    const char* then;
    double stored;
  };
  const Case cases[] = {
      {"12.", "  12.00", "5", 12.5},
      {"-.", "   -.00", "", 0},
      {"-3.", "  -3.00", "2", -3.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    double amount = 0;
    SayGet(5, 3, "", amount, kRealField, 7, 2);
    EXPECT_EQ(ScreenText(3, 5, 7), "   0.00");
    std::string shown, edit;
    int cursor = 0;
    OnProbe([&] {
      shown = ScreenText(3, 5, 7);
      edit = EditText();
      cursor = CursorColumn();
    });
    Type(c.typed);
    device().Key(kProbe);
    Type(c.then);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(edit, c.shown);
    EXPECT_EQ(cursor, 5 + 5);  // on the first decimal
    EXPECT_DOUBLE_EQ(amount, c.stored);
  }
}

TEST_F(ReadLoopTest, EnterInANumericFieldTakesWhatWasTypedLeftOfTheCursor) {
  struct Case {
    const char* name;
    std::int16_t start;
    std::vector<KeyWord> keys;
    std::int16_t stored;
  };
  const KeyWord enter = keys::kEnter;
  const Case cases[] = {
      {"5 over 10", 10, {keys::ForChar('5'), enter}, 5},
      {"1 over 9999", 9999, {keys::ForChar('1'), enter}, 1},
      {"1, Right keeps the whole text", 9999, {keys::ForChar('1'), keys::kRight, enter}, 19999},
      {"12, Home keeps the whole text", 10, {keys::ForChar('1'), keys::ForChar('2'), keys::kHome, enter}, 12},
      {"nothing typed", 10, {enter}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int16_t lines = c.start;
    SayGet(1, 1, "Lines ", lines, kIntegerField, 5, 0);
    for (const KeyWord& key : c.keys) device().Key(key);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(lines, c.stored);
    EXPECT_EQ(ScreenText(1, 7, 5), IntToText(c.stored, 5));
  }
}

TEST_F(ReadLoopTest, InsertAndDeleteNeverMoveATemplateLiteral) {
  struct Case {
    const char* picture;
    const char* start;
    std::vector<KeyWord> keys;
    const char* stored;
  };
  const Case cases[] = {
      {"99/99", "12/34", {keys::kIns, keys::ForChar('5')}, "51/34"},
      {"99/99", "12/34", {keys::kDel}, "2 /34"},
      {"99/99", "12/34", {keys::kRight, keys::kRight, keys::kDel}, "12/4 "},
      {"99/99", "12/34", {keys::kRight, keys::kRight, keys::kIns, keys::ForChar('7')}, "12/73"},
      {"999/", "123/", {keys::kIns, keys::ForChar('9')}, "912/"},
      {"999/", "123/", {keys::kDel}, "23 /"},
      {"(999)", "(123)", {keys::kBackspace}, "(123)"},
      {"(999)", "(123)", {keys::kEnd, keys::kLeft, keys::kIns, keys::ForChar('4')}, "(142)"},
      {"(999)", "(123)", {keys::Ctrl('Y')}, "(   )"},
      {"(999)", "(123)", {keys::Ctrl('T')}, "(   )"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.picture << " " << c.start << ", " << c.keys.size() << " keys");
    Colors.InsertMode = false;
    CountedString<5> text = c.start;
    SayGet(1, 1, "", text, kStringField, static_cast<std::uint8_t>(text.size()), 0);
    PICTURE(c.picture);
    for (const KeyWord& key : c.keys) device().Key(key);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(text.str(), c.stored);
  }
}

TEST_F(ReadLoopTest, TheCursorJumpsOverALiteral) {
  CountedString<5> text = "12/34";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  PICTURE("99/99");
  Type("567");
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_EQ(text.str(), "56/74");
}

TEST_F(ReadLoopTest, EditingKeys) {
  struct Case {
    const char* name;
    const char* start;
    std::vector<KeyWord> keys;
    const char* stored;
  };
  const auto ch = [](char c) { return keys::ForChar(static_cast<std::uint8_t>(c)); };
  const KeyWord word_right = keys::Ctrl('F'), word_left = keys::Ctrl('A');
  const Case cases[] = {
      {"End in a blank field", "", {keys::kEnd, ch('x')}, "x"},
      {"End after the text", "ab", {keys::kEnd, ch('c')}, "abc"},
      {"End in a full field", "abcdefghijk", {keys::kEnd, ch('x')}, "abcdefghijx"},
      {"word right", "abc def ghi", {word_right, ch('X')}, "abc Xef ghi"},
      {"word right twice", "abc def ghi", {word_right, word_right, ch('X')}, "abc def Xhi"},
      {"word right past the last word",
       "abc def ghi",
       {word_right, word_right, word_right, ch('X')},
       "abc def ghX"},
      {"word right without a further word", "abc", {word_right, ch('X')}, "abX"},
      {"word left from inside a word", "abc def ghi", {keys::kEnd, word_left, ch('X')}, "abc Xef ghi"},
      {"word left at the start", "abc def", {word_left, ch('X')}, "Xbc def"},
      {"Ctrl-T deletes a word", "abc def ghi", {keys::Ctrl('T')}, " def ghi"},
      {"Ctrl-T deletes blanks", "a   b", {keys::kRight, keys::Ctrl('T')}, "ab"},
      {"Ctrl-Y blanks to the end",
       "abc def ghi",
       {keys::kRight, keys::kRight, keys::kRight, keys::kRight, keys::Ctrl('Y')},
       "abc"},
      {"Ctrl-U undoes", "abc def ghi", {ch('X'), ch('Y'), keys::Ctrl('U'), ch('Q')}, "Qbc def ghi"},
      {"Home", "abc", {ch('z'), ch('z'), keys::kHome, ch('y')}, "yzc"},
      {"Backspace", "abc def", {keys::kRight, keys::kRight, keys::kBackspace}, "ac def"},
      {"Backspace at the start", "abc", {keys::kBackspace}, "abc"},
      {"insert mode", "abc", {keys::kIns, ch('X'), ch('Y')}, "XYabc"},
      {"insert drops the last character", "abcdefghijk", {keys::kIns, ch('X')}, "Xabcdefghij"},
      {"Ins twice overwrites again", "abc", {keys::kIns, keys::kIns, ch('X')}, "Xbc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Colors.InsertMode = false;
    Colors.ConfirmMode = true;  // typing at the end does not leave the field
    CountedString<11> text = c.start;
    SayGet(1, 1, "", text, kStringField, 11, 0);
    for (const KeyWord& key : c.keys) device().Key(key);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    std::string expected = c.stored;
    expected.resize(11, ' ');
    EXPECT_EQ(text.str(), expected);
  }
}

TEST_F(ReadLoopTest, FirstCharacterClearsTheFieldWithKOrClearOnKey) {
  struct Case {
    const char* name;
    bool by_picture;
    std::vector<KeyWord> keys;
    const char* stored;
  };
  const Case cases[] = {
      {"@K", true, {keys::ForChar('x')}, "x     "},
      {"ClearOnKey", false, {keys::ForChar('x')}, "x     "},
      {"@K after a movement", true, {keys::kRight, keys::ForChar('x')}, "hxllo "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedString<6> text = "hello";
    SayGet(1, 1, "", text, kStringField, 6, 0);
    if (c.by_picture) {
      PICTURE("@K");
    } else {
      SetGetClearOnKey();
    }
    for (const KeyWord& key : c.keys) device().Key(key);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(text.str(), c.stored);
  }
}

TEST_F(ReadLoopTest, UpperCasePictureUpperCasesEveryLetter) {
  CountedString<8> text;
  SayGet(1, 1, "", text, kStringField, 8, 0);
  PICTURE("@!");
  Type("ab\x84\x81 z");
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_EQ(text.str(), "AB\x8E\x9A Z  ");
}

TEST_F(ReadLoopTest, RefusedCharactersBeepAndChangeNothing) {
  Colors.BeepCount = 1;
  std::int16_t lines = 0;
  SayGet(1, 1, "", lines, kIntegerField, 5, 0);
  PICTURE("@Z 99999");
  EXPECT_EQ(ScreenText(1, 1, 5), "     ");
  Type("a4-2");
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_EQ(lines, 42);
  EXPECT_EQ(device().tones().size(), 2u);
}

TEST_F(ReadLoopTest, ChoiceFieldCyclesOnSpaceAndIgnoresLetters) {
  struct Case {
    const char* start;
    const char* typed;
    const char* stored;
  };
  const Case cases[] = {
      {"Yes", " ", "No "},   {"Yes", "  ", "Yes"}, {"Hm ", " ", "Yes"},
      {"No ", "xyz", "No "}, {"   ", " ", "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " + '" << c.typed << "'");
    CountedString<3> answer = c.start;
    SayGet(1, 1, "", answer, kStringField, 3, 0);
    PICTURE("@M Yes;No");
    Type(c.typed);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(answer.str(), c.stored);
  }
}

TEST_F(ReadLoopTest, PasswordShowsAsterisksAndSayOnlyNeverChanges) {
  CountedString<6> secret, fixed = "fixed";
  SayGet(1, 1, "", secret, kPasswordField, 6, 0);
  SayGet(1, 2, "", fixed, kSayOnlyField, 0, 0);
  std::string shown;
  OnProbe([&] { shown = ScreenText(1, 1, 6); });
  Type("abc");
  Keys({kProbe, keys::kEnter});
  Type("zz");
  Keys({keys::kDel, keys::Ctrl('Y'), keys::Ctrl('T'), keys::kEnter});
  ReadGets();
  EXPECT_EQ(shown, "***   ");
  EXPECT_EQ(secret.str(), "abc   ");
  EXPECT_EQ(ScreenText(1, 1, 6), "***   ");
  EXPECT_EQ(fixed.str(), "fixed");
  EXPECT_EQ(ScreenText(2, 1, 5), "fixed");
}

TEST_F(ReadLoopTest, AFieldLongerThanItsRowGoesOnOnTheNextRow) {
  CountedString<20> text;
  SayGet(70, 4, "", text, kStringField, 20, 0);
  int row = 0, column = 0;
  OnProbe([&] {
    row = CursorRow();
    column = CursorColumn();
  });
  Type(std::string(15, 'a'));
  Keys({kProbe, keys::kEnter});
  ReadGets();
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(ScreenText(4, 70, 11), std::string(11, 'a'));
  EXPECT_EQ(ScreenText(5, 1, 5), "aaaa ");
  EXPECT_EQ(text.str(), std::string(15, 'a') + std::string(5, ' '));
}

// --- leaving a field

TEST_F(ReadLoopTest, RangeFailureShowsTheRangeOnRow1AndKeepsTheUser) {
  SayAt(1, 1, "the program's own first row");
  const std::string row1 = device().RowCp437(1);
  std::int16_t lines = 100;
  SayGet(10, 5, "", lines, kIntegerField, 5, 0);
  SetGetRange("1", "16000");
  Type("0");
  device().Key(keys::kEnter);
  EXPECT_THROW(ReadGets(), pc::ScriptExhausted);  // waiting for the key
  EXPECT_EQ(ScreenText(1, 1, 18), std::string(18, ' '));
  EXPECT_EQ(ScreenText(1, 19, 37), "Range = 1 to 16000   Press any key...");
  EXPECT_EQ(device().Attr(1, 19), Colors.SayAttr);
  EXPECT_EQ(CursorColumn(), 19 + 37);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(ReadLoopTest, AfterTheRangeMessageTheRowIsBackAndEditingGoesOn) {
  SayAt(1, 1, "the program's own first row");
  const std::string row1 = device().RowCp437(1);
  std::int16_t lines = 100;
  SayGet(10, 5, "", lines, kIntegerField, 5, 0);
  SetGetRange("1", "16000");
  Type("0");
  device().Key(keys::kEnter);
  device().Key(keys::F(1));
  device().Pause(100);  // typed after the message went
  Type("7");
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_EQ(lines, 7);
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(device().RowCp437(1), row1);
}

TEST_F(ReadLoopTest, CharRangeListsTheAllowedCharacters) {
  char answer = 'Y';
  SayGet(1, 3, "", answer, kCharField, 1, 0);
  SetGetRange("YN", "");
  Type("x");
  EXPECT_THROW(ReadGets(), pc::ScriptExhausted);
  EXPECT_EQ(ScreenText(1, 19, 30), "Range = YN   Press any key... ");
}

TEST_F(ReadLoopTest, RequiredFieldRefusesToBeLeftBlank) {
  struct Case {
    const char* name;
    std::function<void(pc::Headless&)> leave;
  };
  const Case cases[] = {
      {"Enter", [](pc::Headless& d) { d.Key(keys::kEnter); }},
      {"Down", [](pc::Headless& d) { d.Key(keys::kDown); }},
      {"click on the next field", [](pc::Headless& d) { d.Click(3, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CountedString<5> first, second = "def";
    SayGet(1, 1, "", first, kStringField, 5, 0);
    SetGetRequired();
    SayGet(1, 2, "", second, kStringField, 5, 0);
    c.leave(device());
    Type("z");  // still in the first field
    device().Key(keys::kEsc);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(first.str(), "z    ");
    EXPECT_EQ(second.str(), "def");
  }
}

TEST_F(ReadLoopTest, ExitWithSaveRefusedEndsTheReadOnTheNextLeave) {
  CountedString<5> first, second = "def";
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SetGetRequired();
  SayGet(1, 2, "", second, kStringField, 5, 0);
  Keys({keys::kPgDn, keys::ForChar('q'), keys::kDown});
  ReadGets();  // ends without entering the second field
  EXPECT_EQ(Reads.ReadResult, -1);
  EXPECT_EQ(first.str(), "q    ");
}

TEST_F(ReadLoopTest, DateAndTimeFieldsAreCheckedWhenLeft) {
  struct Case {
    const char* name;
    std::uint8_t type, width;
    const char* picture;
    const char* typed;
    bool accepted;
    const char* stored;
  };
  const Case cases[] = {
      {"time 23:45", kTimeField, 5, "H", "2345", true, "23:45"},
      {"hours not limited", kTimeField, 5, "H", "9959", true, "99:59"},
      {"minutes first", kTimeField, 5, nullptr, "7500", false, nullptr},
      {"blank time", kTimeField, 8, nullptr, "", true, "00:00:00"},
      {"seconds 60", kTimeField, 8, nullptr, "12306", false, nullptr},
      {"date padded", kDateField, 8, nullptr, "1 2 93", true, "01/02/93"},
      {"month 13", kDateField, 8, nullptr, "134593", false, nullptr},
      {"empty date", kDateField, 8, nullptr, "", true, "  /  /  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Colors.ConfirmMode = true;  // a full field waits for Enter
    CountedString<8> value;
    SayGet(1, 1, "", value, c.type, c.width, 0);
    if (c.picture != nullptr) PICTURE(c.picture);
    Type(c.typed);
    Keys({keys::kEnter, keys::Ctrl('Q')});
    ReadGets();
    EXPECT_EQ(Reads.ReadResult, c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(value.str(), c.stored);
    }
    if (!device().ScriptDone()) {  // the Ctrl-Q was not needed
      CountedString<1> spare;
      SayGet(1, 2, "", spare, kStringField, 1, 0);
      ReadGets();
    }
  }
}

// --- the mouse

TEST_F(ReadLoopTest, LeftClickMovesToTheClickedColumnOfAnotherField) {
  CountedString<5> first = "abc", second = "defgh", third;
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SayGet(1, 2, "", second, kStringField, 5, 0);
  SayGet(1, 3, "", third, kStringField, 5, 0);
  device().Click(3, 2);
  Type("Z");
  device().Click(4, 3);  // a blank field: its first position
  Type("Y");
  device().RightClick(60, 20);
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 2);
  EXPECT_EQ(Reads.LastKey, 27);
  EXPECT_EQ(second.str(), "deZgh");
  EXPECT_EQ(third.str(), "Y    ");
  EXPECT_EQ(first.str(), "abc  ");
}

TEST_F(ReadLoopTest, ClickInTheCurrentFieldMovesTheCursor) {
  CountedString<6> text = "abcdef";
  SayGet(1, 1, "", text, kStringField, 6, 0);
  device().Click(4, 1);
  Type("X");
  device().Click(50, 10);  // no field there: nothing happens
  Type("Y");
  device().Key(keys::kEsc);
  ReadGets();
  EXPECT_EQ(text.str(), "abcXYf");
}

// --- procedures called from the READ

TEST_F(ReadLoopTest, HotKeyRunsANestedReadOneLevelDeeper) {
  CountedString<5> outer = "outer", inner = "in";
  int level = 0, number = 0, type = 0;
  std::string seen;
  OnProbe([&] {
    level = Gets.GetLevel;
    number = Gets.CurrentGetNumber;
    type = Gets.CurrentGetType;
    seen = EditText();
    SayGet(1, 10, "", inner, kStringField, 5, 0);
    ReadGets();
  });
  CountedString<5> other = "other";
  SayGet(1, 1, "", other, kStringField, 5, 0);
  SayGet(1, 2, "", outer, kStringField, 5, 0);
  Keys({keys::kDown, keys::ForChar('X'), kProbe});
  Type("IN");  // the nested READ
  device().Key(keys::kEnter);
  Type("Y");  // back in the outer field, cursor where it was
  device().Key(keys::kEnter);
  ReadGets();
  EXPECT_EQ(level, 2);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(type, kStringField);
  EXPECT_EQ(seen, "Xuter");
  EXPECT_EQ(inner.str(), "IN   ");
  EXPECT_EQ(outer.str(), "XYter");
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(Gets.GetLevel, 1);
  EXPECT_EQ(Gets.CurrentEditBuffer, nullptr);
}

TEST_F(ReadLoopTest, HotKeyMayChangeTheEditTextAndEndTheRead) {
  CountedString<6> text = "abc";
  SayGet(1, 1, "", text, kStringField, 6, 0);
  OnProbe([] {
    *Gets.CurrentEditBuffer = "new";  // shorter than the field
    Reads.EndReadRequest = true;
  });
  device().Key(kProbe);
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, -1);
  EXPECT_EQ(text.str(), "new   ");
}

TEST_F(ReadLoopTest, WhenProcRunsOnEntryAndMaySkipTheField) {
  CountedString<5> first = "one", second = "two", third = "three";
  std::vector<int> entered;
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SetGetWhen([&] { entered.push_back(Gets.CurrentGetNumber); });
  SayGet(1, 2, "", second, kStringField, 5, 0);
  SetGetWhen([&] {
    entered.push_back(Gets.CurrentGetNumber);
    Reads.JumpRequest = true;
  });
  SayGet(1, 3, "", third, kStringField, 5, 0);
  SetGetWhen([&] {
    entered.push_back(Gets.CurrentGetNumber);
    third = "THREE";  // shown and edited, since the field is loaded again
  });
  Keys({keys::kDown, keys::ForChar('!'), keys::kUp, keys::ForChar('1'), keys::Ctrl('W')});
  ReadGets();
  EXPECT_EQ(entered, (std::vector<int>{1, 2, 3, 2, 1}));
  EXPECT_EQ(first.str(), "1ne  ");
  EXPECT_EQ(second.str(), "two  ");  // skipped, but stored
  EXPECT_EQ(third.str(), "!HREE");
}

TEST_F(ReadLoopTest, WhenProcMayEndTheRead) {
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  SetGetWhen([] { Reads.EndReadRequest = true; });
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, -1);
  EXPECT_EQ(text.str(), "abc  ");
}

TEST_F(ReadLoopTest, AProcedureAtLevel6IsRefusedWithError220) {
  RecordErrors();
  for (int level = 2; level <= 6; ++level) PushGetLevel();
  ASSERT_EQ(Gets.GetLevel, 6);
  bool ran = false;
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  SetGetWhen([&] { ran = true; });
  Type("x");
  device().Key(keys::kEnter);
  ReadGets();  // the fields of level 6 are still edited
  EXPECT_FALSE(ran);
  EXPECT_EQ(Errors.ErrorCode, 220);
  EXPECT_EQ(Errors.ErrorMessage.str(), "Attempting to nest GETS beyond 6 levels [ReadGets]");
  EXPECT_EQ(text.str(), "xbc  ");
}

TEST_F(ReadLoopTest, ErrorReportEndsTheProgramAtLevel6) {
  for (int level = 2; level <= 6; ++level) PushGetLevel();
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  SetGetWhen([] {});
  EXPECT_NE(pc::RunUntilHalt([] { ReadGets(); }), -1);
  EXPECT_EQ(Errors.ErrorCode, 220);
}

TEST_F(ReadLoopTest, NoMemoryForANewLevelIsError217) {
  RecordErrors();
  pc::heap::SetSize(pc::heap::Used() + kGetTableBytes - 1);
  PushGetLevel();
  EXPECT_EQ(Gets.GetLevel, 1);
  EXPECT_EQ(Errors.ErrorCode, 217);
  EXPECT_EQ(Errors.ErrorMessage.str(), "Preparing for level 2 of nested GETS [ReadGets]");
}

TEST_F(ReadLoopTest, NextFieldBeyondTheFieldsIsError212) {
  RecordErrors();
  CountedString<5> first = "abc", second = "def";
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SayGet(1, 2, "", second, kStringField, 5, 0);
  OnProbe([] {
    Gets.SGNextField = 5;
    Reads.JumpRequest = true;
  });
  Keys({kProbe, keys::kEsc});
  ReadGets();
  EXPECT_EQ(Errors.ErrorCode, 212);
  EXPECT_EQ(Errors.ErrorMessage.str(), "SGNextField = 5\r\nValid Range = 1..2 [ReadGets]");
}

TEST_F(ReadLoopTest, LevelsPushAndPop) {
  const std::size_t used = pc::heap::Used();
  PushGetLevel();
  EXPECT_EQ(Gets.GetLevel, 2);
  EXPECT_EQ(pc::heap::Used(), used + kGetTableBytes);
  PopGetLevel();
  EXPECT_EQ(Gets.GetLevel, 1);
  EXPECT_EQ(pc::heap::Used(), used);
  PopGetLevel();  // level 1 stays
  EXPECT_EQ(Gets.GetLevel, 1);
}

// --- a stream of random keys over fields of every type

struct FuzzField {
  std::uint8_t type, width;
  std::int8_t decimals;
  const char* picture;
};

TEST_F(ReadLoopTest, RandomKeysKeepWidthsAndLiterals) {
  const FuzzField fields[] = {
      {kLogicalField, 1, 0, nullptr},  {kByteField, 3, 0, nullptr},       {kCharField, 1, 0, nullptr},
      {kDateField, 8, 0, nullptr},     {kDateField, 8, 64, nullptr},      {kTimeField, 5, 0, "H"},
      {kTimeField, 8, 0, nullptr},     {kRealField, 8, 2, nullptr},       {kRealField, 6, 0, "@Z"},
      {kStringField, 5, 0, "99/99"},   {kStringField, 8, 0, "@!"},        {kStringField, 3, 0, "@M Yes;No"},
      {kStringField, 6, 0, "@K"},      {kStringField, 7, 0, "(999)-X"},   {kStringField, 12, 1, nullptr},
      {kWordField, 5, 0, nullptr},     {kIntegerField, 6, 0, "@Z 99999"}, {kShortIntField, 4, 0, nullptr},
      {kLongIntField, 11, 0, nullptr}, {kSayOnlyField, 6, 0, nullptr},    {kPasswordField, 6, 0, nullptr},
      {kStringField, 30, 0, nullptr},
  };
  constexpr int kFieldCount = static_cast<int>(std::size(fields));
  std::mt19937 random(1993);
  std::vector<std::string> faults;
  OnProbe([&] {
    const GetRecord* field = Gets.Tables[Gets.GetLevel - 1]->Fields[Gets.CurrentGetNumber - 1].get();
    const std::string text = EditText();
    const auto width = static_cast<std::size_t>(std::max<int>(field->Width, field->AreaWidth()));
    if (text.size() != width) faults.push_back("width of field " + std::to_string(field->GetNumber));
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      if (IsLiteralAt(*field, i) &&
          text[static_cast<std::size_t>(i)] != field->Picture[static_cast<std::size_t>(i)]) {
        faults.push_back("literal of field " + std::to_string(field->GetNumber) + ": " + text);
      }
    }
  });
  const std::string typed = "0123456789 -.,/?:abcXYZynt\x84";
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 30; ++round) {
    Colors.ConfirmMode = round % 2 == 1;
    for (int step = 0; step < 400; ++step) {
      const int kind = pick(random);
      if (kind < 45) {
        device().Type(std::string(1, typed[static_cast<std::size_t>(random() % typed.size())]));
      } else if (kind < 60) {
        device().Key(kProbe);
      } else if (kind < 80) {
        static const KeyWord moves[] = {keys::kLeft, keys::kRight,     keys::kHome,     keys::kEnd,
                                        keys::kDel,  keys::kBackspace, keys::kIns,      keys::kUp,
                                        keys::kDown, keys::kTab,       keys::kCtrlLeft, keys::kCtrlRight};
        device().Key(moves[random() % std::size(moves)]);
      } else if (kind < 94) {
        // Ctrl-A .. Ctrl-Z, but the keys that end the READ only now and then.
        auto control = static_cast<std::uint8_t>(1 + random() % 26);
        if ((control == 17 || control == 23 || control == 14 || control == 16) && random() % 4 != 0) {
          control = 25;
        }
        device().Key({0, control});
      } else if (kind < 98) {
        device().Click(1 + static_cast<int>(random() % 80), 1 + static_cast<int>(random() % 8));
      } else {
        device().Key(keys::kEnter);
      }
      device().Pause(1);  // so that no drain takes more than the key before
    }
    // Esc ends a READ in every kind of field (a choice field ignores
    // Ctrl-Q); a range message may take one of them.
    for (int n = 0; n < 4; ++n) {
      device().Pause(50);
      device().Key(keys::kEsc);
    }
    while (!device().ScriptDone()) {
      bool logical = false;
      std::uint8_t byte = 7;
      char ch = 'c';
      double real = 3.25;
      std::uint16_t word = 65535;
      std::int16_t integer = -32768;
      std::int8_t short_int = -128;
      std::int32_t long_int = 2147483647;
      CountedString<30> texts[kFieldCount];
      for (int n = 0; n < kFieldCount; ++n) {
        const FuzzField& f = fields[n];
        FieldVar var = texts[n];
        switch (f.type) {
          case kLogicalField: var = logical; break;
          case kByteField: var = byte; break;
          case kCharField: var = ch; break;
          case kRealField: var = real; break;
          case kWordField: var = word; break;
          case kIntegerField: var = integer; break;
          case kShortIntField: var = short_int; break;
          case kLongIntField: var = long_int; break;
          default: break;
        }
        texts[n] = "x1 9/3";
        const int row = 1 + n / 3, column = n < 21 ? 1 + (n % 3) * 26 : 60;
        SayGet(column, row, "", var, f.type, f.width, f.decimals);
        if (f.picture != nullptr) PICTURE(f.picture);
      }
      Gets.SGNextField = 1 + static_cast<int>(random() % kFieldCount);
      ASSERT_NO_THROW(ReadGets());
      EXPECT_EQ(Gets.GetLevel, 1);
      EXPECT_EQ(Gets.GetCount[1], 0);
      EXPECT_EQ(ScreenText(4, 3, 1), "/");   // the "99/99" field
      EXPECT_EQ(ScreenText(5, 32, 1), "-");  // the "(999)-X" field
    }
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}

}  // namespace
