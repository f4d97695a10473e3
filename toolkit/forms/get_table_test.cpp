/*
 * Checks what declaring a field does to the field table, the heap and the screen. A typical test
 * hands a local variable to SayGet, then reads the new record back through LastGetField or
 * GetField, or compares the drawn text and attribute bytes. Level, counts, colours, language and
 * errors are global state, so the loops over cases call ClearGets or reset the error code between
 * rounds. The field count and the hot key codes are tried on both sides of their limits.
 */
#include "toolkit/forms/get_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/heap.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/form_test_support.h"

namespace {

class GetTableTest : public FormTest {};

// Variables of every layout a field can be declared on.
struct Vars {
  bool logical = false;
  std::uint8_t byte = 0;
  char ch = 'a';
  CountedString<8> date = "01/02/93";
  CountedString<8> time = "12:30:00";
  double real = 0;
  CountedString<20> text = "hello";
  std::uint16_t word = 0;
  std::int16_t integer = 0;
  std::int8_t short_int = 0;
  std::int32_t long_int = 0;

  FieldVar For(std::uint8_t type) {
    switch (type) {
      case kLogicalField: return logical;
      case kByteField: return byte;
      case kCharField: return ch;
      case kDateField: return date;
      case kTimeField: return time;
      case kRealField: return real;
      case kWordField: return word;
      case kIntegerField: return integer;
      case kShortIntField: return short_int;
      case kLongIntField: return long_int;
      // String, say-only and password fields land here. The text holds five characters, which is
      // where their width of 5 comes from when the width argument is 0.
      default: return text;
    }
  }
};

TEST_F(GetTableTest, WidthAndDefaultRangeFollowTheType) {
  struct Case {
    std::uint8_t type, width_argument;
    int width;
    bool range_on;
    const char* low;
    const char* high;
  };
  // A default bound is the type's own limit or, if that does not fit, the longest run of nines
  // that does, with the sign taking one place: an integer of width 5 gets -9999 but still 32767.
  // Widths too short for this switch the range off, as 4 does for an integer.
  const Case cases[] = {
      {kLogicalField, 9, 1, false, "", ""},
      {kByteField, 0, 3, true, "0", "255"},
      {kByteField, 1, 1, false, "", ""},
      {kByteField, 2, 2, true, "0", "99"},
      {kCharField, 5, 1, false, "", ""},
      {kDateField, 3, 8, false, "", ""},
      {kTimeField, 5, 5, false, "", ""},
      {kTimeField, 6, 8, false, "", ""},
      {kRealField, 0, 0, false, "", ""},
      {kStringField, 0, 5, false, "", ""},  // the string's current length
      {kStringField, 12, 12, false, "", ""},
      {kWordField, 0, 5, true, "0", "65535"},
      {kWordField, 1, 1, false, "", ""},
      {kWordField, 3, 3, true, "0", "999"},
      {kIntegerField, 0, 6, true, "-32768", "32767"},
      {kIntegerField, 4, 4, false, "", ""},
      {kIntegerField, 5, 5, true, "-9999", "32767"},
      {kShortIntField, 0, 3, true, "-99", "127"},
      {kShortIntField, 2, 2, false, "", ""},
      {kShortIntField, 4, 4, true, "-128", "127"},
      {kLongIntField, 0, 11, true, "-2147483648", "2147483647"},
      {kLongIntField, 9, 9, false, "", ""},
      {kLongIntField, 10, 10, true, "-999999999", "2147483647"},
      {kSayOnlyField, 0, 5, false, "", ""},
      {kPasswordField, 4, 4, false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " width " << int(c.width_argument));
    Vars vars;
    SayGet(3, 4, "Lbl ", vars.For(c.type), c.type, c.width_argument, 0);
    const GetRecord* field = LastGetField();
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Width, c.width);
    // The label takes columns 3 to 6, so the area starts at 3 + 4 = 7; a width of 5 then ends at
    // column 11, which is still inside the area.
    EXPECT_EQ(field->FirstCol, 7);
    EXPECT_EQ(field->LastCol, 7 + c.width - 1);
    EXPECT_EQ(field->RangeOn, c.range_on);
    EXPECT_EQ(field->RangeLow.str(), c.low);
    EXPECT_EQ(field->RangeHigh.str(), c.high);
    // Vars dies at the end of this round, so the field declared on it has to go first.
    ClearGets();
  }
}

TEST_F(GetTableTest, DateTimeAndRealFieldsGetTheirOwnTemplates) {
  struct Case {
    std::uint8_t type, width;
    std::int8_t decimals;
    std::uint8_t date_format;
    const char* picture;
  };
  // Width 8 with 2 decimals leaves 8 - 2 - 1 = 5 places before the decimal character; with 0
  // decimals there is no decimal character at all.
  const Case cases[] = {
      {kDateField, 8, 0, 0, "99/99/99"}, {kDateField, 8, 0, 7, "99/99/99"}, {kDateField, 8, 0, 3, "99-99-99"},
      {kDateField, 8, 0, 5, "99.99.99"}, {kTimeField, 5, 3, 0, "99:99"},    {kTimeField, 6, 0, 0, "99:99:99"},
      {kRealField, 8, 2, 0, "#####.##"}, {kRealField, 4, 0, 0, "####"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    Language.DateFormat = c.date_format;
    Vars vars;
    SayGet(1, 1, "", vars.For(c.type), c.type, c.width, c.decimals);
    const GetRecord* field = LastGetField();
    EXPECT_EQ(std::string(field->Picture.view()), c.picture);
    // PictureSize counts one byte more than the text: 6 for "99:99".
    EXPECT_EQ(field->PictureSize, std::string(c.picture).size() + 1);
    // The 3 passed as decimals must not survive, because PICTURE("H") uses Decimals of a time
    // field as its flag.
    if (c.type == kTimeField) {
      EXPECT_EQ(field->Decimals, 0);
    }
    ClearGets();
  }
  // The template takes its separator from Language when the field is declared, so the setting must
  // change before SayGet.
  Language.DecimalChar = ',';
  Vars vars;
  SayGet(1, 1, "", vars.real, kRealField, 8, 2);
  EXPECT_EQ(std::string(LastGetField()->Picture.view()), "#####,##");
}

TEST_F(GetTableTest, SayGetDrawsLabelAndValueAsSayAndPutsTheCursorAfterIt) {
  SetColors(14, 1, 15, 0);  // SAY yellow on blue, GET white on black
  CountedString<6> name = "Tove";
  SayGet(5, 3, "Name: ", name, kStringField, 6, 0);
  EXPECT_EQ(ScreenText(3, 5, 12), "Name: Tove  ");
  // The attribute byte has the background in its high half and the foreground in its low half: 1
  // and 14 give 0x1E.
  EXPECT_EQ(device().Attr(3, 5), 0x1E);
  EXPECT_EQ(device().Attr(3, 11), 0x1E);
  // The console counts columns from 0, the toolkit from 1. Label in 5 to 10, value in 11 to 16, a
  // blank in 17, cursor at 18.
  EXPECT_EQ(pc::CursorColumn() + 1, 18);  // one blank after the field
  EXPECT_EQ(pc::CursorRow() + 1, 3);

  CountedString<3> empty_label = "abc";
  SayGet(20, 5, "", empty_label, kStringField, 0, 0);
  EXPECT_EQ(LastGetField()->FirstCol, 20);
  EXPECT_EQ(ScreenText(5, 20, 3), "abc");
}

TEST_F(GetTableTest, ShowGetDrawsAnInputAreaInGetOrActiveColor) {
  SetColors(14, 1, 15, 0);
  std::int16_t lines = 42;
  SayGet(1, 2, "Lines ", lines, kIntegerField, 5, 0);
  // Redraws the value in GET colour, white on black, which is 0x0F; SayGet had drawn it in SAY
  // colour.
  ShowGet(1, true, false);
  EXPECT_EQ(ScreenText(2, 7, 5), "   42");
  EXPECT_EQ(device().Attr(2, 7), 0x0F);
  EXPECT_EQ(device().Attr(2, 1), 0x1E);  // the label keeps its SAY colour
  SetActiveColor(0, 7);
  ShowGet(1, true, true);
  EXPECT_EQ(device().Attr(2, 7), 0x70);
  // An active attribute of 0 means that no separate colour is set, so the active field falls back
  // to the GET colour.
  Colors.ActiveAttr = 0;
  ShowGet(1, true, true);
  EXPECT_EQ(device().Attr(2, 7), 0x0F);
}

TEST_F(GetTableTest, SetGetRangeKeepsBoundsInsideTheVariable) {
  struct Case {
    std::uint8_t type;
    const char* low;
    const char* high;
    const char* stored_low;
    const char* stored_high;
    bool range_on;
  };
  // Integer bounds are pulled to the limits of the type, while real bounds stay as given. Long
  // integer limits set this way carry commas, unlike the default range. String bounds are cut to
  // 14 characters, one empty bound still leaves the range on, and a logical field ignores the
  // call.
  const Case cases[] = {
      {kByteField, "-5", "300", "0", "255", true},
      {kWordField, "-1", "70000", "0", "65535", true},
      {kIntegerField, "1", "16000", "1", "16000", true},
      {kIntegerField, "-40000", "40000", "-32768", "32767", true},
      {kShortIntField, "-200", "200", "-128", "127", true},
      {kLongIntField, "-3000000000", "3000000000", "-2,147,483,648", "2,147,483,647", true},
      {kRealField, "-5", "300", "-5", "300", true},
      {kCharField, "YN", "", "YN", "", true},
      {kStringField, "1234567890123456", "x", "12345678901234", "x", true},
      {kLogicalField, "0", "1", "", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << int(c.type) << " " << c.low);
    Vars vars;
    // Width 1 gives byte and word fields no default range, so for them RangeOn can only come from
    // SetGetRange.
    SayGet(1, 1, "", vars.For(c.type), c.type, 1, 0);
    SetGetRange(c.low, c.high);
    const GetRecord* field = LastGetField();
    EXPECT_EQ(field->RangeOn, c.range_on);
    EXPECT_EQ(field->RangeLow.str(), c.stored_low);
    EXPECT_EQ(field->RangeHigh.str(), c.stored_high);
    ClearGets();
  }
}

TEST_F(GetTableTest, SettersActOnTheLastFieldAndOnNothingWithoutOne) {
  // No field is declared yet; the setters must return without touching a record.
  SetGetRange("1", "2");
  SetGetRequired();
  SetGetClearOnKey();
  SetGetWhen([] {});
  EXPECT_EQ(Gets.GetCount[1], 0);

  Vars vars;
  SayGet(1, 1, "", vars.text, kStringField, 5, 0);
  SayGet(1, 2, "", vars.byte, kByteField, 3, 0);
  // Field 2 is now the last one, so the setters must leave field 1 alone.
  SetGetRequired();
  SetGetClearOnKey();
  SetGetWhen([] {});
  EXPECT_FALSE(GetField(1)->Required);
  EXPECT_TRUE(GetField(2)->Required);
  EXPECT_TRUE(GetField(2)->ClearOnKey);
  EXPECT_TRUE(static_cast<bool>(GetField(2)->WhenProc));
  EXPECT_FALSE(static_cast<bool>(GetField(1)->WhenProc));
}

TEST_F(GetTableTest, HotKeysOnlyForScanCodes59To113) {
  int calls = 0;
  const GetProc count = [&] { ++calls; };
  // 58 and 114 lie just outside the kept codes; 0 and 255 are the ends of the byte.
  for (int scan : {58, 114, 0, 255}) SetHotKey(static_cast<std::uint8_t>(scan), count);
  for (int scan = 0; scan < 256; ++scan) EXPECT_EQ(HotKeyProc(scan), nullptr) << scan;
  SetHotKey(59, count);
  SetHotKey(113, count);
  ASSERT_NE(HotKeyProc(59), nullptr);
  ASSERT_NE(HotKeyProc(113), nullptr);
  // A null procedure is how a key is taken back; the lookup then answers as if it had never been
  // set.
  SetHotKey(59, nullptr);
  EXPECT_EQ(HotKeyProc(59), nullptr);
}

TEST_F(GetTableTest, The128thFieldIsAcceptedAndThe129thWritesTooManyGets) {
  std::uint8_t vars[129] = {};
  for (int n = 0; n < 128; ++n) SayGet(1, 1, "", vars[n], kByteField, 3, 0);
  EXPECT_EQ(Gets.GetCount[1], 128);
  // Numbers start at 1, so the last of 128 fields is numbered 128 and sits in entry 127.
  EXPECT_EQ(LastGetField()->GetNumber, 128);
  // The refused field draws neither label nor value: the message stands at its column and row in
  // SAY colour.
  SayGet(10, 7, "X", vars[128], kByteField, 3, 0);
  EXPECT_EQ(Gets.GetCount[1], 128);
  EXPECT_EQ(ScreenText(7, 10, 13), "Too many GETs");
  EXPECT_EQ(device().Attr(7, 10), Colors.SayAttr);

  ClearGets();
  EXPECT_EQ(Gets.GetCount[1], 0);
  // Numbering starts again at 1 once the level is cleared.
  SayGet(1, 1, "", vars[0], kByteField, 3, 0);
  EXPECT_EQ(LastGetField()->GetNumber, 1);
}

TEST_F(GetTableTest, TooDeepALevelWritesTheNestingMessage) {
  // Level 7 is one past the last index of GetCount and Tables, so SayGet has to test the level
  // before it uses either.
  Gets.GetLevel = kMaxGetLevels + 1;
  std::uint8_t var = 0;
  SayGet(2, 9, "", var, kByteField, 3, 0);
  EXPECT_EQ(ScreenText(9, 2, 29), "SayGet nesting limit exceeded");
  // Back to the open level, so that later code indexing by GetLevel stays inside the arrays.
  Gets.GetLevel = 1;
  EXPECT_EQ(Gets.GetCount[1], 0);
}

TEST_F(GetTableTest, UndefinedAndMemoTypesAreInvalidParameters) {
  RecordErrors();
  struct Case {
    std::uint8_t type;
    const char* message;
  };
  const Case cases[] = {
      {kUndefinedField, "\"_UNDEFINED\" field type specified [SayGet]"},
      {kMemoField, "Memo unit not linked into program. [SayGet]"},
      {15, "\"_UNDEFINED\" field type specified [SayGet]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // Cleared in each round, so that a 220 left by the case before cannot pass for this one.
    Errors.ErrorCode = 0;
    CountedString<5> var;
    SayGet(1, 1, "", var, c.type, 5, 0);
    EXPECT_EQ(Errors.ErrorCode, 220);
    EXPECT_EQ(Errors.ErrorMessage.str(), c.message);
    EXPECT_EQ(Gets.GetCount[1], 0);
  }
}

TEST_F(GetTableTest, OutOfMemoryIsError217AndDeclaresNothing) {
  RecordErrors();
  pc::heap::SetSize(pc::heap::Used() + kGetRecordBytes + 2);  // the record, not the label
  const std::size_t used = pc::heap::Used();
  CountedString<5> var;
  SayGet(4, 6, "Label", var, kStringField, 5, 0);
  EXPECT_EQ(Errors.ErrorCode, 217);
  EXPECT_EQ(Errors.ErrorMessage.str(), "[SayGet]");
  EXPECT_EQ(Gets.GetCount[1], 0);
  // The record had already been allocated when the label failed, so it must have been given back.
  EXPECT_EQ(pc::heap::Used(), used);
  // The cursor is left at the label position of the refused field.
  EXPECT_EQ(pc::CursorColumn() + 1, 4);
  EXPECT_EQ(pc::CursorRow() + 1, 6);
}

TEST_F(GetTableTest, ClearGetsGivesEveryByteBack) {
  const std::size_t used = pc::heap::Used();
  Vars vars;
  SayGet(1, 1, "Date ", vars.date, kDateField, 8, 0);
  SayGet(1, 2, "Amount ", vars.real, kRealField, 8, 2);
  // Shows that the declarations did take heap; without this the comparison after ClearGets could
  // hold for no reason.
  EXPECT_GT(pc::heap::Used(), used);
  ClearGets();
  EXPECT_EQ(pc::heap::Used(), used);
  EXPECT_EQ(ScreenText(1, 1, 5), "Date ");  // the screen is left as it is
}

}  // namespace
