/*
 * Drives whole READs with scripted keys and clicks and checks what they leave behind: the result,
 * the last key, the stored variables and the GET level. Input is queued before ReadGets is called,
 * because the call returns only when the form ends, so a script needs a key or a request that ends
 * it. Procedures hooked to the probe key or to a field's entry look at the state in the middle of
 * a READ. The last test sends a long random stream over many field types and checks rules that
 * must hold whatever is typed.
 */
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
#include "toolkit/forms/picture.h"
#include "toolkit/forms/read_test_support.h"

namespace {

// --- ending a READ

TEST_F(ReadLoopTest, AFormWithoutFieldsReturnsAtOnce) {
  const std::string before = device().Screen();
  // A leftover result from an earlier READ, which must be cleared even though there is nothing to
  // edit.
  Reads.ReadResult = 5;
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(device().Screen(), before);
}

// With two fields, moving on past the second accepts the form with 0, and moving back from the
// first gives -2. Cursor keys are reported as control codes, so Down leaves 24, the code of
// Ctrl-X. The right button gives the same pair as Esc, 2 and 27.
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
    // The READ removes its fields, so the next case starts again with an empty level 1.
    EXPECT_EQ(Gets.GetCount[1], 0);
    EXPECT_TRUE(device().ScriptDone());
  }
}

// With Esc switched off the key is passed over, and the Enter behind it ends the form. Had Esc
// ended it, the result would be 2 and the last key 27.
TEST_F(ReadLoopTest, EscOnlyEndsWhenEnabled) {
  Colors.EscapeEnabled = false;
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  Keys({keys::kEsc, keys::kEnter});
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, 0);
  EXPECT_EQ(Reads.LastKey, 13);
}

// In a form of one field both keys end the READ with 0. Ctrl-R thus differs from Up, which gives
// -2 when it leaves the first field.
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

// Storing does not depend on the result: the edited field is written back even when the form is
// abandoned with 1 or 2. Typing overwrites, so "xy" over "abc" gives "xyc", padded with spaces to
// the width of 5.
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
    // 63 is the scan code of F5. The other three cases end the READ without help from this set.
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

// One member can match in several ways: 63 is both the scan code of F5 and the character '?'. F1
// has scan code 59 and is matched here as 59 + 128 = 187. LastKey holds the member that matched,
// not the raw key.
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
    // ReadGets does not clear the set, so the member of the case before would otherwise still end
    // a READ.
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
    // The empty required field is stored as blanks, so the key passed the required check and still
    // wrote the field.
    EXPECT_EQ(first.str(), "     ");
  }
}

// --- procedures called from the READ

TEST_F(ReadLoopTest, HotKeyRunsANestedReadOneLevelDeeper) {
  CountedString<5> outer = "outer", inner = "in";
  int level = 0, number = 0, type = 0;
  std::string seen;
  // The hot key's procedure runs at level 2, so its SayGet adds to a fresh table and leaves the
  // two outer fields alone. The current field number and the edit text still describe the outer
  // field until the nested ReadGets starts.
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
  // Down enters field 2 and X overwrites its first letter, so the probe finds "Xuter".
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
  // Y lands on the second character, which shows that the outer text and cursor both survived the
  // nested READ.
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
    // Seen once the procedure returns, so the script needs no further key. The result is -1, and
    // the replaced text is stored, padded to the field's width of 6.
    Reads.EndReadRequest = true;
  });
  device().Key(kProbe);
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, -1);
  EXPECT_EQ(text.str(), "new   ");
}

// A jump request made on entry carries on in the direction of travel. Down from field 1 enters 2,
// which passes on to 3; Up from 3 enters 2 again, which passes back to 1. That gives the entry
// order 1, 2, 3, 2, 1.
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
  // The procedure replaced "three" before the text was shown, so '!' overwrote the T of the new
  // value.
  EXPECT_EQ(third.str(), "!HREE");
}

// No key is scripted: the request made on entry has to end the READ before it waits for input.
TEST_F(ReadLoopTest, WhenProcMayEndTheRead) {
  CountedString<5> text = "abc";
  SayGet(1, 1, "", text, kStringField, 5, 0);
  SetGetWhen([] { Reads.EndReadRequest = true; });
  ReadGets();
  EXPECT_EQ(Reads.ReadResult, -1);
  EXPECT_EQ(text.str(), "abc  ");
}

// The entry procedure would need a seventh level. The push is refused, so the procedure is
// skipped, but with errors only recorded the READ itself goes on and stores what was typed.
TEST_F(ReadLoopTest, AProcedureAtLevel6IsRefusedWithError220) {
  RecordErrors();
  // The test starts at level 1, so five pushes reach level 6.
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

// The same refusal without RecordErrors: the error report halts the program, so ReadGets has to
// run inside RunUntilHalt for the test to survive it.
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
  // One byte short of a table, the largest free space that must still be refused.
  pc::heap::SetSize(pc::heap::Used() + kGetTableBytes - 1);
  PushGetLevel();
  // The level is raised only after the memory check, so a refused push leaves level 1 current.
  EXPECT_EQ(Gets.GetLevel, 1);
  EXPECT_EQ(Errors.ErrorCode, 217);
  EXPECT_EQ(Errors.ErrorMessage.str(), "Preparing for level 2 of nested GETS [ReadGets]");
}

// The range is checked when a jump asks for the field. An out-of-range value set before the READ
// starts takes another path and quietly selects field 1.
TEST_F(ReadLoopTest, NextFieldBeyondTheFieldsIsError212) {
  RecordErrors();
  CountedString<5> first = "abc", second = "def";
  SayGet(1, 1, "", first, kStringField, 5, 0);
  SayGet(1, 2, "", second, kStringField, 5, 0);
  OnProbe([] {
    Gets.SGNextField = 5;
    Reads.JumpRequest = true;
  });
  // The recorded error does not end the READ, so Esc is needed to leave it.
  Keys({kProbe, keys::kEsc});
  ReadGets();
  EXPECT_EQ(Errors.ErrorCode, 212);
  EXPECT_EQ(Errors.ErrorMessage.str(), "SGNextField = 5\r\nValid Range = 1..2 [ReadGets]");
}

TEST_F(ReadLoopTest, LevelsPushAndPop) {
  const std::size_t used = pc::heap::Used();
  PushGetLevel();
  EXPECT_EQ(Gets.GetLevel, 2);
  // The simulated heap is charged for the table, so a push and its pop must balance to the byte.
  EXPECT_EQ(pc::heap::Used(), used + kGetTableBytes);
  PopGetLevel();
  EXPECT_EQ(Gets.GetLevel, 1);
  EXPECT_EQ(pc::heap::Used(), used);
  PopGetLevel();  // level 1 stays
  EXPECT_EQ(Gets.GetLevel, 1);
}

// --- a stream of random keys over fields of every type

struct FuzzField {
  // One form field of the random test; a null picture means that PICTURE is not called for it.
  std::uint8_t type, width;
  std::int8_t decimals;
  const char* picture;
};

// Checks two rules under random input: the edit text keeps its field's width, and the fixed
// characters of a picture stay in place. Probe keys scattered through the stream make the checks
// in the middle of editing, and the faults are gathered for one report at the end.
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
  // The fixed seed repeats the stream from run to run. The engine's numbers are the same
  // everywhere, but uniform_int_distribution may map them differently in another standard library.
  std::mt19937 random(1993);
  std::vector<std::string> faults;
  OnProbe([&] {
    // The probe runs one level deeper than the form, so the field is in the table below the
    // current level. Field numbers start at 1 and the array at 0.
    const GetRecord* field = Gets.Tables[Gets.GetLevel - 1]->Fields[Gets.CurrentGetNumber - 1].get();
    const std::string text = EditText();
    // The text may be wider or narrower than the area on screen, so the larger of the two is the
    // expected length.
    const auto width = static_cast<std::size_t>(std::max<int>(field->Width, field->AreaWidth()));
    if (text.size() != width) faults.push_back("width of field " + std::to_string(field->GetNumber));
    for (int i = 0; i < static_cast<int>(text.size()); ++i) {
      if (IsLiteralAt(*field, i) &&
          text[static_cast<std::size_t>(i)] != field->Picture[static_cast<std::size_t>(i)]) {
        faults.push_back("literal of field " + std::to_string(field->GetNumber) + ": " + text);
      }
    }
  });
  // The last byte is a small a umlaut in the code page, a letter outside ASCII that has a capital.
  const std::string typed = "0123456789 -.,/?:abcXYZynt\x84";
  std::uniform_int_distribution<int> pick(0, 99);
  for (int round = 0; round < 30; ++round) {
    // Odd rounds run with ConfirmMode on and even rounds with it off, 15 of each.
    Colors.ConfirmMode = round % 2 == 1;
    for (int step = 0; step < 400; ++step) {
      // Out of 100 steps about 45 type a character, 15 probe, 20 move or edit, 14 send a control
      // key, 4 click and 2 press Enter.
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
        // One in four of these is sent as it is; the rest become 25, Ctrl-Y, so that READs last
        // long enough to reach many states.
        if ((control == 17 || control == 23 || control == 14 || control == 16) && random() % 4 != 0) {
          control = 25;
        }
        device().Key({0, control});
      } else if (kind < 98) {
        // The clicks stay within rows 1 to 8, the rows that hold fields.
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
    // A READ may end anywhere in the script, so the form is built afresh and read again until the
    // input is used up.
    while (!device().ScriptDone()) {
      bool logical = false;
      std::uint8_t byte = 7;
      char ch = 'c';
      double real = 3.25;
      // The integers sit at the limits of their types and still fit their fields: 65535 fills a
      // width of 5, -32768 a width of 6 and -128 a width of 4.
      std::uint16_t word = 65535;
      std::int16_t integer = -32768;
      std::int8_t short_int = -128;
      std::int32_t long_int = 2147483647;
      CountedString<30> texts[kFieldCount];
      for (int n = 0; n < kFieldCount; ++n) {
        const FuzzField& f = fields[n];
        // The date, time, text, password and display-only fields keep this binding; the switch
        // replaces it for the others.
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
        // This start value does not fit the pictures: in "99/99" its third character is a space
        // where the slash belongs.
        texts[n] = "x1 9/3";
        // Three fields share a row, at columns 1, 27 and 53. The last one is 30 wide and starts at
        // column 60, so it would run past column 80 and tests the clipping at the edge.
        const int row = 1 + n / 3, column = n < 21 ? 1 + (n % 3) * 26 : 60;
        SayGet(column, row, "", var, f.type, f.width, f.decimals);
        if (f.picture != nullptr) PICTURE(f.picture);
      }
      Gets.SGNextField = 1 + static_cast<int>(random() % kFieldCount);
      ASSERT_NO_THROW(ReadGets());
      EXPECT_EQ(Gets.GetLevel, 1);
      EXPECT_EQ(Gets.GetCount[1], 0);
      // Ending a READ recolours the fields but leaves their characters on screen. The field with
      // index 9 starts at row 4, column 1, so its slash is at column 3; index 13 starts at row 5,
      // column 27, which puts its dash at 32.
      EXPECT_EQ(ScreenText(4, 3, 1), "/");   // the "99/99" field
      EXPECT_EQ(ScreenText(5, 32, 1), "-");  // the "(999)-X" field
    }
  }
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
}
}  // namespace
