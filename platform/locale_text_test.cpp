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
// C.UTF-8; any other missing one to the C locale. The C locale, named or
// not, limits text to ASCII and says so. The variables count in the C
// library's order.
TEST_F(LocaleTextTest, AMissingUtf8LocaleGivesWayToCUtf8) {
  struct Case {
    const char* lc_all;
    const char* lc_ctype;
    const char* lang;
    Choice choice;
    bool utf8;
    bool ascii_only;
  };
  const Case cases[] = {
      {nullptr, nullptr, "xx_XX.UTF-8", Choice::kCUtf8, true, false},
      {nullptr, nullptr, "xx_XX.utf8", Choice::kCUtf8, true, false},
      {"xx_XX.Utf-8@euro", nullptr, "C", Choice::kCUtf8, true, false},
      {"", "xx_XX.UTF-8", "C", Choice::kCUtf8, true, false},
      {nullptr, nullptr, "C.UTF-8", Choice::kNamed, true, false},
      {nullptr, nullptr, "C", Choice::kNamed, false, true},
      {nullptr, nullptr, "POSIX", Choice::kNamed, false, true},
      {nullptr, nullptr, nullptr, Choice::kNamed, false, true},
      {nullptr, nullptr, "xx_XX.ISO-8859-1", Choice::kAsciiOnly, false, true},
      {nullptr, nullptr, "xx_XX", Choice::kAsciiOnly, false, true},
      {nullptr, "C", "xx_XX.UTF-8", Choice::kNamed, false, true},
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
    EXPECT_EQ(locale.ascii_only, c.ascii_only);
    EXPECT_EQ(pc::LimitedTextNotice(locale).empty(), !c.ascii_only);
  }
}

// Where text is limited, the notice (one line) and a refused value name the
// locale that is missing (and C.UTF-8 where it was tried), the notice also
// an ASCII locale or that none is set; otherwise a refused value names the
// character set that cannot read it.
TEST_F(LocaleTextTest, LimitedTextNamesTheMissingLocale) {
  constexpr const char* kLimits =
      ": characters beyond ASCII cannot be typed, and the screen shows ASCII look-alikes for them.\n";
  pc::CharacterLocale both_missing{Choice::kAsciiOnly, "en_US.UTF-8", false, true};
  EXPECT_EQ(pc::LimitedTextNotice(both_missing),
            std::string("TOVECFG: the locale \"en_US.UTF-8\" is not installed, nor is C.UTF-8") + kLimits);
  EXPECT_EQ(pc::LimitedTextNotice({Choice::kNamed, "C", false, true}),
            std::string("TOVECFG: the locale \"C\" is ASCII only") + kLimits);
  EXPECT_EQ(pc::LimitedTextNotice({Choice::kNamed, "", false, true}),
            std::string("TOVECFG: no locale is set (LC_ALL, LC_CTYPE, LANG)") + kLimits);
  EXPECT_EQ(pc::UnreadableTextReason(both_missing),
            "is not readable: the locale \"en_US.UTF-8\" is not installed, nor is C.UTF-8");
  pc::CharacterLocale latin1_missing{Choice::kAsciiOnly, "de_DE.ISO-8859-1\x1b[2J", false, true};
  EXPECT_EQ(pc::UnreadableTextReason(latin1_missing),
            "is not readable: the locale \"de_DE.ISO-8859-1\\e[2J\" is not installed");
  pc::ResetCharacterLocale();
  EXPECT_EQ(pc::UnreadableTextReason(pc::CharacterLocale{}),
            "is not readable in the locale's character set (ANSI_X3.4-1968)");
}

}  // namespace
