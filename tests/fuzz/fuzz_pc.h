// The fuzz targets' machine: a fresh headless PC for every input, with the
// toolkit started, whose keyboard never runs dry. Once the input's keys are
// used up it keeps typing Ctrl-Q and Esc, the keys that leave every loop; a
// program that still waits after that many of them hangs, and the target
// stops there.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/bios.h"

namespace fuzz {

// Bytes of the input taken from the front, as the targets split it.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t b = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return b;
  }
  // Up to the next zero byte (dropped) or the end.
  std::string_view Text() {
    std::size_t n = 0;
    while (n < bytes_.size() && bytes_[n] != 0) ++n;
    std::string_view text(reinterpret_cast<const char*>(bytes_.data()), n);
    bytes_ = bytes_.subspan(std::min(n + 1, bytes_.size()));
    return text;
  }
  std::span<const std::uint8_t> Rest() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
};

// Runs `body` on a fresh PC whose script is `keys`, read as (scan, character)
// pairs, then the endless Ctrl-Q and Esc, taking turns with the characters of
// `answers` (the keys a dialog was told to wait for). Errors come through the
// toolkit's reporter and end the run like a halt; anything else escaping is a
// finding.
void RunOnFreshPc(std::span<const std::uint8_t> keys, const std::function<void()>& body,
                  std::string_view answers = {});

}  // namespace fuzz
