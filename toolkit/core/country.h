// The country's date format and number separators, and the century that
// two-digit years belong to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct CountryState {
  std::uint16_t CenturyBase = 1900;  // this year at start-up, rounded down to hundreds
};
extern CountryState Country;

// The operating system's country code; 0 when it cannot be had.
int CountryCode();
// Chooses the date format and separators from the country (COUNTRY first).
void InitCountry();
// Sets CenturyBase from the system date.
void ResetCountry();
// The century to add to a two-digit year text.
int CenturyOf(std::string_view year);
// Its first two digits as text ("19" for 1900).
std::string CenturyPrefix(std::string_view year);
