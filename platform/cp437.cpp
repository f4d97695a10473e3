/*
 * Translates between the PC's byte characters and Unicode, UTF-8 and plain ASCII. Printable ASCII
 * has the same values on both sides and needs no lookup; the other 161 bytes go through one
 * constant table, by position from byte to glyph and by search from glyph to byte. A compile-time
 * check keeps the table in the order that the lookup by position relies on. DecodeUtf8 uses no
 * glyphs: it turns bytes into code points, which Cp437ByteOf can then take.
 */
#include "platform/cp437.h"

#include <cstddef>
#include <iterator>

namespace pc {
namespace {

// Every byte that is not printable ASCII (0x20-0x7E): the glyph the PC shows
// for it, and the ASCII stand-in shown where the terminal cannot show the
// glyph. A letter with a diacritic stands in as its base letter; anything
// else as what looks most like it.
struct Glyph {
  std::uint8_t byte;
  char32_t glyph;
  char stand_in;
};
// Rows stay in byte order, because GlyphOf finds a row by its position, not by its byte field.
constexpr Glyph kGlyphs[] = {
    // 0x00-0x0F: the control range's glyphs
    {0x00, U' ', ' '},
    {0x01, U'☺', '@'},
    {0x02, U'☻', '@'},
    {0x03, U'♥', '*'},
    {0x04, U'♦', '*'},
    {0x05, U'♣', '*'},
    {0x06, U'♠', '*'},
    {0x07, U'•', 'o'},
    {0x08, U'◘', '*'},
    {0x09, U'○', 'o'},
    {0x0A, U'◙', '*'},
    {0x0B, U'♂', '*'},
    {0x0C, U'♀', '*'},
    {0x0D, U'♪', '!'},
    {0x0E, U'♫', '!'},
    {0x0F, U'☼', '*'},
    // 0x10-0x1F
    {0x10, U'►', '>'},
    {0x11, U'◄', '<'},
    {0x12, U'↕', '|'},
    {0x13, U'‼', '!'},
    {0x14, U'¶', 'P'},
    {0x15, U'§', 'S'},
    {0x16, U'▬', '_'},
    {0x17, U'↨', '|'},
    {0x18, U'↑', '^'},
    {0x19, U'↓', 'v'},
    {0x1A, U'→', '>'},
    {0x1B, U'←', '<'},
    {0x1C, U'∟', 'L'},
    {0x1D, U'↔', '-'},
    {0x1E, U'▲', '^'},
    {0x1F, U'▼', 'v'},
    // 0x7F
    {0x7F, U'⌂', '^'},
    // 0x80-0x8F: letters with diacritics
    {0x80, U'Ç', 'C'},
    {0x81, U'ü', 'u'},
    {0x82, U'é', 'e'},
    {0x83, U'â', 'a'},
    {0x84, U'ä', 'a'},
    {0x85, U'à', 'a'},
    {0x86, U'å', 'a'},
    {0x87, U'ç', 'c'},
    {0x88, U'ê', 'e'},
    {0x89, U'ë', 'e'},
    {0x8A, U'è', 'e'},
    {0x8B, U'ï', 'i'},
    {0x8C, U'î', 'i'},
    {0x8D, U'ì', 'i'},
    {0x8E, U'Ä', 'A'},
    {0x8F, U'Å', 'A'},
    // 0x90-0x9F: letters, currency
    {0x90, U'É', 'E'},
    {0x91, U'æ', 'a'},
    {0x92, U'Æ', 'A'},
    {0x93, U'ô', 'o'},
    {0x94, U'ö', 'o'},
    {0x95, U'ò', 'o'},
    {0x96, U'û', 'u'},
    {0x97, U'ù', 'u'},
    {0x98, U'ÿ', 'y'},
    {0x99, U'Ö', 'O'},
    {0x9A, U'Ü', 'U'},
    {0x9B, U'¢', 'c'},
    {0x9C, U'£', 'L'},
    {0x9D, U'¥', 'Y'},
    {0x9E, U'₧', 'P'},
    {0x9F, U'ƒ', 'f'},
    // 0xA0-0xAF: letters, marks, fractions
    {0xA0, U'á', 'a'},
    {0xA1, U'í', 'i'},
    {0xA2, U'ó', 'o'},
    {0xA3, U'ú', 'u'},
    {0xA4, U'ñ', 'n'},
    {0xA5, U'Ñ', 'N'},
    {0xA6, U'ª', 'a'},
    {0xA7, U'º', 'o'},
    {0xA8, U'¿', '?'},
    {0xA9, U'⌐', '-'},
    {0xAA, U'¬', '-'},
    {0xAB, U'½', '2'},
    {0xAC, U'¼', '4'},
    {0xAD, U'¡', '!'},
    {0xAE, U'«', '<'},
    {0xAF, U'»', '>'},
    // 0xB0-0xBF: shades, box drawing
    {0xB0, U'░', '#'},
    {0xB1, U'▒', '#'},
    {0xB2, U'▓', '#'},
    {0xB3, U'│', '|'},
    {0xB4, U'┤', '+'},
    {0xB5, U'╡', '+'},
    {0xB6, U'╢', '+'},
    {0xB7, U'╖', '+'},
    {0xB8, U'╕', '+'},
    {0xB9, U'╣', '+'},
    {0xBA, U'║', '|'},
    {0xBB, U'╗', '+'},
    {0xBC, U'╝', '+'},
    {0xBD, U'╜', '+'},
    {0xBE, U'╛', '+'},
    {0xBF, U'┐', '+'},
    // 0xC0-0xCF: box drawing
    {0xC0, U'└', '+'},
    {0xC1, U'┴', '+'},
    {0xC2, U'┬', '+'},
    {0xC3, U'├', '+'},
    {0xC4, U'─', '-'},
    {0xC5, U'┼', '+'},
    {0xC6, U'╞', '+'},
    {0xC7, U'╟', '+'},
    {0xC8, U'╚', '+'},
    {0xC9, U'╔', '+'},
    {0xCA, U'╩', '+'},
    {0xCB, U'╦', '+'},
    {0xCC, U'╠', '+'},
    {0xCD, U'═', '='},
    {0xCE, U'╬', '+'},
    {0xCF, U'╧', '+'},
    // 0xD0-0xDF: box drawing, blocks
    {0xD0, U'╨', '+'},
    {0xD1, U'╤', '+'},
    {0xD2, U'╥', '+'},
    {0xD3, U'╙', '+'},
    {0xD4, U'╘', '+'},
    {0xD5, U'╒', '+'},
    {0xD6, U'╓', '+'},
    {0xD7, U'╫', '+'},
    {0xD8, U'╪', '+'},
    {0xD9, U'┘', '+'},
    {0xDA, U'┌', '+'},
    {0xDB, U'█', '#'},
    {0xDC, U'▄', '_'},
    {0xDD, U'▌', '|'},
    {0xDE, U'▐', '|'},
    {0xDF, U'▀', '~'},
    // 0xE0-0xEF: Greek letters, mathematics
    {0xE0, U'α', 'a'},
    {0xE1, U'ß', 'B'},
    {0xE2, U'Γ', 'G'},
    {0xE3, U'π', 'p'},
    {0xE4, U'Σ', 'S'},
    {0xE5, U'σ', 's'},
    {0xE6, U'µ', 'm'},
    {0xE7, U'τ', 't'},
    {0xE8, U'Φ', 'P'},
    {0xE9, U'Θ', 'T'},
    {0xEA, U'Ω', 'O'},
    {0xEB, U'δ', 'd'},
    {0xEC, U'∞', '8'},
    {0xED, U'φ', 'p'},
    {0xEE, U'ε', 'e'},
    {0xEF, U'∩', 'n'},
    // 0xF0-0xFF: mathematics, the no-break space
    {0xF0, U'≡', '='},
    {0xF1, U'±', '+'},
    {0xF2, U'≥', '>'},
    {0xF3, U'≤', '<'},
    {0xF4, U'⌠', '('},
    {0xF5, U'⌡', ')'},
    {0xF6, U'÷', '/'},
    {0xF7, U'≈', '~'},
    {0xF8, U'°', 'o'},
    {0xF9, U'∙', '.'},
    {0xFA, U'·', '.'},
    {0xFB, U'√', 'V'},
    {0xFC, U'ⁿ', 'n'},
    {0xFD, U'²', '2'},
    {0xFE, U'■', '#'},
    {0xFF, U'\u00A0', ' '},
};
constexpr std::size_t kLowGlyphs = 0x20;

// The table is indexed by byte: 0x00-0x1F, then 0x7F-0xFF without a gap.
constexpr bool EveryByteInOrder() {
  // 0x20 low bytes plus 0x81 from 0x7F to 0xFF make 161 rows. The row after 0x1F must hold 0x7F.
  if (std::size(kGlyphs) != kLowGlyphs + 0x81) return false;
  for (std::size_t i = 0; i < std::size(kGlyphs); ++i)
    if (kGlyphs[i].byte != (i < kLowGlyphs ? i : i - kLowGlyphs + 0x7F)) return false;
  return true;
}
static_assert(EveryByteInOrder());

// 0x7F is left out because the PC shows a glyph for it.
bool IsAscii(std::uint8_t ch) { return ch >= 0x20 && ch < 0x7F; }

// Not for printable ASCII, which has no row: 0x41 would index outside the table. 0x80 gives 0x80 -
// 0x7F + 0x20 = 0x21, the row of Ç.
const Glyph& GlyphOf(std::uint8_t ch) { return kGlyphs[ch < kLowGlyphs ? ch : ch - 0x7F + kLowGlyphs]; }

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t ch) { return IsAscii(ch) ? ch : GlyphOf(ch).glyph; }

char Cp437ToAscii(std::uint8_t ch) { return IsAscii(ch) ? static_cast<char>(ch) : GlyphOf(ch).stand_in; }

// Control bytes come out as their glyphs too: 0x0A becomes ◙, not a line break, and a zero byte
// becomes a space. Three bytes are enough for a character, as the table holds no glyph past
// U+FFFF.
std::string Cp437ToUtf8(const std::string& cp437) {
  std::string out;
  for (char c : cp437) {
    char32_t cp = Cp437ToUnicode(static_cast<std::uint8_t>(c));
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      // é, U+00E9, becomes C3 A9.
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      // ☺, U+263A, becomes E2 98 BA.
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

// Only the exact code point matches. Control codes such as U+000A give nullopt, because the table
// lists the glyphs of those bytes, not the codes themselves.
std::optional<std::uint8_t> Cp437ByteOf(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<std::uint8_t>(cp);
  // (Byte 0 shows as a blank, which is byte 0x20's.)
  for (const Glyph& g : kGlyphs)
    if (g.glyph == cp && g.byte != 0) return g.byte;
  return std::nullopt;
}

// The result does not tell a replaced character from a real question mark; Cp437ByteOf does.
std::uint8_t UnicodeToCp437(char32_t cp) { return Cp437ByteOf(cp).value_or('?'); }

// Decodes only the first character, and `bytes` must not be empty. An ASCII lead byte gives kBad
// as well, so ASCII has to be dealt with before the call.
Utf8 DecodeUtf8(std::string_view bytes) {
  auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length;
  char32_t cp;
  // 0xC0 and 0xC1 are refused here, as they could only start overlong forms.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, cp = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, cp = lead & 0x07;
  } else {
    return {Utf8::kBad};
  }
  for (std::size_t i = 1; i < length; ++i) {
    // Tested byte by byte, so a wrong byte is reported before a missing one: E2 98 is kShort and
    // may still be completed, while E2 41 is kBad at once.
    if (i >= bytes.size()) return {Utf8::kShort};
    auto c = static_cast<std::uint8_t>(bytes[i]);
    if ((c & 0xC0) != 0x80) return {Utf8::kBad};
    // Each byte adds six bits: E2 98 BA goes from 0x2 through 0x98 to 0x263A.
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  // kMinimum is indexed by length, so its first two entries are never used. E0 80 80 yields 0,
  // below 0x800; ED A0 80 yields the surrogate 0xD800; F4 90 80 80 yields 0x110000. All three are
  // kBad.
  if (cp < kMinimum[length] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return {Utf8::kBad};
  return {Utf8::kOk, cp, length};
}

}  // namespace pc
