#include "platform/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <set>
#include <string>

namespace {

// The C library's own ASCII rendering of a character ("e" for é, " 1/2 " for
// ½); empty where it has none.
std::string Transliterated(char32_t glyph) {
  iconv_t to_ascii = iconv_open("ASCII//TRANSLIT", "UTF-32LE");
  if (to_ascii == reinterpret_cast<iconv_t>(-1)) return {};
  char in[4] = {static_cast<char>(glyph & 0xFF), static_cast<char>((glyph >> 8) & 0xFF),
                static_cast<char>((glyph >> 16) & 0xFF), 0};
  char out[16] = {};
  char* in_at = in;
  char* out_at = out;
  std::size_t in_left = sizeof in, out_left = sizeof out - 1;
  std::size_t done = iconv(to_ascii, &in_at, &in_left, &out_at, &out_left);
  iconv_close(to_ascii);
  std::string text(out, static_cast<std::size_t>(out_at - out));
  return done == static_cast<std::size_t>(-1) || text == "?" ? std::string() : text;
}

std::string Printable(std::uint8_t byte) {
  char text[48];
  std::snprintf(text, sizeof text, "byte 0x%02X %s stands in as '%c'", byte,
                pc::Cp437ToUtf8(std::string(1, static_cast<char>(byte))).c_str(), pc::Cp437ToAscii(byte));
  return text;
}

TEST(Cp437, EveryGlyphLeadsBackToItsByte) {
  std::set<char32_t> seen;
  for (int b = 1; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    char32_t glyph = pc::Cp437ToUnicode(byte);
    EXPECT_TRUE(seen.insert(glyph).second) << Printable(byte) << ": its glyph is another byte's too";
    EXPECT_EQ(pc::UnicodeToCp437(glyph), byte) << Printable(byte);
  }
  EXPECT_EQ(pc::Cp437ToUnicode(0), U' ');
  EXPECT_EQ(pc::UnicodeToCp437(U'€'), '?');
}

// Every byte outside printable ASCII, checked against the C library's
// transliteration where it has one: a letter with a diacritic stands in as
// its base letter, ½ as a digit of one half, a line as a line. A stand-in
// chosen for its look where the library spells something else is listed.
TEST(Cp437, EveryStandInIsAsciiAndFollowsItsGlyph) {
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) GTEST_SKIP() << "no C.UTF-8 locale to read the glyphs in";
  const std::set<std::uint8_t> look_alikes = {
      0x01, 0x02,  // ☺ ☻ as @, not :)
      0x9C,        // £ as L, not GBP
      0xAA,        // ¬ as -, not !
      0xE1,        // ß as B, not ss
      0xE6,        // µ as m (micro), not u
  };
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    char stand_in = pc::Cp437ToAscii(byte);
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(stand_in, static_cast<char>(b));
      continue;
    }
    EXPECT_TRUE(stand_in >= 0x20 && stand_in < 0x7F) << Printable(byte);
    char32_t glyph = pc::Cp437ToUnicode(byte);
    if (look_alikes.contains(byte)) continue;
    auto wide = static_cast<wint_t>(glyph);
    if (std::iswalpha(wide)) {
      EXPECT_EQ(static_cast<bool>(std::iswupper(wide)), static_cast<bool>(std::isupper(stand_in)))
          << Printable(byte) << ": a letter keeps its case";
    }
    std::string spelled = Transliterated(glyph);
    if (!spelled.empty()) {
      EXPECT_NE(spelled.find(stand_in), std::string::npos) << Printable(byte) << " (" << spelled << ")";
    }
  }
  std::setlocale(LC_CTYPE, "C");
}

}  // namespace
