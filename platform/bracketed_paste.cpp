/*
 * Cuts the text of one paste out of a byte stream that arrives in pieces. Begin opens it, Take or
 * Expire closes it through End, and TakeEnded hands the text over once. Bytes that match the
 * closing bracket are held back as a count in matched_, not stored, until the match completes or
 * breaks.
 */
#include "platform/bracketed_paste.h"

#include <utility>

namespace pc {
namespace {
constexpr std::string_view kClosingBracket = "\x1b[201~";
}  // namespace

void PasteCollector::Begin(std::uint64_t now_ms) {
  state_ = State::kCollecting;
  text_.clear();
  matched_ = 0;
  last_ms_ = now_ms;
}

// Past the bound the paste has ended for the program; its remaining bytes
// are still its own and go nowhere.
void PasteCollector::Keep(std::string_view bytes) {
  if (state_ != State::kCollecting) return;
  // Cannot underflow: text_ is cut at kMaxBytes below and starts empty.
  const std::size_t room = kMaxBytes - text_.size();
  text_.append(bytes.substr(0, room));
  if (bytes.size() > room) {
    ended_ = std::exchange(text_, {});
    state_ = State::kDiscarding;
  }
}

void PasteCollector::End() {
  if (state_ == State::kCollecting) ended_ = std::exchange(text_, {});
  state_ = State::kOff;
  matched_ = 0;
}

std::size_t PasteCollector::Take(std::string_view bytes, std::uint64_t now_ms) {
  if (!Active()) return 0;
  if (!bytes.empty()) last_ms_ = now_ms;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == kClosingBracket[matched_]) {
      if (++matched_ == kClosingBracket.size()) {
        End();
        return i + 1;
      }
      continue;
    }
    // A bracket broken off was text after all.
    Keep(kClosingBracket.substr(0, matched_));
    // ESC occurs only at the bracket's start, so a broken match needs no further look back: after
    // ESC [ another ESC simply restarts at 1.
    matched_ = c == kClosingBracket[0] ? 1 : 0;
    if (matched_ == 0) Keep(std::string_view(&c, 1));
  }
  return bytes.size();
}

void PasteCollector::Expire(std::uint64_t now_ms) {
  if (!Active() || now_ms - last_ms_ < kIdleMs) return;
  Keep(kClosingBracket.substr(0, matched_));
  End();
}

int PasteCollector::MsLeft(std::uint64_t now_ms) const {
  if (!Active()) return -1;
  const std::uint64_t idle = now_ms - last_ms_;
  return idle >= kIdleMs ? 0 : static_cast<int>(kIdleMs - idle);
}

std::optional<std::string> PasteCollector::TakeEnded() { return std::exchange(ended_, std::nullopt); }

}  // namespace pc
