#include "platform/locale_text.h"

#include <climits>
#include <cwchar>

#include "platform/cp437.h"

// The wide characters of the C library are Unicode code points.
static_assert(__STDC_ISO_10646__ >= 200009L);

namespace pc {

std::string Cp437ToLocale(std::string_view cp437) {
  std::string text;
  std::mbstate_t state{};
  char spelled[MB_LEN_MAX];
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    std::size_t length = std::wcrtomb(spelled, static_cast<wchar_t>(Cp437ToUnicode(byte)), &state);
    if (length == static_cast<std::size_t>(-1)) {
      state = std::mbstate_t{};
      text += Cp437ToAscii(byte);
    } else {
      text.append(spelled, length);
    }
  }
  return text;
}

std::optional<std::string> LocaleToCp437(std::string_view text) {
  std::string cp437;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
    // Malformed, cut short, or a zero byte (which no argument holds).
    if (length == 0 || length > text.size()) return std::nullopt;
    auto cp = static_cast<char32_t>(wide);
    std::uint8_t byte = UnicodeToCp437(cp);
    if (byte == '?' && cp != U'?') return std::nullopt;
    cp437 += static_cast<char>(byte);
    text.remove_prefix(length);
  }
  return cp437;
}

}  // namespace pc
