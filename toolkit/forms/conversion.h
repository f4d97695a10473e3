// Between a field's variable and the text the user sees and edits: number
// parsing and formatting with the language's decimal character, the language
// table, and the date and time texts with their checks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/core/counted_string.h"
#include "toolkit/forms/get_record.h"

// Applies a row of the language table; codes other than 0 and 2..8 mean 0.
void SetLanguage(std::uint8_t code);

// Malformed numbers read as 0; TextToInteger clamps to 16 bits, TextToLongint
// truncates towards zero after clamping to 32 bits.
std::int16_t TextToInteger(std::string_view s);
double TextToReal(std::string_view s);
std::int32_t TextToLongint(std::string_view s);

// Right-aligned with blanks to at least w characters.
std::string IntToText(std::int32_t v, std::uint8_t w);
// Fixed point with d decimals, rounded half away from zero, right-aligned
// with blanks to at least w characters but padded to no more than 30; the
// point is DecimalChar when d > 0.
std::string RealToText(double v, std::uint8_t w, std::uint8_t d);

// The text ShowGet draws for a field's value.
std::string ValueText(const GetRecord& field);
// The text READ starts editing from: exactly Width characters.
std::string EditText(const GetRecord& field);
// Writes an edited text into the field's variable (nothing for a say-only
// field); never past what the variable holds.
void StoreText(const GetRecord& field, std::string_view text);

// Cut to 10 characters, trimmed, then "0"s in front up to the former length.
std::string ZeroPad(std::string_view s);
// Between the date order of DateFormat and month/day/year.
std::string DateToUSOrder(std::string_view s);
std::string DateFromUSOrder(std::string_view s);
// Checks a date field's text and rewrites it with zero-padded day and month
// and a year (the current one when left blank); Decimals 64 lets 00 stand as
// a wildcard. An invalid date sounds the error signal.
bool DateValid(String255& s, std::int8_t decimals);
// Blanks become "0"; minutes and seconds above 59 are refused. A five-
// character time is minutes:seconds unless hours_first.
bool TimeValid(String255& s, bool hours_first);
// YYMMDD as a number, for range checks.
double DateToNumber(std::string_view s);
