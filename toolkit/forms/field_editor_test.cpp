/*
 * Runs whole READs on scripted keys and clicks and checks the variables, the screen, the cursor
 * and the tones afterwards. The order matters: fields are declared with SayGet, the input is
 * queued on the virtual device, and ReadGets then works through it. Most tests loop over a table
 * of cases with fresh variables, setting shared Colors switches again where an earlier case could
 * have changed them. What is visible during editing is caught by a probe key whose callback runs
 * in the middle of the READ.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/halt.h"
#include "platform/heap.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/picture.h"
#include "toolkit/forms/read_loop.h"
#include "toolkit/forms/read_test_support.h"

namespace {

// --- typing

TEST_F(ReadLoopTest, ConfirmModeKeepsTheCursorOnTheLastPosition) {
  struct Case {
    bool confirm;
    const char* first;
    const char* second;
    std::size_t beeps;
  };
  // With ConfirmMode the y fills the field and beeps, the cursor stays, and the z overwrites the y
  // with a second beep. Without it the field is left after the y, and the z lands on the first
  // position of the second field.
  const Case cases[] = {{true, "wxz", "def", 2}, {false, "wxy", "zef  ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirm ? "confirm" : "auto-skip");
    Colors.ConfirmMode = c.confirm;
    // One tone per error signal, so that the number of tones equals the number of signals.
    Colors.BeepCount = 1;
    // The device's tones add up over both cases, hence the count taken from before.
    const std::size_t tones = device().tones().size();
    CountedString<3> first = "abc";
    CountedString<5> second = "def";
    SayGet(1, 1, "", first, kStringField, 3, 0);
    SayGet(1, 2, "", second, kStringField, 5, 0);
    Type("wxyz");
    // Esc ends the READ but still stores the text being edited, so both variables can be checked.
    device().Key(keys::kEsc);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(first.str(), c.first);
    EXPECT_EQ(second.str(), c.second);
    EXPECT_EQ(device().tones().size() - tones, c.beeps);
  }
}

// After each key the READ waits for the next one for real, with no timed
// look first: the virtual clock, which only a timed wait moves, stands still.
TEST_F(ReadLoopTest, NoTimedWaitFollowsAKey) {
  CountedString<8> text;
  SayGet(1, 1, "", text, kStringField, 8, 0);
  const std::uint64_t before = device().now_ms();
  Type("abc");
  // Adds a cursor key and the key that leaves the field, so typing is not the only kind of key
  // covered.
  Keys({keys::kLeft, keys::kEnter});
  ReadGets();
  EXPECT_TRUE(device().ScriptDone());
  EXPECT_EQ(device().now_ms(), before);
  EXPECT_EQ(text.str(), "abc     ");
}

TEST_F(ReadLoopTest, RealFieldJumpsToTheDecimalsOnTheDecimalPoint) {
  struct Case {
    const char* typed;
    const char* shown;  // right after the decimal point
    const char* then;
    double stored;
  };
  // A width of 7 with 2 decimals puts the point on the fifth position. "12." is moved up against
  // it, and the 5 then replaces the first decimal: 12.50. A sign without digits is shown as it is
  // and stored as 0.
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
    // Catches the field between the decimal point and the next digit, a state that is gone once
    // Enter has stored the value.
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
    // The field starts in column 5 and two blanks, two digits and the point take five positions,
    // which makes it column 10.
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
  // The old number is right-aligned, so typing at the start leaves its digits standing further
  // right: 1 over " 9999" reads "19999". Enter takes just the 1, unless a movement key came in
  // between.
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
    // The prompt takes columns 1 to 6, so the number starts in column 7, drawn right-aligned again
    // after the READ.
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
  // A literal splits the text into segments that shift on their own. Inserting 5 into "12/34"
  // pushes the 2 out and leaves "/34" alone. Two Rights go from the 1 to the 2 and over the slash
  // to the 3, so Del there gives "12/4 ".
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
    // Ins toggles a switch that outlives the READ. Without this reset, a second case with Ins
    // would turn insert mode off instead of on.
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
  // The 5 and 6 fill the first segment, the cursor skips the slash, and the 7 replaces the 3.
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
  // End stops behind the text, or on the last position of a full field, where the x replaces the
  // k. Word left from the end goes past "ghi" to the d of "def". A third word right finds no
  // further word and stops on the last character, so the X replaces the i. Two Rights and a
  // Backspace delete the b, not the c under the cursor.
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
    // Several cases press Ins, and the switch would carry over into the next one.
    Colors.InsertMode = false;
    Colors.ConfirmMode = true;  // typing at the end does not leave the field
    CountedString<11> text = c.start;
    SayGet(1, 1, "", text, kStringField, 11, 0);
    for (const KeyWord& key : c.keys) device().Key(key);
    device().Key(keys::kEnter);
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    // The stored text has the field's full width, so the expected one is padded with blanks to 11.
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
  // The clearing belongs to the very first key. Once Right has been pressed, the x merely
  // overwrites the e: "hxllo ".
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
  // The two bytes above 127 must change as well, so upper-casing may not stop at a..z. The blank
  // passes unchanged.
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
  // A zero is shown as blanks under this picture, so the typed digits do not mix with an old 0.
  EXPECT_EQ(ScreenText(1, 1, 5), "     ");
  // The a and the minus are refused with one tone each and leave the cursor where it is, so the 4
  // and the 2 end up side by side as 42.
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
  // Two choices, so a second Space wraps round to the first. A value that is no choice, blanks
  // included, goes to the first choice on Space. Letters leave the field as it was.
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

// Only Space changes a choice: the editing keys leave its text as it is,
// a value read that is no choice included.
TEST_F(ReadLoopTest, ChoiceFieldKeepsItsTextUnderTheEditingKeys) {
  struct Case {
    const char* start;
    std::vector<pc::KeyWord> keys;
    const char* stored;
  };
  // Del arrives as an extended key and Ctrl-G as a plain one; they are stopped in different
  // places, so both are tried. In the last case Del must leave "Hm " alone and Space must still
  // select the first choice.
  const Case cases[] = {
      {"Yes", {keys::kDel}, "Yes"},
      {"Yes", {keys::kRight, keys::kDel, keys::kDel, keys::kDel}, "Yes"},
      {"No ", {keys::kEnd, keys::kBackspace, keys::Ctrl('Y'), keys::Ctrl('T'), keys::Ctrl('G')}, "No "},
      {"es ", {keys::kDel, keys::kIns, keys::kDel}, "es "},
      {"Hm ", {keys::kDel, keys::kSpace}, "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    CountedString<3> answer = c.start;
    SayGet(1, 1, "", answer, kStringField, 3, 0);
    PICTURE("@M Yes;No");
    std::string shown;
    OnProbe([&] { shown = ScreenText(1, 1, 3); });
    for (pc::KeyWord key : c.keys) device().Key(key);
    // The probe comes before Enter, so the screen is checked while the field is still being edited
    // and not just after it is stored.
    Keys({kProbe, keys::kEnter});
    ReadGets();
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(shown, c.stored);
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
  // Enter has moved on to the say-only field, so these characters and the deleting keys after them
  // are aimed at "fixed".
  Type("zz");
  Keys({keys::kDel, keys::Ctrl('Y'), keys::Ctrl('T'), keys::kEnter});
  ReadGets();
  EXPECT_EQ(shown, "***   ");
  EXPECT_EQ(secret.str(), "abc   ");
  // Looked at again after the READ, because storing redraws the field and must keep it masked.
  EXPECT_EQ(ScreenText(1, 1, 6), "***   ");
  // Still five characters in a variable that holds six: nothing was written back, not even
  // padding.
  EXPECT_EQ(fixed.str(), "fixed");
  EXPECT_EQ(ScreenText(2, 1, 5), "fixed");
}

TEST_F(ReadLoopTest, AFieldLongerThanItsRowGoesOnOnTheNextRow) {
  CountedString<20> text;
  // From column 70 the first row has room for 11 of the 20 characters, and the other nine go on at
  // column 1 of row 5.
  SayGet(70, 4, "", text, kStringField, 20, 0);
  int row = 0, column = 0;
  OnProbe([&] {
    row = CursorRow();
    column = CursorColumn();
  });
  // Eleven characters fill row 4 and four go to row 5, which leaves the cursor in column 5 there.
  Type(std::string(15, 'a'));
  Keys({kProbe, keys::kEnter});
  ReadGets();
  EXPECT_EQ(row, 5);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(ScreenText(4, 70, 11), std::string(11, 'a'));
  EXPECT_EQ(ScreenText(5, 1, 5), "aaaa ");
  EXPECT_EQ(text.str(), std::string(15, 'a') + std::string(5, ' '));
}

// --- the mouse

TEST_F(ReadLoopTest, LeftClickMovesToTheClickedColumnOfAnotherField) {
  CountedString<5> first = "abc", second = "defgh", third;
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SayGet(1, 2, "", second, kStringField, 5, 0);
  SayGet(1, 3, "", third, kStringField, 5, 0);
  // Column first, then row: the third position of the second field, so the Z replaces the f.
  device().Click(3, 2);
  Type("Z");
  device().Click(4, 3);  // a blank field: its first position
  Type("Y");
  // Hits none of the fields, so it acts as Esc: result 2 and LastKey 27, with the Y in the third
  // field still stored.
  device().RightClick(60, 20);
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 2);
  EXPECT_EQ(Reads.LastKey, 27);
  EXPECT_EQ(second.str(), "deZgh");
  EXPECT_EQ(third.str(), "Y    ");
  // Leaving by a click stores the field too, which is why its text is now padded to five
  // characters.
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
  // The X went to column 4 and moved the cursor to 5. The Y landing there shows that the click
  // elsewhere did not move it.
  EXPECT_EQ(text.str(), "abcXYf");
}

}  // namespace
