// Code page 437 to Unicode, for devices that show the text screen.
#pragma once

#include <cstdint>
#include <string>

namespace pc {

// The Unicode code point of each CP437 byte, the control range shown as the
// PC's glyphs (0x10 is a right-pointing triangle, 0x18 an up arrow ...).
char32_t Cp437ToUnicode(std::uint8_t ch);
// An ASCII look-alike for terminals without UTF-8.
char Cp437ToAscii(std::uint8_t ch);
// UTF-8 text of a run of CP437 bytes.
std::string Cp437ToUtf8(const std::string& cp437);
// Best CP437 byte for a Unicode code point ('?' when there is none).
std::uint8_t UnicodeToCp437(char32_t cp);

}  // namespace pc
