/*
 * String helpers for code-page text that work on at most kMaxText characters: longer input is cut
 * before use, and results are kept within the same limit. Case mapping starts from ToolkitUpcase,
 * and the table for small letters is its inverse. The two search functions return 0 when nothing
 * is found and treat overlapping matches differently.
 */
#include "toolkit/forms/text_utils.h"

#include <algorithm>
#include <array>

#include "toolkit/core/language_settings.h"

namespace {

// Sharp s in the code page. Its capital form is two letters, so UpperCase handles it and the
// one-character ToolkitUpcase leaves it alone.
constexpr char kSharpS = static_cast<char>(0xE1);

std::string_view Cut(std::string_view s) { return s.substr(0, std::min(s.size(), kMaxText)); }

std::string CutString(std::string s) {
  if (s.size() > kMaxText) s.resize(kMaxText);
  return s;
}

// Derived from ToolkitUpcase so that the two mappings cannot drift apart.
std::array<char, 256> MakeDowncaseTable() {
  std::array<char, 256> table{};
  // Bytes without a small form map to themselves; the second pass overwrites only the capitals, so
  // 0x8E gets 0x84 because 0x84 maps up to 0x8E.
  for (int b = 0; b < 256; ++b) table[b] = static_cast<char>(b);
  for (int b = 0; b < 256; ++b) {
    const char small = static_cast<char>(b);
    const char capital = ToolkitUpcase(small);
    if (capital != small) table[static_cast<std::uint8_t>(capital)] = small;
  }
  return table;
}

}  // namespace

std::string Replicate(char ch, int n) {
  // Tested before the cast, which would turn a negative count into a huge one.
  if (n <= 0) return {};
  return std::string(std::min<std::size_t>(static_cast<std::size_t>(n), kMaxText), ch);
}

std::string Spaces(int n) { return Replicate(' ', n); }

std::string TrimLeft(std::string_view s) {
  s = Cut(s);
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string TrimRight(std::string_view s) {
  s = Cut(s);
  const std::size_t last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// The trimmed temporary lives until TrimLeft has returned its own copy.
std::string Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

char ToolkitUpcase(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would match none of the cases below.
  const auto ch = static_cast<unsigned char>(c);
  if (ch >= 'a' && ch <= 'z') return static_cast<char>(ch - 'a' + 'A');
  switch (ch) {
    case 0x84: return static_cast<char>(0x8E);  // a umlaut
    case 0x94: return static_cast<char>(0x99);  // o umlaut
    case 0x81: return static_cast<char>(0x9A);  // u umlaut
    case 0xA4: return static_cast<char>(0xA5);  // n tilde
    case 0x82: return static_cast<char>(0x90);  // e acute
    case 0x86: return static_cast<char>(0x8F);  // a ring
    case 0x87: return static_cast<char>(0x80);  // c cedilla
    case 0x91: return static_cast<char>(0x92);  // ae
    default: return c;
  }
}

char ToolkitDowncase(char c) {
  // Built on the first call and kept; the index is cast because a negative char would fall outside
  // the table.
  static const std::array<char, 256> table = MakeDowncaseTable();
  return table[static_cast<std::uint8_t>(c)];
}

std::string UpperCase(std::string_view s) {
  std::string result;
  for (char c : Cut(s)) {
    if (c == kSharpS && Language.LanguageCode == 5) {
      result += "SS";
    } else {
      result += ToolkitUpcase(c);
    }
  }
  // Each sharp s may add a character, so text that was within the limit can outgrow it and is cut
  // again.
  return CutString(std::move(result));
}

std::string LowerCase(std::string_view s) {
  std::string result(Cut(s));
  for (char& c : result) c = ToolkitDowncase(c);
  return result;
}

// Counts matches that do not overlap, since the search resumes behind the whole match: "aa" occurs
// twice in "aaaa".
std::uint8_t CountOccurrences(std::string_view sub, std::string_view s) {
  sub = Cut(sub);
  s = Cut(s);
  if (sub.empty() || s.empty()) return 0;
  if (sub.size() == 1) return static_cast<std::uint8_t>(std::count(s.begin(), s.end(), sub[0]));
  std::uint8_t count = 0;
  for (std::size_t at = s.find(sub); at != std::string_view::npos; at = s.find(sub, at + sub.size())) {
    ++count;
  }
  return count;
}

// Returns the position, from 1, of the nth match, counted from the right when n is negative.
// Matches may overlap here: in "aaaa" the third "aa" is at 3, although CountOccurrences finds only
// two.
std::uint8_t NthOccurrence(int n, std::string_view sub, std::string_view s) {
  sub = Cut(sub);
  s = Cut(s);
  if (n == 0 || sub.empty() || s.empty()) return 0;
  std::string text(s);
  std::string wanted(sub);
  if (n < 0) {
    std::reverse(text.begin(), text.end());
    std::reverse(wanted.begin(), wanted.end());
  }
  // Widened before the sign changes, because the smallest int has no positive counterpart.
  const long long wanted_count = n < 0 ? -static_cast<long long>(n) : n;
  // Matches start at different positions, so there cannot be more of them than characters.
  if (wanted_count > static_cast<long long>(text.size())) return 0;
  std::size_t at = std::string::npos;
  std::size_t from = 0;
  for (long long k = 0; k < wanted_count; ++k) {
    at = text.find(wanted, from);
    if (at == std::string::npos) return 0;
    from = at + 1;  // a found occurrence blocks only its first character
  }
  // From the right, the found occurrence starts where the reversed one ends.
  const std::size_t start = n > 0 ? at : text.size() - at - wanted.size();
  return static_cast<std::uint8_t>(start + 1);
}
