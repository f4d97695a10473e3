/*
 * Checks the string helpers against tables of inputs and expected results. The cases sit at the
 * borders: counts below zero and above 255, empty texts, overlapping matches, and characters next
 * to the letter ranges. UpperCase depends on a language setting that outlives a call, so the
 * fixture resets it around each test.
 */
#include "toolkit/forms/text_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/pc_test_support.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/conversion.h"

namespace {

class TextUtilsTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetLanguage();
  }
  void TearDown() override {
    // One test sets language 5; without this reset it would stay on for the tests of other
    // fixtures.
    ResetLanguage();
    PcTest::TearDown();
  }
};

TEST_F(TextUtilsTest, ReplicateSpacesAndTrims) {
  EXPECT_EQ(Replicate('x', -1), "");
  EXPECT_EQ(Replicate('x', 0), "");
  EXPECT_EQ(Replicate('x', 3), "xxx");
  EXPECT_EQ(Replicate('x', 300), std::string(255, 'x'));
  EXPECT_EQ(Spaces(2), "  ");
  EXPECT_EQ(TrimLeft("  a b  "), "a b  ");
  EXPECT_EQ(TrimRight("  a b  "), "  a b");
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(TrimLeft("   "), "");
  EXPECT_EQ(TrimRight("   "), "");
}

TEST_F(TextUtilsTest, ToolkitUpcase) {
  struct Case {
    unsigned char in, out;
  };
  // The backquote and the brace stand just before 'a' and just after 'z', so a range one too wide
  // fails here.
  const Case cases[] = {
      {'a', 'A'},   {'z', 'Z'},   {'A', 'A'},   {'5', '5'},   {'{', '{'},   {'`', '`'},
      {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0xA4, 0xA5}, {0x82, 0x90}, {0x86, 0x8F},
      {0x87, 0x80}, {0x91, 0x92}, {0xE1, 0xE1}, {0x8E, 0x8E}, {0xA0, 0xA0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned char>(ToolkitUpcase(static_cast<char>(c.in))), c.out)
        << std::hex << int(c.in);
  }
}

TEST_F(TextUtilsTest, CaseMappingCoversTheAccentedLetters) {
  // The literals are split because a hex escape takes all the hex digits that follow: \x91 joined
  // to the 1 would be read as one oversized number.
  const std::string small =
      "abz\x84\x94\x81\xA4\x82\x86\x87\x91"
      "1-\xE1";
  const std::string capital =
      "ABZ\x8E\x99\x9A\xA5\x90\x8F\x80\x92"
      "1-\xE1";
  EXPECT_EQ(UpperCase(small), capital);
  EXPECT_EQ(LowerCase(capital), small);
}

TEST_F(TextUtilsTest, SharpSBecomesTwoLettersOnlyInLanguage5) {
  EXPECT_EQ(UpperCase("stra\xE1"
                      "e"),
            "STRA\xE1"
            "E");
  SetLanguage(5);
  EXPECT_EQ(UpperCase("stra\xE1"
                      "e \xE1"),
            "STRASSE SS");
  // Growing past the capacity keeps the first 255 characters.
  EXPECT_EQ(UpperCase(std::string(200, '\xE1')), std::string(255, 'S'));
}

TEST_F(TextUtilsTest, CountOccurrences) {
  struct Case {
    std::string_view sub, s;
    int expected;
  };
  // Matches do not overlap: "aa" is found twice in "aaaa" but once in "aaa".
  const Case cases[] = {
      {"", "abc", 0},    {";", "", 0},     {";", "a;b;c", 2},   {";", "Yes;No;", 2},
      {"aa", "aaaa", 2}, {"aa", "aaa", 1}, {"ab", "xabyab", 2}, {"abc", "ab", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CountOccurrences(c.sub, c.s), c.expected) << c.sub << " in " << c.s;
  }
}

TEST_F(TextUtilsTest, NthOccurrenceFromEitherEnd) {
  struct Case {
    int n;
    std::string_view sub, s;
    int expected;
  };
  // Here matches may overlap: "aa" starts at 1, 2 and 3 in "aaaa", so the second is 2 from either
  // end. INT_MIN is a case of its own because its negation does not fit in an int.
  const Case cases[] = {
      {1, ";", "a;b;c", 2},   {2, ";", "a;b;c", 4},   {3, ";", "a;b;c", 0},     {-1, ";", "a;b;c", 4},
      {-2, ";", "a;b;c", 2},  {-3, ";", "a;b;c", 0},  {0, ";", "a;b;c", 0},     {1, "", "abc", 0},
      {1, "a", "", 0},        {2, "aa", "aaaa", 2},   {3, "aa", "aaaa", 3},     {-2, "aa", "aaaa", 2},
      {-1, "ab", "abxab", 4}, {-2, "ab", "abxab", 1}, {INT_MIN, ";", "a;b", 0}, {300, ";", "a;b", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NthOccurrence(c.n, c.sub, c.s), c.expected) << c.n << " " << c.sub << " in " << c.s;
  }
}

}  // namespace
