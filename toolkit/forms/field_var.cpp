/*
 * Reads and writes a caller's variable through an untyped pointer, the kind recorded at binding
 * choosing the cast. Text goes through the two function pointers the counted-string constructor
 * set, and numbers travel as double, which holds a 32-bit integer exactly. A kind that a method
 * does not serve reads as empty or 0 and is not written, so a caller need not test the kind first.
 */
#include "toolkit/forms/field_var.h"

#include <algorithm>
#include <cmath>

namespace {

// Truncated towards zero (the conversion does that) and kept inside
// [low, high]; NaN counts as 0.
template <typename T>
T ClampTo(double value, double low, double high) {
  // std::clamp hands NaN through, and converting NaN to an integer is undefined, so it is caught
  // first.
  if (std::isnan(value)) return T{0};
  // Clamping must precede the cast, because a double outside the target's range has no defined
  // conversion: 300 for a byte gives 255, -1.7 for an integer gives -1.
  return static_cast<T>(std::clamp(value, low, high));
}

}  // namespace

std::string_view FieldVar::Text() const {
  switch (kind_) {
    case Kind::kString: return get_(ptr_);
    case Kind::kChar: return {static_cast<const char*>(ptr_), 1};
    default: return {};
  }
}

void FieldVar::SetText(std::string_view text) const {
  switch (kind_) {
    case Kind::kString:
      set_(ptr_, text);  // cuts at the variable's capacity
      break;
    case Kind::kChar: *static_cast<char*>(ptr_) = text.empty() ? ' ' : text[0]; break;
    default: break;
  }
}

double FieldVar::Number() const {
  switch (kind_) {
    case Kind::kBool: return *static_cast<const bool*>(ptr_) ? 1 : 0;
    case Kind::kByte: return *static_cast<const std::uint8_t*>(ptr_);
    case Kind::kShortInt: return *static_cast<const std::int8_t*>(ptr_);
    case Kind::kInteger: return *static_cast<const std::int16_t*>(ptr_);
    case Kind::kWord: return *static_cast<const std::uint16_t*>(ptr_);
    case Kind::kLongInt: return *static_cast<const std::int32_t*>(ptr_);
    case Kind::kReal: return *static_cast<const double*>(ptr_);
    // Goes through unsigned so that a character above 127 gives 128..255, not a negative number
    // where char is signed.
    case Kind::kChar: return static_cast<std::uint8_t>(*static_cast<const char*>(ptr_));
    default: return 0;
  }
}

void FieldVar::SetNumber(double value) const {
  switch (kind_) {
    case Kind::kBool: *static_cast<bool*>(ptr_) = value != 0; break;
    case Kind::kByte: *static_cast<std::uint8_t*>(ptr_) = ClampTo<std::uint8_t>(value, 0, 255); break;
    case Kind::kShortInt: *static_cast<std::int8_t*>(ptr_) = ClampTo<std::int8_t>(value, -128, 127); break;
    case Kind::kInteger:
      *static_cast<std::int16_t*>(ptr_) = ClampTo<std::int16_t>(value, -32768, 32767);
      break;
    case Kind::kWord: *static_cast<std::uint16_t*>(ptr_) = ClampTo<std::uint16_t>(value, 0, 65535); break;
    case Kind::kLongInt:
      *static_cast<std::int32_t*>(ptr_) = ClampTo<std::int32_t>(value, -2147483648.0, 2147483647.0);
      break;
    case Kind::kReal: *static_cast<double*>(ptr_) = value; break;
    case Kind::kChar:
      *static_cast<char*>(ptr_) = static_cast<char>(ClampTo<std::uint8_t>(value, 0, 255));
      break;
    default: break;
  }
}
