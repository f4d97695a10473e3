// Code page 437, Unicode and UTF-8, for devices that show the text screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The Unicode code point of each CP437 byte, the control range shown as the
// PC's glyphs (0x10 is a right-pointing triangle, 0x18 an up arrow ...).
char32_t Cp437ToUnicode(std::uint8_t ch);
// An ASCII look-alike for terminals without UTF-8.
char Cp437ToAscii(std::uint8_t ch);
// UTF-8 text of a run of CP437 bytes.
std::string Cp437ToUtf8(const std::string& cp437);
// The CP437 byte of a Unicode code point; none where the code page lacks it.
std::optional<std::uint8_t> Cp437ByteOf(char32_t cp);
// A control code of the code page (0x00-0x1F, 0x7F): shown as the PC's glyph,
// but never typed into a field nor stored in a setting.
constexpr bool IsCp437ControlCode(std::uint8_t ch) { return ch < 0x20 || ch == 0x7F; }
// Best CP437 byte for a Unicode code point ('?' when there is none).
std::uint8_t UnicodeToCp437(char32_t cp);

// The UTF-8 character at the front of `bytes` (lead byte 0x80 or above):
// kShort when the bytes end inside it, kBad for what is no character
// (overlong forms, surrogates, past U+10FFFF).
struct Utf8 {
  enum { kOk, kShort, kBad } status;
  char32_t cp = 0;
  std::size_t length = 1;
};
Utf8 DecodeUtf8(std::string_view bytes);

}  // namespace pc
