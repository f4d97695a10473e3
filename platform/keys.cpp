/*
 * Turns characters into keyboard words by finding a character's place in the rows of a US keyboard
 * and adding it to the scan code of the row's first key. ForChar, Ctrl and Alt share that search
 * for letters and differ in the character half of the word.
 */
#include "platform/keys.h"

#include <string_view>

namespace pc::keys {
namespace {

// Scan codes of the US layout, unshifted and shifted characters per key.
struct KeyRow {
  std::uint8_t first_scan;
  std::string_view plain, shifted;
};
constexpr KeyRow kRows[] = {
    {2, "1234567890-=", "!@#$%^&*()_+"},
    {16, "qwertyuiop[]", "QWERTYUIOP{}"},
    {30, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {43, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
};

std::uint8_t ScanOf(char c) {
  for (const KeyRow& row : kRows) {
    auto at = row.plain.find(c);
    if (at == std::string_view::npos) at = row.shifted.find(c);
    // '?' is at place 10 of the row starting at 43, which gives 53.
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.first_scan + at);
  }
  return 0;
}

}  // namespace

KeyWord ForChar(std::uint8_t ch) {
  switch (ch) {
    case 8: return kBackspace;
    case 9: return kTab;
    case 10: return {28, 10};
    case 13: return kEnter;
    case 27: return kEsc;
    case ' ': return kSpace;
    default: break;
  }
  // The switch has to come first: 8, 9, 10 and 13 lie in this range too and would come out as
  // Ctrl-H, I, J and M.
  if (ch >= 1 && ch <= 26) return {ScanOf(static_cast<char>('a' + ch - 1)), ch};
  if (ch < 0x80) return {ScanOf(static_cast<char>(ch)), ch};
  return {0, ch};
}

KeyWord Ctrl(char letter) {
  char lower = (letter >= 'A' && letter <= 'Z') ? static_cast<char>(letter - 'A' + 'a') : letter;
  return {ScanOf(lower), static_cast<std::uint8_t>(lower - 'a' + 1)};
}

KeyWord Alt(char letter_or_digit) {
  char c = letter_or_digit;
  // With Alt the digits leave their row: '1' gives 120, not 2.
  if (c >= '1' && c <= '9') return {static_cast<std::uint8_t>(120 + c - '1'), 0};
  if (c == '0') return {129, 0};
  if (c == '-') return {130, 0};
  if (c == '=') return {131, 0};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return {ScanOf(c), 0};
}

}  // namespace pc::keys
