#include "platform/locale_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

using Choice = pc::CharacterLocale::Choice;

// The locale variables as a test sets them, put back afterwards.
class LocaleTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kVariables) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kVariables[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    pc::ResetCharacterLocale();
  }
  static constexpr const char* kVariables[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// A missing locale whose name says UTF-8 (in any spelling) gives way to
// C.UTF-8; any other missing one to the C locale, which then limits text to
// ASCII and says so. The variables count in the C library's order.
TEST_F(LocaleTextTest, AMissingUtf8LocaleGivesWayToCUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Choice choice;
    bool utf8;
  };
  const Case cases[] = {
      {nullptr, nullptr, "xx_XX.UTF-8", Choice::kCUtf8, true},
      {nullptr, nullptr, "xx_XX.utf8", Choice::kCUtf8, true},
      {"xx_XX.Utf-8@euro", nullptr, "C", Choice::kCUtf8, true},
      {"", "xx_XX.UTF-8", "C", Choice::kCUtf8, true},
      {nullptr, nullptr, "C.UTF-8", Choice::kNamed, true},
      {nullptr, nullptr, "C", Choice::kNamed, false},
      {nullptr, nullptr, nullptr, Choice::kNamed, false},
      {nullptr, nullptr, "xx_XX.ISO-8859-1", Choice::kAsciiOnly, false},
      {nullptr, nullptr, "xx_XX", Choice::kAsciiOnly, false},
      {nullptr, "C", "xx_XX.UTF-8", Choice::kNamed, false},
  };
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " " + (c.lc_ctype ? c.lc_ctype : "-") + " " +
                 (c.lang ? c.lang : "-"));
    const char* values[] = {c.lc_all, c.lc_ctype, c.lang};
    for (std::size_t i = 0; i < 3; ++i) {
      if (values[i]) {
        setenv(kVariables[i], values[i], 1);
      } else {
        unsetenv(kVariables[i]);
      }
    }
    pc::CharacterLocale locale = pc::UseCharacterLocale();
    EXPECT_EQ(locale.choice, c.choice);
    EXPECT_EQ(locale.utf8, c.utf8);
    EXPECT_EQ(pc::CharacterLocaleInUse().choice, c.choice);
    // What the C library reads now agrees: é is a character in UTF-8 alone.
    pc::Cp437Text e = pc::LocaleToCp437("\xc3\xa9");
    EXPECT_EQ(e.fault, c.utf8 ? pc::Cp437Text::Fault::kNone : pc::Cp437Text::Fault::kUnreadable);
    EXPECT_EQ(pc::LimitedTextNotice(locale).empty(), c.choice != Choice::kAsciiOnly);
  }
}

// Where text is limited, the notice and a refused value name the locale
// that is missing (and C.UTF-8 where it was tried); otherwise a refused
// value names the character set that cannot read it.
TEST_F(LocaleTextTest, LimitedTextNamesTheMissingLocale) {
  pc::CharacterLocale both_missing{Choice::kAsciiOnly, "en_US.UTF-8", false};
  EXPECT_EQ(pc::LimitedTextNotice(both_missing),
            "TOVECFG: the locale en_US.UTF-8 is not installed, nor is C.UTF-8: characters beyond ASCII "
            "cannot be typed, and the screen shows ASCII look-alikes for them.\n");
  EXPECT_EQ(pc::UnreadableTextReason(both_missing),
            "is not readable: the locale en_US.UTF-8 is not installed, nor is C.UTF-8");
  pc::CharacterLocale latin1_missing{Choice::kAsciiOnly, "de_DE.ISO-8859-1\x1b[2J", false};
  EXPECT_EQ(pc::UnreadableTextReason(latin1_missing),
            "is not readable: the locale de_DE.ISO-8859-1?[2J is not installed");
  pc::ResetCharacterLocale();
  EXPECT_EQ(pc::UnreadableTextReason(pc::CharacterLocale{}),
            "is not readable in the locale's character set (ANSI_X3.4-1968)");
}

}  // namespace
