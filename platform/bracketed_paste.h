// A bracketed paste as its bytes arrive (private to platform/): its text up
// to the closing bracket, bounded in size and in the time it may go without
// input, so that a lost or typed bracket cannot hold the keyboard.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/bios.h"

namespace pc {

class PasteCollector {
 public:
  // Text kept of one paste at most, what the keyboard's pastes may hold;
  // the rest up to its end is read and thrown away.
  static constexpr std::size_t kMaxBytes = kMaxPastedBytes;
  // A paste that goes this long without a byte has ended.
  static constexpr std::uint64_t kIdleMs = 1000;

  // The opening bracket was read at `now_ms`.
  void Begin(std::uint64_t now_ms);
  // The bytes that come now belong to a paste (its text, or what is thrown
  // away beyond the bound).
  bool Active() const { return state_ != State::kOff; }
  // Takes from the front of `bytes` what belongs to the paste, up to and
  // including its closing bracket; the count taken.
  std::size_t Take(std::string_view bytes, std::uint64_t now_ms);
  // Ends the paste once it has gone kIdleMs without a byte.
  void Expire(std::uint64_t now_ms);
  // Milliseconds until Expire would end the paste; -1 when none runs.
  int MsLeft(std::uint64_t now_ms) const;
  // The text (the bytes between the brackets) of a paste that has ended,
  // once.
  std::optional<std::string> TakeEnded();

 private:
  enum class State { kOff, kCollecting, kDiscarding };
  void Keep(std::string_view bytes);
  void End();

  State state_ = State::kOff;
  std::string text_;
  std::size_t matched_ = 0;  // bytes of the closing bracket seen so far
  std::uint64_t last_ms_ = 0;
  std::optional<std::string> ended_;
};

}  // namespace pc
