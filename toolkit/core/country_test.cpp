/*
 * Feeds fixed locales, COUNTRY texts and dates to the country module and compares the settings it
 * leaves in the globals Language and Country. Both are shared state, so the table loops set up
 * what they depend on again for each row.
 */
#include "toolkit/core/country.h"

#include <optional>
#include <string>

#include "platform/dos.h"
#include "toolkit/core/core_test_support.h"
#include "toolkit/core/language_settings.h"

namespace {

using CountryTest = CoreTest;

// COUNTRY outranks the locale: German with "7" expects format 8 and the same separators as ru_RU.
// Spaces between digits are skipped, so "0 4 4" gives the en_GB result, while "49,850,..." is not
// taken as 49 and falls to format 0.
TEST_F(CountryTest, DateFormatAndSeparatorsFromTheCountry) {
  const struct {
    const char* locale;              // what the system reports
    std::optional<std::string> env;  // COUNTRY
    std::uint8_t date_format;
    char decimal, thousands;
  } cases[] = {
      {"de_DE.UTF-8", std::nullopt, 5, ',', '.'},
      {"de_DE.UTF-8", "7", 8, '.', ' '},
      {"", "0 4 4", 2, '.', ','},
      {"", "049", 5, ',', '.'},
      {"", "49", 5, ',', '.'},
      {"", "49,850,C:\\DOS\\COUNTRY.SYS", 0, '.', ','},
      {"", "1", 0, '.', ','},
      {"", "abc", 0, '.', ','},
      {"", "", 0, '.', ','},
      {"fr_FR.UTF-8", std::nullopt, 4, ',', '.'},
      {"fr_CA.UTF-8", std::nullopt, 7, '.', ','},
      {"es_ES.UTF-8", std::nullopt, 6, ',', '.'},
      {"it_IT.UTF-8", std::nullopt, 3, ',', '.'},
      {"en_GB.UTF-8", std::nullopt, 2, '.', ','},
      {"ru_RU.UTF-8", std::nullopt, 8, '.', ' '},
      {"en_US.UTF-8", std::nullopt, 0, '.', ','},
  };
  for (const auto& c : cases) {
    // LC_ALL and LC_CTYPE would override LANG, and a COUNTRY left from the row before would
    // override them all.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "COUNTRY"}) pc::dos::UnsetEnv(name);
    pc::dos::SetEnv("LANG", c.locale);
    if (c.env) pc::dos::SetEnv("COUNTRY", *c.env);
    Language = LanguageSettings{};
    // No row expects '?' or 99, so a field that InitCountry fails to set shows up as a mismatch.
    Language.DecimalChar = '?';
    Language.ThousandsChar = '?';
    Language.DateFormat = Language.RequestedDateFormat = 99;

    InitCountry();

    const std::string label = std::string(c.locale) + " COUNTRY=" + c.env.value_or("(unset)");
    EXPECT_EQ(Language.DateFormat, c.date_format) << label;
    EXPECT_EQ(Language.RequestedDateFormat, c.date_format) << label;
    EXPECT_EQ(Language.LanguageCode, c.date_format) << label;
    EXPECT_EQ(Language.DecimalChar, c.decimal) << label;
    EXPECT_EQ(Language.ThousandsChar, c.thousands) << label;
  }
}

// The base's last two digits are the dividing year: with 1950, "49" is below 50 and belongs to
// 2000, while "50" stays in 1900.
TEST_F(CountryTest, CenturyOfTwoDigitYears) {
  const struct {
    std::uint16_t base;
    const char* year;
    int century;
    const char* prefix;
  } cases[] = {
      {1900, "00", 1900, "19"}, {1900, "99", 1900, "19"}, {1900, "", 1900, "19"},   {2000, "05", 2000, "20"},
      {1950, "49", 2000, "20"}, {1950, "50", 1900, "19"}, {1950, " 7", 2000, "20"}, {1950, "x1", 2000, "20"},
  };
  for (const auto& c : cases) {
    Country.CenturyBase = c.base;
    EXPECT_EQ(CenturyOf(c.year), c.century) << c.base << " '" << c.year << "'";
    EXPECT_EQ(CenturyPrefix(c.year), c.prefix) << c.base << " '" << c.year << "'";
  }
}

TEST_F(CountryTest, CenturyBaseIsTheYearRoundedDown) {
  EXPECT_EQ(Country.CenturyBase, 1900);  // the headless PC's date is in 1993
  // Changing the date does not move the base by itself; ResetCountry has to read it again, and
  // 2024 becomes 2000.
  pc::dos::SetDate({2024, 5, 1, 3});
  ResetCountry();
  EXPECT_EQ(Country.CenturyBase, 2000);
}

}  // namespace
