// The counted string of capacity N: a length byte and up to N characters
// (code page 437), N + 1 bytes when stored. Assigning a longer value keeps
// its first N characters.
// Header-only and including nothing of ours: the config records, which sit
// below the toolkit, store their texts in it too (tools/check-layers.sh keeps
// it so).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
class CountedString {
  static_assert(N >= 1 && N <= 255, "a length byte counts up to 255");

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kStoredSize = N + 1;

  CountedString() = default;
  CountedString(std::string_view text) { assign(text); }    // NOLINT: cuts like an assignment
  CountedString(const char* text) { assign(text); }         // NOLINT
  CountedString(const std::string& text) { assign(text); }  // NOLINT

  CountedString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  CountedString& operator=(const char* text) {
    assign(text);
    return *this;
  }
  CountedString& operator=(const std::string& text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) {
    length_ = static_cast<std::uint8_t>(std::min(text.size(), N));
    std::copy_n(text.data(), length_, chars_.data());
  }

  static constexpr std::size_t capacity() { return N; }
  std::size_t size() const { return length_; }
  std::size_t length() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT
  char operator[](std::size_t index) const { return chars_[index]; }

  friend bool operator==(const CountedString& a, std::string_view b) { return a.view() == b; }

  // The stored form: the length byte, the characters, zeros after them.
  void StoreTo(std::uint8_t* out) const {
    out[0] = length_;
    std::fill_n(out + 1, N, 0);
    std::copy_n(chars_.data(), length_, out + 1);
  }
  // Reads the stored form; a length byte above the capacity reads as the
  // capacity, so nothing past the field is taken.
  void LoadFrom(const std::uint8_t* in) {
    length_ = static_cast<std::uint8_t>(std::min<std::size_t>(in[0], N));
    std::copy_n(reinterpret_cast<const char*>(in + 1), length_, chars_.data());
  }

 private:
  std::uint8_t length_ = 0;
  std::array<char, N> chars_{};
};

using String255 = CountedString<255>;
