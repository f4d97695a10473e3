#include "toolkit/forms/real_field.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "toolkit/core/language_settings.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/text_utils.h"

bool RealCharDropped(const GetRecord& field, std::string_view text, int index, char ch) {
  const std::string_view picture =
      field.HasPicture() && !field.Picture.empty() ? field.Picture.view() : std::string_view{};
  const std::size_t point = picture.find(Language.DecimalChar);
  if (ch == Language.DecimalChar) {
    return field.Decimals == 0 || (point != std::string_view::npos && index > static_cast<int>(point) + 1);
  }
  if (ch == '-') {
    if (point != std::string_view::npos && index + 1 > static_cast<int>(point) + 1) return true;
    const std::size_t minus = text.find('-');
    const int minus_pos = minus == std::string_view::npos ? 0 : static_cast<int>(minus) + 1;
    return index > minus_pos;
  }
  return false;
}

int DecimalPointRule(const GetRecord& field, std::string& text) {
  const std::string integer_part = Trim(std::string_view(text).substr(0, text.find(Language.DecimalChar)));
  const char sign = integer_part.empty() ? ' ' : integer_part[0];
  const double value = TextToReal(integer_part);
  const int decimals = std::max<int>(field.Decimals, 0);
  std::string formatted =
      RealToText(value, static_cast<std::uint8_t>(text.size()), static_cast<std::uint8_t>(decimals));
  if (formatted.size() == text.size()) {
    const std::size_t point = formatted.find(Language.DecimalChar);
    if (sign == '-' && value == 0 && decimals > 0 && point != std::string::npos && point > 0) {
      formatted[point - 1] = '-';
    }
    text = std::move(formatted);
  }
  return field.AreaWidth() - 1 - decimals;
}
