#include "platform/quoted_text.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <iterator>

namespace pc {
namespace {

struct CodePointRange {
  char32_t first;
  char32_t last;
};

// One Unicode version's invisible, private and unassigned code points, made
// by tools/escaped_code_points.py, so what is escaped does not change with
// the C library's tables.
constexpr CodePointRange kEscapedRanges[] = {
#include "platform/escaped_code_points.inc"
};

bool IsEscapedCodePoint(char32_t code_point) {
  const auto* after =
      std::upper_bound(std::begin(kEscapedRanges), std::end(kEscapedRanges), code_point,
                       [](char32_t point, const CodePointRange& range) { return point < range.first; });
  return after != std::begin(kEscapedRanges) && code_point <= std::prev(after)->last;
}

// Shown raw: what the locale can print and no reader mistakes.
bool ShownAsItIs(wchar_t wide) {
  return wide != 0 && wide != L'\\' && std::iswprint(static_cast<std::wint_t>(wide)) &&
         !IsEscapedCodePoint(static_cast<char32_t>(wide));
}

// The named form of the controls a reader knows; nullptr for the others.
const char* NamedControl(char c) {
  switch (c) {
    case '\\': return "\\\\";
    case '\x1b': return "\\e";
    case '\a': return "\\a";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\r': return "\\r";
    default: return nullptr;
  }
}

void AppendHex(std::string& out, std::string_view bytes) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    out += "\\x";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
}

}  // namespace

std::string QuotedText(std::string_view bytes) {
  std::string out;
  std::mbstate_t state{};
  while (!bytes.empty()) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (length == 0) length = 1;  // a zero byte: a control like any other
    if (length > bytes.size()) {
      // Malformed or cut short: that byte alone, then read on afresh.
      state = std::mbstate_t{};
      AppendHex(out, bytes.substr(0, 1));
      bytes.remove_prefix(1);
      continue;
    }
    std::string_view character = bytes.substr(0, length);
    if (ShownAsItIs(wide)) {
      out += character;
    } else if (const char* named = length == 1 ? NamedControl(character[0]) : nullptr) {
      out += named;
    } else {
      AppendHex(out, character);
    }
    bytes.remove_prefix(length);
  }
  return out;
}

}  // namespace pc
