// The language and country settings: chosen from the country at start-up,
// completed from the language table when the data-entry forms initialise, and
// read wherever dates, numbers and logical fields are shown or parsed.
#pragma once

#include <cstdint>
#include <string>

struct LanguageSettings {
  // Row of the language table, 0 or 2..8; the country's choice until the
  // data-entry forms apply it at their start-up.
  std::uint8_t LanguageCode = 0;
  std::uint8_t DateFormat = 0;              // date template and order, 0..8
  std::uint8_t RequestedDateFormat = 0;     // the country's choice, as chosen
  char NoChar = 'N';                        // a logical field's text for false
  char YesChar = 'Y';                       // ... and for true
  std::string TrueLetters = "TY";           // first characters stored as true
  std::string FalseLetters = " FN";         // first characters stored as false
  std::string LogicalLetters = "FNTYfnty";  // what a logical position accepts
  char DecimalChar = '.';
  char ThousandsChar = ',';
};
extern LanguageSettings Language;

// Language 0, as before the country is known.
void ResetLanguage();
