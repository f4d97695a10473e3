/*
 * Checks the conversions between field variables and their texts, mostly with tables of cases. The
 * number tests set the decimal character and compare parsed values or formatted texts; the field
 * tests bind a GetRecord to a member of Vars, then compare what is shown and edited or what
 * StoreText leaves in the variable. The date tests also set the DOS clock and count error tones.
 * Language and Colors are globals that the cases change freely, so the fixture restores them on
 * both sides of each test.
 */
#include "toolkit/forms/conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/dos.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/field_var.h"
#include "toolkit/forms/text_utils.h"

namespace {

class ConversionTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetColors();
    ResetLanguage();
    // Applying row 0 explicitly gives the tests a point as decimal character, Y and N, and
    // month-first dates, whatever ResetLanguage leaves behind.
    SetLanguage(0);
  }
  void TearDown() override {
    ResetLanguage();
    ResetColors();
    PcTest::TearDown();
  }
};

// ---- numbers -------------------------------------------------------------

struct NumberCase {
  // Written straight to Language.DecimalChar, so the rest of the language row stays as it was.
  char decimal;
  std::string_view text;
  double expected;
};

TEST_F(ConversionTest, TextToInteger) {
  // The parser keeps the leading run of digits and minus signs and then demands a whole integer,
  // so "12-3" fails as a unit and reads 0, while "12.5" stops at the point and reads 12. With a
  // decimal comma the point is a thousands mark and is dropped: "1.234" reads 1234, and "1,5"
  // stops at the comma.
  const NumberCase cases[] = {
      {'.', "", 0},
      {'.', " +1,234", 1234},
      {'.', "$99", 99},
      {'.', "70000", 32767},
      {'.', "-70000", -32768},
      {'.', "12 34", 12},
      {'.', "12-3", 0},
      {'.', "-", 0},
      {'.', "abc", 0},
      {'.', "  -42", -42},
      {'.', "12.5", 12},
      {'.', "+ 5", 5},
      {'.', "99999999999", 32767},
      {',', "1.234", 1234},
      {',', "1,5", 1},
  };
  for (const NumberCase& c : cases) {
    Language.DecimalChar = c.decimal;
    EXPECT_EQ(TextToInteger(c.text), c.expected) << c.decimal << " [" << c.text << "]";
  }
}

TEST_F(ConversionTest, TextToReal) {
  // Mixed leading signs collapse to a single minus, so "  +-+7" is -7. A later minus ends the
  // number here, so "-3-4" is -3, unlike the integer parser, which would give 0. Two points make
  // the text malformed, but with a decimal comma just the first comma turns into a point: "3,5,1"
  // stops at the second one and reads 3.5.
  const NumberCase cases[] = {
      {'.', "", 0},
      {'.', "3.", 3},
      {'.', ".5", 0.5},
      {'.', "-.5", -0.5},
      {'.', "$1,234.50", 1234.5},
      {'.', "1.2.3", 0},
      {'.', "  +-+7", -7},
      {'.', "--", 0},
      {'.', "12 34", 12},
      {'.', "-3-4", -3},
      {'.', "abc", 0},
      {',', "-,5", -0.5},
      {',', "1.234,5", 1234.5},
      {',', ",25", 0.25},
      {',', "3,5,1", 3.5},
      {',', "1.5", 15},
  };
  for (const NumberCase& c : cases) {
    Language.DecimalChar = c.decimal;
    EXPECT_DOUBLE_EQ(TextToReal(c.text), c.expected) << c.decimal << " [" << c.text << "]";
  }
  Language.DecimalChar = '.';
  // Zero and negative zero compare equal, so the table above could not tell them apart; the sign
  // bit has to be looked at directly.
  EXPECT_FALSE(std::signbit(TextToReal("-0")));
}

TEST_F(ConversionTest, TextToLongintTruncatesAndClamps) {
  EXPECT_EQ(TextToLongint("-3.9"), -3);
  EXPECT_EQ(TextToLongint("3.9"), 3);
  // The value is clamped while still a double, because converting an out-of-range double to a
  // 32-bit integer is undefined.
  EXPECT_EQ(TextToLongint("3000000000"), 2147483647);
  EXPECT_EQ(TextToLongint("-3000000000"), INT32_MIN);
}

TEST_F(ConversionTest, NumberTexts) {
  EXPECT_EQ(IntToText(-5, 3), " -5");
  // The width is a minimum: digits are never cut here, and it is ValueText and EditText that turn
  // an overlong number into asterisks.
  EXPECT_EQ(IntToText(12345, 3), "12345");
  EXPECT_EQ(IntToText(0, 0), "0");

  struct Case {
    char decimal;
    double v;
    int w, d;
    std::string_view expected;
  };
  // 2.5 becomes 3, not the 2 that half-to-even would give. -0.001 with two decimals rounds to zero
  // and loses its sign. 1e20 scaled by 100 is beyond 2^53, so it takes the snprintf path. 2^100
  // has 31 digits and stays whole although padding stops at 30.
  const Case cases[] = {
      {'.', 3.14159, 8, 2, "    3.14"},
      {'.', 2.5, 0, 0, "3"},
      {'.', -2.5, 0, 0, "-3"},
      {'.', 0.125, 0, 2, "0.13"},
      {'.', -0.001, 6, 2, "  0.00"},
      {'.', 1e20, 0, 2, "100000000000000000000.00"},
      // Padding stops at 30 characters; digits are never cut.
      {'.', std::ldexp(1.0, 100), 0, 0, "1267650600228229401496703205376"},
      {'.', 5, 40, 0, "                             5"},
      {',', 1234.5, 0, 1, "1234,5"},
      {',', 7, 4, 0, "   7"},
  };
  for (const Case& c : cases) {
    Language.DecimalChar = c.decimal;
    EXPECT_EQ(RealToText(c.v, static_cast<std::uint8_t>(c.w), static_cast<std::uint8_t>(c.d)), c.expected)
        << c.v << ":" << c.w << ":" << c.d;
  }
}

// The edges of the rounding: halves, values just below a half, binary values
// just off a decimal half, the end of exact integers, wide decimals and the
// values that are not numbers.
TEST_F(ConversionTest, RealTextsAtTheEdgesOfRounding) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double v;
    int d;
    std::string_view expected;
  };
  // Rounding acts on the scaled double: 1.005 times 100 lands just below 100.5 and gives 1.00,
  // while 2.675 times 100 comes out as exactly 267.5 and gives 2.68. 0.49999999999999994 catches
  // an implementation that adds 0.5 and truncates, since that sum rounds to 1. From 16 decimals,
  // or from 2^53 after scaling, the library prints the exact binary value, hence the trailing 555
  // of 0.1 at 20 decimals. Infinities and NaN take that path too.
  const Case cases[] = {
      {-0.0, 2, "0.00"},
      {0.5, 0, "1"},
      {1.5, 0, "2"},
      {0.49999999999999994, 0, "0"},
      {1.005, 2, "1.00"},
      {2.675, 2, "2.68"},
      {0.045, 2, "0.05"},
      {-0.045, 2, "-0.05"},
      {4503599627370495.5, 0, "4503599627370496"},
      {4503599627370496.0, 0, "4503599627370496"},
      {9007199254740991.0, 0, "9007199254740991"},
      {9007199254740993.0, 0, "9007199254740992"},
      {0.1, 15, "0.100000000000000"},
      {0.1, 16, "0.1000000000000000"},
      {0.1, 20, "0.10000000000000000555"},
      {123456.789, 12, "123456.789000000004"},
      {1e22, 0, "10000000000000000000000"},
      {1e23, 0, "99999999999999991611392"},
      {5e-324, 3, "0.000"},
      {2.5, 16, "2.5000000000000000"},
      {-inf, 2, "-inf"},
      {inf, 0, "inf"},
      {std::nan(""), 1, "nan"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RealToText(c.v, 0, static_cast<std::uint8_t>(c.d)), c.expected) << c.v << ":" << c.d;
  // The largest double has 309 digits before the point, more than kMaxText, so this is the case
  // where digits are cut.
  EXPECT_EQ(RealToText(std::numeric_limits<double>::max(), 0, 0).size(), kMaxText);
}

// Reading is correctly rounded to the nearest double, to the last bit.
TEST_F(ConversionTest, RealReadingIsCorrectlyRounded) {
  struct Case {
    std::string_view text;
    double expected;
    std::int32_t longint;
  };
  // Hexadecimal literals state the expected bits exactly. 9007199254740993 lies halfway between
  // two doubles and goes to the even one, 2^53; 0.30000000000000004 is the double just above the
  // one nearest 0.3. The last column is the same text clamped and truncated to 32 bits.
  const Case cases[] = {
      {"0.1", 0x1.999999999999ap-4, 0},
      {"0.30000000000000004", 0x1.3333333333334p-2, 0},
      {"9007199254740993", 0x1p+53, 2147483647},
      {"123456789012345678901234567890", 0x1.8ee90ff6c373ep+96, 2147483647},
      {"2.2250738585072014", 0x1.1ccf385ebc8ap+1, 2},
      {"-0.0", 0, 0},
      {"0.00000000000000000000000000001", 0x1.95a5efea6b347p-97, 0},
      {"-4.9406564584124654", -0x1.3c33b72569c63p+2, -4},
  };
  for (const Case& c : cases) {
    // Exact comparison on purpose: EXPECT_DOUBLE_EQ accepts values a few units in the last place
    // apart and would hide a misrounded result.
    EXPECT_EQ(TextToReal(c.text), c.expected) << c.text;
    EXPECT_EQ(TextToLongint(c.text), c.longint) << c.text;
  }
}

// ---- language table ------------------------------------------------------

TEST_F(ConversionTest, SetLanguageAppliesARow) {
  struct Case {
    int code, applied;
    char no, yes, decimal;
    std::string_view true_letters, false_letters;
  };
  // Codes 1, 9 and 255 fall back to row 0, and the applied code shows it. Row 2 has the same
  // letters as row 0 but must still report 2, because DateFormat follows the code and decides the
  // date order.
  const Case cases[] = {
      {0, 0, 'N', 'Y', '.', "TY", " FN"},
      {1, 0, 'N', 'Y', '.', "TY", " FN"},
      {2, 2, 'N', 'Y', '.', "TY", " FN"},
      {3, 3, 'N', 'S', ',', "SV", " IN"},
      {5, 5, 'N', 'J', ',', "JR", " FN"},
      {7, 7, 'N', 'O', ',', "OV", " IN"},
      {8, 8, '\x8D', '\x84', '.', "X\x84", " \x8D"},
      {9, 0, 'N', 'Y', '.', "TY", " FN"},
      {255, 0, 'N', 'Y', '.', "TY", " FN"},
  };
  for (const Case& c : cases) {
    SetLanguage(8);  // something else first, so every field must be set
    if (c.code == 8) SetLanguage(0);
    SetLanguage(static_cast<std::uint8_t>(c.code));
    EXPECT_EQ(Language.LanguageCode, c.applied) << c.code;
    EXPECT_EQ(Language.DateFormat, c.applied) << c.code;
    EXPECT_EQ(Language.NoChar, c.no) << c.code;
    EXPECT_EQ(Language.YesChar, c.yes) << c.code;
    EXPECT_EQ(Language.DecimalChar, c.decimal) << c.code;
    EXPECT_EQ(Language.TrueLetters, c.true_letters) << c.code;
    EXPECT_EQ(Language.FalseLetters, c.false_letters) << c.code;
  }
  SetLanguage(5);
  // The table above leaves LogicalLetters out, so one row is checked here.
  EXPECT_EQ(Language.LogicalLetters, "FJNRfjnr");
}

// ---- field values --------------------------------------------------------

// One variable of every kind; a field is bound to the one its type uses.
struct Vars {
  bool flag = false;
  std::uint8_t byte = 0;
  std::int8_t shortint = 0;
  std::int16_t integer = 0;
  std::uint16_t word = 0;
  std::int32_t longint = 0;
  double real = 0;
  char ch = ' ';
  // Its capacity of 20 exceeds the widths used with it, so in the field tables Width sets the
  // limit; a variable narrower than its field has its own test.
  CountedString<20> text;
};

// The returned FieldVar refers to the member itself, so stores through the field show up in v, and
// v must outlive the field. The default branch serves the string, date, time, password and
// say-only types.
FieldVar VarFor(std::uint8_t type, Vars& v) {
  switch (type) {
    case kLogicalField: return v.flag;
    case kByteField: return v.byte;
    case kShortIntField: return v.shortint;
    case kIntegerField: return v.integer;
    case kWordField: return v.word;
    case kLongIntField: return v.longint;
    case kRealField: return v.real;
    case kCharField: return v.ch;
    default: return v.text;
  }
}

// A field as SayGet and PICTURE leave it, at column 10.
void MakeField(GetRecord& f, Vars& v, std::uint8_t type, int width, int decimals,
               std::string_view picture = "", char function = '\xFF', int area = 0) {
  f.FieldType = type;
  f.Width = static_cast<std::uint8_t>(width);
  f.Decimals = static_cast<std::int8_t>(decimals);
  f.VarPtr = VarFor(type, v);
  f.FirstCol = 10;
  // The area may differ from Width, as a picture can make it: an area of 3 sets LastCol to 12, so
  // columns 10 to 12 are the input area. 0 means as wide as the field.
  f.LastCol = static_cast<std::int16_t>(10 + (area != 0 ? area : width) - 1);
  f.PicFunction = static_cast<std::uint8_t>(function);
  if (!picture.empty()) {
    f.Picture = HeapText(picture.size());
    f.Picture.assign(picture);
  }
}

TEST_F(ConversionTest, ValueAndEditTexts) {
  struct Case {
    std::uint8_t type;
    int width, decimals;
    std::string_view picture;
    char function;
    int area;
    double number;
    std::string_view text;
    std::string_view shown, edited;
  };
  const char no = '\xFF';
  // An overlong real shows plain asterisks, but its edit text gets the decimal character back at
  // position 8 - 2 = 6. An 'M' picture is a list of choices and is not laid over the value. A
  // password masks up to its last non-blank, so "a c " gives three asterisks. In an area of 3 the
  // number 42 is aligned to 3 columns and then padded to 6, giving " 42   "; a long integer
  // ignores the area.
  const Case cases[] = {
      {kLogicalField, 1, 0, "", no, 0, 0, "", "N", "N"},
      {kLogicalField, 1, 0, "", no, 0, 1, "", "Y", "Y"},
      {kByteField, 3, 0, "", no, 0, 7, "", "  7", "  7"},
      {kShortIntField, 3, 0, "", no, 0, -5, "", " -5", " -5"},
      {kIntegerField, 3, 0, "", no, 0, 12345, "", "***", "***"},
      {kIntegerField, 5, 0, "99999", 'Z', 0, 0, "", "     ", "     "},
      {kIntegerField, 5, 0, "99999", 'Z', 0, 42, "", "   42", "   42"},
      {kWordField, 5, 0, "", no, 0, 65535, "", "65535", "65535"},
      {kLongIntField, 11, 0, "", no, 0, INT32_MIN, "", "-2147483648", "-2147483648"},
      {kRealField, 8, 2, "", no, 0, 3.14159, "", "    3.14", "    3.14"},
      {kRealField, 8, 2, "", no, 0, 123456.7, "", "********", "*****.**"},
      {kRealField, 8, 2, "", 'Z', 0, 0, "", "        ", "        "},
      {kRealField, 0, 0, "", no, 0, 5, "", "", ""},
      {kCharField, 1, 0, "", no, 0, 0, "q", "q", "q"},
      {kStringField, 5, 0, "", no, 0, 0, "ab", "ab   ", "ab   "},
      {kStringField, 5, 0, "99/99", no, 0, 0, "", "  /  ", "  /  "},
      {kDateField, 8, 0, "99/99/99", no, 0, 0, "12 25 93", "12/25/93", "12/25/93"},
      {kStringField, 3, 0, "Yes;No;", 'M', 0, 0, "No", "No ", "No "},
      {kPasswordField, 6, 0, "", no, 0, 0, "abc", "***   ", "abc   "},
      {kPasswordField, 5, 0, "", no, 0, 0, "a c ", "***  ", "a c  "},
      // A template narrower than the field: the number stands in the area.
      {kIntegerField, 6, 0, "999", no, 3, 42, "", "    42", " 42   "},
      // A wider one must not push digits out of the edit text.
      {kIntegerField, 3, 0, "999999", no, 6, 42, "", " 42", " 42"},
      {kLongIntField, 4, 0, "99", no, 2, 7, "", "   7", "   7"},
  };
  for (const Case& c : cases) {
    Vars v;
    GetRecord f;
    MakeField(f, v, c.type, c.width, c.decimals, c.picture, c.function, c.area);
    f.VarPtr.SetNumber(c.number);
    // Must follow SetNumber: for a char field both calls write the same variable, and the number 0
    // would otherwise replace the letter. On the other types the call that does not suit the
    // variable leaves its value alone.
    f.VarPtr.SetText(c.text);
    EXPECT_EQ(ValueText(f), c.shown) << int(c.type) << " " << c.number << " [" << c.text << "]";
    EXPECT_EQ(EditText(f), c.edited) << int(c.type) << " " << c.number << " [" << c.text << "]";
  }
}

TEST_F(ConversionTest, RealFieldsUseTheLanguagesDecimalChar) {
  SetLanguage(3);
  Vars v;
  GetRecord f;
  MakeField(f, v, kRealField, 8, 2);
  v.real = 3.14159;
  EXPECT_EQ(ValueText(f), "    3,14");
  v.real = 123456.7;
  // The character put back among the asterisks is the language's too, and StoreText relies on it
  // to recognise the overflow mark.
  EXPECT_EQ(EditText(f), "*****,**");
}

TEST_F(ConversionTest, StoreTextByFieldType) {
  struct Case {
    std::uint8_t type;
    int width, decimals;
    std::string_view text;
    double number;          // for number, char and logical variables
    std::string_view kept;  // for string variables
  };
  // Bytes, short integers and integers clamp, but a word keeps the low 16 bits: 70000 - 65536 =
  // 4464. A non-zero Decimals on a string field asks for trimming, so "  ab  " is stored as "ab";
  // otherwise strings are padded or cut to Width.
  const Case cases[] = {
      {kByteField, 3, 0, "300", 255, ""},        {kByteField, 3, 0, "-5", 0, ""},
      {kByteField, 3, 0, " 42", 42, ""},         {kShortIntField, 4, 0, "-200", -128, ""},
      {kShortIntField, 4, 0, " 100", 100, ""},   {kWordField, 5, 0, "70000", 4464, ""},
      {kIntegerField, 6, 0, "70000", 32767, ""}, {kIntegerField, 6, 0, "  -12", -12, ""},
      {kLongIntField, 11, 0, "-3.9", -3, ""},    {kRealField, 8, 2, "    3.25", 3.25, ""},
      {kCharField, 1, 0, "xyz", 'x', ""},        {kCharField, 1, 0, "", ' ', ""},
      {kStringField, 5, 0, "ab", 0, "ab   "},    {kStringField, 3, 0, "abcdef", 0, "abc"},
      {kStringField, 6, 1, "  ab  ", 0, "ab"},   {kDateField, 8, 0, "12/25/93", 0, "12/25/93"},
      {kTimeField, 5, 0, "12:3", 0, "12:3 "},    {kPasswordField, 4, 0, "secret", 0, "secr"},
      {kSayOnlyField, 3, 0, "new", 0, "old"},
  };
  for (const Case& c : cases) {
    Vars v;
    // A starting text that no case stores, so the say-only row can show that nothing was written.
    v.text = "old";
    GetRecord f;
    MakeField(f, v, c.type, c.width, c.decimals);
    StoreText(f, c.text);
    if (f.VarPtr.IsString()) {
      EXPECT_EQ(v.text.view(), c.kept) << int(c.type) << " [" << c.text << "]";
    } else {
      EXPECT_DOUBLE_EQ(f.VarPtr.Number(), c.number) << int(c.type) << " [" << c.text << "]";
    }
  }
}

TEST_F(ConversionTest, ANumberTooWideForItsFieldSurvivesBeingPassed) {
  struct Case {
    std::uint8_t type;
    int width, decimals;
    char function;
    double value;
    std::string_view shown;
  };
  // -20000 needs six characters and has five. With 'Z' the asterisks would parse as 0 and be
  // blanked, which is why the overflow mark is checked before the zero test.
  const Case cases[] = {
      {kIntegerField, 5, 0, '\xFF', -20000, "*****"},
      {kIntegerField, 5, 0, 'Z', -20000, "*****"},  // not blanked as if it were zero
      {kRealField, 8, 2, '\xFF', 123456.7, "*****.**"},
      {kByteField, 2, 0, '\xFF', 200, "**"},
  };
  for (const Case& c : cases) {
    Vars v;
    GetRecord f;
    MakeField(f, v, c.type, c.width, c.decimals, "", c.function);
    f.VarPtr.SetNumber(c.value);
    EXPECT_EQ(EditText(f), c.shown) << int(c.type);
    // This is what passing through a field unchanged amounts to. Parsing the asterisks would store
    // 0, so StoreText has to return before it touches the variable.
    StoreText(f, EditText(f));
    EXPECT_DOUBLE_EQ(f.VarPtr.Number(), c.value) << int(c.type);
  }
}

TEST_F(ConversionTest, LogicalFieldStoresOnlyKnownLetters) {
  struct Case {
    int language;
    std::string_view text;
    bool before, after;
  };
  // A blank counts as a false letter and clears the value, whereas an unknown letter such as "q"
  // keeps whichever value was there; hence it appears with both starting values.
  const Case cases[] = {
      {0, " ", true, false},    {0, "y", false, true},    {0, "f", true, false}, {0, "q", true, true},
      {0, "q", false, false},   {3, "s", false, true},    {3, "i", true, false}, {5, "j", false, true},
      {8, "x", false, true},    {8, "\x8D", true, false},  // the letters shown for false and true store
      {8, "\x84", false, true},                            // back, though upper-casing would move them
  };
  for (const Case& c : cases) {
    SetLanguage(static_cast<std::uint8_t>(c.language));
    Vars v;
    v.flag = c.before;
    GetRecord f;
    MakeField(f, v, kLogicalField, 1, 0);
    StoreText(f, c.text);
    EXPECT_EQ(v.flag, c.after) << c.language << " [" << c.text << "]";
  }
  // A logical kept in a byte: any non-zero value shows as true.
  SetLanguage(0);
  std::uint8_t byte = 2;
  GetRecord f;
  f.FieldType = kLogicalField;
  f.Width = 1;
  f.VarPtr = byte;
  EXPECT_EQ(ValueText(f), "Y");
  StoreText(f, "n");
  EXPECT_EQ(byte, 0);
}

TEST_F(ConversionTest, AFieldWiderThanItsVariableStoresWhatFits) {
  struct {
    CountedString<3> var;
    // Placed directly behind the variable, so that a write running past its three characters would
    // change these bytes.
    char after[4] = {'g', 'u', 'a', 'r'};
  } memory;
  memory.var = "xy";
  GetRecord f;
  f.FieldType = kStringField;
  f.Width = 10;
  f.VarPtr = memory.var;
  StoreText(f, "abcdefghij");
  EXPECT_EQ(memory.var.view(), "abc");
  EXPECT_EQ(std::string_view(memory.after, 4), "guar");
}

TEST_F(ConversionTest, FieldVarKeepsValuesInsideTheVariable) {
  Vars v;
  struct Case {
    FieldVar var;
    double value, expected;
  };
  // SetNumber clamps, so 70000 in a word becomes 65535; the wrap to 4464 seen with StoreText
  // happens before the value gets here. Fractions are cut towards zero, NaN becomes 0, and a flag
  // turns non-zero into 1. A string variable ignores the number and reads back as 0.
  const Case cases[] = {
      {v.shortint, 300, 127},
      {v.shortint, -300, -128},
      {v.word, -5, 0},
      {v.word, 70000, 65535},
      {v.integer, 1e10, 32767},
      {v.integer, -7.9, -7},
      {v.longint, -1e12, INT32_MIN},
      {v.byte, std::numeric_limits<double>::quiet_NaN(), 0},
      {v.flag, 2, 1},
      {v.ch, 65, 65},
      {v.real, -2.5, -2.5},
      {v.text, 5, 0},
  };
  for (const Case& c : cases) {
    c.var.SetNumber(c.value);
    EXPECT_DOUBLE_EQ(c.var.Number(), c.expected) << c.value;
  }
  EXPECT_EQ(FieldVar(v.text).Capacity(), 20u);
  // Depends on the loop above having left 65 in v.ch.
  EXPECT_EQ(FieldVar(v.ch).Text(), "A");
  // A FieldVar bound to nothing must still answer.
  EXPECT_EQ(FieldVar().StringLength(), 0u);
}

// ---- dates and times -----------------------------------------------------

TEST_F(ConversionTest, ZeroPadAndDateOrders) {
  EXPECT_EQ(ZeroPad(" 5"), "05");
  EXPECT_EQ(ZeroPad("  "), "00");
  EXPECT_EQ(ZeroPad("5 "), "05");
  EXPECT_EQ(ZeroPad(""), "");
  // The zeros replace the blanks trimmed from both ends, so the length of 5 is kept: two zeros and
  // then "1 2", with the inner blank untouched.
  EXPECT_EQ(ZeroPad(" 1 2 "), "001 2");
  EXPECT_EQ(ZeroPad("12345678901"), "1234567890");

  struct Case {
    int format;
    std::string_view us, local;
  };
  // Formats other than 0 swap day and month and differ just in the separator. The way back goes by
  // position and accepts whatever separator it finds.
  const Case cases[] = {
      {0, "12/25/93", "12/25/93"}, {2, "12/25/93", "25/12/93"}, {7, "12/25/93", "25/12/93"},
      {3, "12/25/93", "25-12-93"}, {4, "12/25/93", "25.12.93"}, {8, "12/25/93", "25.12.93"},
  };
  for (const Case& c : cases) {
    Language.DateFormat = static_cast<std::uint8_t>(c.format);
    EXPECT_EQ(DateFromUSOrder(c.us), c.local) << c.format;
    EXPECT_EQ(DateToUSOrder(c.local), c.us) << c.format;
    EXPECT_DOUBLE_EQ(DateToNumber(c.local), 931225) << c.format;
  }
  Language.DateFormat = 0;
  // Three blank parts join into six blanks, which read as 0.
  EXPECT_DOUBLE_EQ(DateToNumber("  /  /  "), 0);
}

TEST_F(ConversionTest, DateValid) {
  struct Case {
    int format, decimals, year;
    std::string_view input;
    bool valid;
    std::string_view rewritten;
  };
  const Case cases[] = {
      {0, 0, 1993, "  /  /  ", true, "  /  /  "},  {0, 0, 1993, "1 /05/93", true, "01/05/93"},
      {0, 0, 1993, "02/29/93", false, "02/29/93"}, {0, 0, 1993, "02/29/96", true, "02/29/96"},
      {0, 0, 1993, "02/29/00", true, "02/29/00"},  {0, 0, 1993, "02/30/96", false, "02/30/96"},
      {0, 0, 1993, "12/25/  ", true, "12/25/93"},  {0, 0, 1993, "02/29/  ", false, "02/29/93"},
      {0, 0, 1996, "02/29/  ", true, "02/29/96"},  {0, 0, 2004, "01/02/  ", true, "01/02/04"},
      {0, 0, 1993, "13/01/93", false, "13/01/93"}, {0, 0, 1993, "04/31/93", false, "04/31/93"},
      {0, 0, 1993, "04/30/93", true, "04/30/93"},  {0, 0, 1993, "00/00/93", false, "00/00/93"},
      {0, 64, 1993, "00/00/93", true, "00/00/93"}, {0, 0, 1993, "\?\?/15/93", true, "\?\?/15/93"},
      {0, 0, 1993, "02/3?/93", false, "02/3?/93"}, {0, 0, 1993, "01/3?/93", true, "01/3?/93"},
      {0, 0, 1993, "05/12/9?", true, "05/12/9?"},  {0, 0, 1993, "05/12/?9", true, "05/12/??"},
      {0, 0, 1993, "0?/12/  ", false, "0?/12/  "}, {4, 0, 1993, "31.04.93", false, "31.04.93"},
      {4, 0, 1993, "29.02.96", true, "29.02.96"},  {4, 0, 1993, " 1. 2.93", true, "01.02.93"},
      {4, 0, 1993, "  .  .  ", true, "  .  .  "},  {3, 0, 1993, "25-12-  ", true, "25-12-93"},
      {2, 0, 1993, "25/12/93", true, "25/12/93"},
  };
  // The default count of 0 is silent, so without this an invalid date would leave no tone to
  // count.
  Colors.BeepCount = 1;
  for (const Case& c : cases) {
    Language.DateFormat = static_cast<std::uint8_t>(c.format);
    // A blank year takes the clock's last two digits, so the same "02/29/  " is invalid in 1993
    // and valid in 1996.
    pc::dos::SetDate({c.year, 6, 15, 0});
    String255 text = c.input;
    // The device keeps the tones of earlier cases, so each case is judged by how many it adds.
    const std::size_t tones = device().tones().size();
    EXPECT_EQ(DateValid(text, static_cast<std::int8_t>(c.decimals)), c.valid) << c.input;
    EXPECT_EQ(text.view(), c.rewritten) << c.input;
    EXPECT_EQ(device().tones().size() - tones, c.valid ? 0u : 1u) << c.input;
  }
}

TEST_F(ConversionTest, TimeValid) {
  struct Case {
    std::string_view input;
    bool hours_first, valid;
    std::string_view rewritten;
  };
  // Blanks turn into zeros before the check, so "6 :00" becomes 60:00 and is refused as minutes;
  // the text is rewritten even then. hours_first lifts the limit of 59 on the first pair of a
  // five-character time, and with eight characters the first pair is taken as hours whatever the
  // flag says.
  const Case cases[] = {
      {"6 :00", false, false, "60:00"},       {" 7:30", true, true, "07:30"},
      {"23:45", true, true, "23:45"},         {"99:59", true, true, "99:59"},
      {"75:00", false, false, "75:00"},       {"12:60", true, false, "12:60"},
      {"  :  ", false, true, "00:00"},        {"10:59:59", false, true, "10:59:59"},
      {"99:00:00", false, true, "99:00:00"},  {"10:60:00", false, false, "10:60:00"},
      {"10:00:6 ", false, false, "10:00:60"},
  };
  for (const Case& c : cases) {
    String255 text = c.input;
    EXPECT_EQ(TimeValid(text, c.hours_first), c.valid) << c.input;
    EXPECT_EQ(text.view(), c.rewritten) << c.input;
  }
}

}  // namespace
