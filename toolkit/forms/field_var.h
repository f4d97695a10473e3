// A typed reference to the caller's variable behind a GET field. It knows
// the variable's type and, for a counted string, its capacity, so nothing is
// ever written past the variable whatever width the field was declared with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "toolkit/core/counted_string.h"

class FieldVar {
 public:
  enum class Kind : std::uint8_t {
    kNone,
    kBool,      // a logical kept as a C++ bool
    kByte,      // 0..255; also a logical byte (0 = false)
    kShortInt,  // -128..127
    kInteger,   // -32768..32767
    kWord,      // 0..65535
    kLongInt,   // 32-bit signed
    kReal,
    kChar,
    kString,  // a counted string (date, time, text, password)
  };

  FieldVar() = default;
  // Implicit on purpose: SayGet(x, y, "Lines ", lines, ...) binds the variable.
  FieldVar(bool& v) : kind_(Kind::kBool), ptr_(&v) {}             // NOLINT
  FieldVar(std::uint8_t& v) : kind_(Kind::kByte), ptr_(&v) {}     // NOLINT
  FieldVar(std::int8_t& v) : kind_(Kind::kShortInt), ptr_(&v) {}  // NOLINT
  FieldVar(std::int16_t& v) : kind_(Kind::kInteger), ptr_(&v) {}  // NOLINT
  FieldVar(std::uint16_t& v) : kind_(Kind::kWord), ptr_(&v) {}    // NOLINT
  FieldVar(std::int32_t& v) : kind_(Kind::kLongInt), ptr_(&v) {}  // NOLINT
  FieldVar(double& v) : kind_(Kind::kReal), ptr_(&v) {}           // NOLINT
  FieldVar(char& v) : kind_(Kind::kChar), ptr_(&v) {}             // NOLINT
  template <std::size_t N>
  FieldVar(CountedString<N>& s)  // NOLINT
      : kind_(Kind::kString), ptr_(&s), capacity_(N), get_(&GetText<N>), set_(&SetText<N>) {}

  bool IsString() const { return kind_ == Kind::kString; }
  // Characters a string variable can hold; 0 for the other kinds.
  std::size_t Capacity() const { return capacity_; }

  // A string variable's characters and current length; empty for the
  // other kinds. A char variable reads as its one character.
  std::string_view Text() const;
  std::size_t StringLength() const { return IsString() ? Text().size() : 0; }
  // Stores into a string variable, keeping what its capacity holds; a char
  // variable takes the first character (a blank for an empty text). Other
  // kinds are left alone.
  void SetText(std::string_view text) const;

  // The value of a number, char (its byte) or bool variable (0 or 1); 0 for
  // a string or no variable.
  double Number() const;
  // Stores a value into a number, char or bool variable, clamped to what the
  // variable can hold (an integer variable takes it truncated towards zero;
  // a bool becomes true for any non-zero value). Strings are left alone.
  void SetNumber(double value) const;

 private:
  template <std::size_t N>
  static std::string_view GetText(const void* p) {
    return static_cast<const CountedString<N>*>(p)->view();
  }
  template <std::size_t N>
  static void SetText(void* p, std::string_view text) {
    static_cast<CountedString<N>*>(p)->assign(text);
  }

  Kind kind_ = Kind::kNone;
  void* ptr_ = nullptr;
  std::size_t capacity_ = 0;
  std::string_view (*get_)(const void*) = nullptr;
  void (*set_)(void*, std::string_view) = nullptr;
};
