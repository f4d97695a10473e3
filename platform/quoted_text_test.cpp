#include "platform/quoted_text.h"

#include <gtest/gtest.h>

#include <clocale>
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

TEST_F(QuotedTextTest, ControlsAndBadBytesNeverGetThroughRaw) {
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
  const Case cases[] = {
      {"plain text, \\ and \"quotes\"", "plain text, \\ and \"quotes\""},
      {"a\x1b]2;X\ab", "a\\e]2;X\\ab"},
      {"\t\n\r", "\\t\\n\\r"},
      {std::string("\0\x01\x7f", 3), "\\x00\\x01\\x7F"},
      {"Größe ½ ░ €", "Größe ½ ░ €"},  // printable past ASCII, as it is
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},                   // the one-character CSI, a control
      {"\xff\xc3(", "\\xFF\\xC3("},        // no UTF-8 at all
      {"cut \xe2\x82", "cut \\xE2\\x82"},  // a character cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quoted);
    EXPECT_EQ(pc::QuotedText(c.bytes), c.quoted);
  }
}

TEST_F(QuotedTextTest, InTheCLocaleEveryByteBeyondAsciiIsShownAsItsNumber) {
  std::setlocale(LC_CTYPE, "C");
  EXPECT_EQ(pc::QuotedText("Gr\xc3\xb6\xc3\x9f"
                           "e\x1b[31m"),
            "Gr\\xC3\\xB6\\xC3\\x9Fe\\e[31m");
}

}  // namespace
