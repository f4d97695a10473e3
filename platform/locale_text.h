// Text between code page 437 and the encoding of the C library's current
// character-type locale (see setlocale), for output that is not the screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// Each character as the locale spells it; one the locale lacks becomes its
// ASCII look-alike, as on a terminal without UTF-8.
std::string Cp437ToLocale(std::string_view cp437);
// The code page 437 bytes of a locale text; nothing when a character is
// malformed or code page 437 has no such character.
std::optional<std::string> LocaleToCp437(std::string_view text);

}  // namespace pc
