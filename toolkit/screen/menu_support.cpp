/*
 * Wraps toolkit calls for upper-casing bytes, looking for input ahead of a wait and changing the
 * SAY colours, and adds a word search that folds ASCII letters only.
 */
#include "toolkit/screen/menu_support.h"

#include <algorithm>

#include "platform/bios.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/text_utils.h"

namespace {
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
}  // namespace

std::uint8_t Upcase(std::uint8_t c) { return static_cast<std::uint8_t>(ToolkitUpcase(static_cast<char>(c))); }

bool EventAvailableBeforeWait() {
  // A named object, so that it lives until EventAvailable has returned.
  const pc::RealWaitFollows wait_follows;
  return EventAvailable();
}

// An empty word is found at 0, unless s is empty too.
std::size_t FindAnyCase(std::string_view s, std::string_view word) {
  const auto found = std::search(s.begin(), s.end(), word.begin(), word.end(),
                                 [](char a, char b) { return AsciiUpper(a) == AsciiUpper(b); });
  return found == s.end() ? std::string_view::npos : static_cast<std::size_t>(found - s.begin());
}

void SetSayColors(std::uint8_t fg, std::uint8_t bg) {
  const std::uint8_t get = Colors.GetAttr;
  SetColors(fg, bg, 0, 0);
  Colors.GetAttr = get;
}
