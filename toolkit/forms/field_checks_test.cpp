/*
 * Pins down what happens when the user tries to leave a field: refusals for range, blank and
 * invalid text, the range message, and the stored value after an accepted leave. Each test
 * registers fields with SayGet, queues keys or clicks, and then lets ReadGets consume them.
 * Results are read from the bound variable, Reads.ReadResult and the screen. A script that runs
 * out while a key is awaited throws, which lets a test look at the screen in the middle of a READ.
 */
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
#include "toolkit/forms/read_loop.h"
#include "toolkit/forms/read_test_support.h"

namespace {

// --- leaving a field

// A field of 1 to 16000 left with 0, below a first row of the program's
// own: the row as it stood, for the test to compare.
class RangeTest : public ReadLoopTest {
 protected:
  // Only queues the keys; the caller runs ReadGets. The variable is passed in because the READ
  // stores into it after this method has returned.
  std::string LeaveOutOfRange(std::int16_t& lines) {
    SayAt(1, 1, "the program's own first row");
    std::string row1 = device().RowCp437(1);
    SayGet(10, 5, "", lines, kIntegerField, 5, 0);
    SetGetRange("1", "16000");
    Type("0");
    device().Key(keys::kEnter);
    return row1;
  }
};

TEST_F(RangeTest, RangeFailureShowsTheRangeOnRow1AndKeepsTheUser) {
  std::int16_t lines = 100;
  LeaveOutOfRange(lines);
  EXPECT_THROW(ReadGets(), pc::ScriptExhausted);  // waiting for the key
  EXPECT_EQ(ScreenText(1, 1, 18), std::string(18, ' '));
  EXPECT_EQ(ScreenText(1, 19, 37), "Range = 1 to 16000   Press any key...");
  EXPECT_EQ(device().Attr(1, 19), Colors.SayAttr);
  // The message is 37 characters long and starts in column 19, so the cursor stands in column 56.
  EXPECT_EQ(CursorColumn(), 19 + 37);
  EXPECT_EQ(CursorRow(), 1);
}

TEST_F(RangeTest, AfterTheRangeMessageTheRowIsBackAndEditingGoesOn) {
  std::int16_t lines = 100;
  const std::string row1 = LeaveOutOfRange(lines);
  // F1 answers the message. Without the pause the 7 would already be waiting and would be dropped
  // with it.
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
  // A character range has no " to" part. The thirtieth column is blank, which shows that the old
  // row was cleared.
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
    // Landing in the first field shows that the refusal also dropped the jump set by the click.
    Type("z");  // still in the first field
    // Esc stores the text without running the checks, so the z reaches the variable.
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
  // PgDn sets ReadResult to -1 and is refused because the field is blank. After the q, Down passes
  // the checks, and the exit still pending from PgDn ends the READ.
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
  // Blanks in a time count as 0, so 12306 becomes 12:30:60 and is refused. With picture H the
  // first pair may be 99; without it 75 is refused.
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
    // Enter ends the READ with 0 if the field is accepted. If it is refused, Ctrl-Q gets the user
    // out with 1.
    Keys({keys::kEnter, keys::Ctrl('Q')});
    ReadGets();
    EXPECT_EQ(Reads.ReadResult, c.accepted ? 0 : 1);
    if (c.accepted) {
      EXPECT_EQ(value.str(), c.stored);
    }
    // A second READ uses up the leftover key, so the next case starts with an empty script.
    if (!device().ScriptDone()) {  // the Ctrl-Q was not needed
      CountedString<1> spare;
      SayGet(1, 2, "", spare, kStringField, 1, 0);
      ReadGets();
    }
  }
}

}  // namespace
