#include "toolkit/core/country.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/dos.h"
#include "toolkit/core/language_settings.h"

CountryState Country;

namespace {

struct CountryDateFormat {
  int country;
  std::uint8_t date_format;
};

constexpr std::array kCountryDateFormats = std::to_array<CountryDateFormat>({
    {2, 7},
    {33, 4},
    {34, 6},
    {39, 3},
    {44, 2},
    {49, 5},
    {7, 8},
});

std::uint8_t DateFormatFor(int country) {
  for (const auto& row : kCountryDateFormats) {
    if (row.country == country) return row.date_format;
  }
  return 0;
}

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// The value of COUNTRY as the country's code: the three characters after
// "COUNTRY=" once every space is gone, without leading zeros; 0 when they
// are no number (so "49,850,C:\DOS\COUNTRY.SYS" gives 0).
int CountryFromEnvironment(std::string_view value) {
  std::string digits;
  for (const char ch : value) {
    if (ch != ' ') digits.push_back(ch);
  }
  digits.resize(std::min<std::size_t>(digits.size(), 3));
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), IsDigit)) return 0;
  return std::stoi(digits);
}

}  // namespace

int CountryCode() { return pc::dos::CountryCode(); }

void InitCountry() {
  int code = CountryCode();
  if (const std::optional<std::string> value = pc::dos::GetEnv("COUNTRY")) {
    code = CountryFromEnvironment(*value);
  }
  const std::uint8_t format = DateFormatFor(code);
  // The requested format is the language row the data-entry forms apply
  // when they start.
  Language.RequestedDateFormat = format;
  Language.LanguageCode = format;
  Language.DateFormat = format;
  switch (format) {
    case 3:
    case 4:
    case 5:
    case 6:
      Language.DecimalChar = ',';
      Language.ThousandsChar = '.';
      break;
    case 8:
      Language.DecimalChar = '.';
      Language.ThousandsChar = ' ';
      break;
    default:
      Language.DecimalChar = '.';
      Language.ThousandsChar = ',';
      break;
  }
}

void ResetCountry() { Country.CenturyBase = static_cast<std::uint16_t>(pc::dos::GetDate().year / 100 * 100); }

// A year text that is no number counts as year 0.
int CenturyOf(std::string_view year) {
  int y = 0;
  for (const char ch : year.substr(0, 2)) {
    if (ch == ' ') continue;
    if (!IsDigit(ch)) {
      y = 0;
      break;
    }
    y = y * 10 + (ch - '0');
  }
  const int pivot = Country.CenturyBase % 100;
  const int century = Country.CenturyBase / 100 * 100;
  return y >= pivot ? century : century + 100;
}

std::string CenturyPrefix(std::string_view year) { return std::to_string(CenturyOf(year) / 100); }
