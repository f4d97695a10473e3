#include "platform/quoted_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <iterator>
#include <set>
#include <string>

namespace {

// The quoting follows the locale in force, which each case sets and puts back.
class QuotedTextTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::setlocale(LC_CTYPE, nullptr); }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }
  std::string saved_;
};

struct Case {
  std::string bytes;
  std::string quoted;
};

TEST_F(QuotedTextTest, ControlsInvisiblesAndBadBytesNeverGetThroughRaw) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  const Case cases[] = {
      {"plain text and \"quotes\"", "plain text and \"quotes\""},
      {"a\\b", "a\\\\b"},        // the backslash, doubled
      {"\\e[31m", "\\\\e[31m"},  // ... so a literal "\e" is not an Esc
      {"\x1b[31m", "\\e[31m"},
      {"a\x1b]2;X\ab", "a\\e]2;X\\ab"},
      {"\t\n\r", "\\t\\n\\r"},
      {std::string("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1F\\x7F"},  // C0 and DEL
      {"\xc2\x80\xc2\x9b"
       "31m",
       "\\xC2\\x80\\xC2\\x9B31m"},                        // C1, the one-character CSI among them
      {"Größe ½ ░ €", "Größe ½ ░ €"},                     // printable past ASCII, as it is
      {"a\u00a0b", "a\\xC2\\xA0b"},                       // no-break space
      {"a\u3000b", "a\\xE3\\x80\\x80b"},                  // ideographic space
      {"a\u200bb", "a\\xE2\\x80\\x8Bb"},                  // zero width space
      {"txt\u202egpj.exe", "txt\\xE2\\x80\\xAEgpj.exe"},  // right-to-left override
      {"a\u2028b", "a\\xE2\\x80\\xA8b"},                  // line separator
      {"\u3164", "\\xE3\\x85\\xA4"},                      // Hangul filler: a letter, but default ignorable
      {"\u2764\ufe0f", "\u2764\\xEF\\xB8\\x8F"},          // a variation selector after its character
      {"\ue000", "\\xEE\\x80\\x80"},                      // private use
      {"\U000e0001", "\\xF3\\xA0\\x80\\x81"},             // a tag character
      {"\xf4\x8f\xbf\xbf", "\\xF4\\x8F\\xBF\\xBF"},       // U+10FFFF, a noncharacter
      {"\xff\xc3(", "\\xFF\\xC3("},                       // no UTF-8 at all
      {"cut \xe2\x82", "cut \\xE2\\x82"},                 // a character cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(pc::QuotedText(c.bytes), c.quoted);
  }
}

// Each escape begins with a backslash and a literal one is doubled, so what
// reads as an escape was one: the texts below differ and so do their forms.
TEST_F(QuotedTextTest, TextsThatLookAlikeQuoteApart) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  const std::string texts[] = {"\x1b", "\\e",      "\\\\e",    "\\x1B", "\\\x1b",
                               "a b",  "a\u00a0b", "a\u2002b", "ab",    "a\u200bb"};
  std::set<std::string> quoted;
  for (const std::string& text : texts) quoted.insert(pc::QuotedText(text));
  EXPECT_EQ(quoted.size(), std::size(texts));
}

TEST_F(QuotedTextTest, InTheCLocaleEveryByteBeyondAsciiIsShownAsItsNumber) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(pc::QuotedText("Gr\xc3\xb6\xc3\x9f"
                           "e\x1b[31m\\"),
            "Gr\\xC3\\xB6\\xC3\\x9Fe\\e[31m\\\\");
}

}  // namespace
