#include "platform/terminal_input.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/mouse_driver.h"
#include "platform/terminfo.h"
#include "platform/video.h"

namespace pc {
namespace {

// Bytes read but not decoded yet, at most; past it the terminal waits.
constexpr std::size_t kMaxPending = 64 * 1024;
// Decoded keys that wait beyond the BIOS buffer, at most: room for a pasted
// program name, not for a flood replayed long after.
constexpr std::size_t kMaxTypeAhead = 64;

TerminalFlavour FlavourOf(std::string_view term) {
  if (term.starts_with("rxvt")) return TerminalFlavour::kRxvt;
  if (term.starts_with("linux")) return TerminalFlavour::kLinux;
  return TerminalFlavour::kXterm;
}

std::uint64_t SteadyMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

int EscDelayFromEnvironment(int default_ms, int max_ms) {
  const char* text = std::getenv("TOVECFG_ESCDELAY");
  if (text == nullptr) return default_ms;
  int ms = 0;
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, ms);
  if (error != std::errc() || stop != end || ms < 0) return default_ms;
  return std::min(ms, max_ms);
}

}  // namespace

bool TerminalHungUp(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

void TerminalInput::TakeRawModes() {
  struct termios t {};
  if (tcgetattr(in_fd_, &t) == 0) {
    t.c_iflag &=
        static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK));
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    t.c_cflag = (t.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
    // The screen's writer sends every byte the way it means it: a line feed
    // only moves down.
    t.c_oflag &= static_cast<tcflag_t>(~ONLCR);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &t);
  }
}

void TerminalInput::Start(std::string_view term, bool utf8) {
  KeyDecoder::Options keys{FlavourOf(term), utf8, {}};
  for (const std::string& cap : TerminfoKeyNames())
    if (std::string value = Capability(cap.c_str()); !value.empty())
      keys.terminfo_keys.emplace_back(cap, value);
  decoder_ = KeyDecoder(std::move(keys));
  FamilyModes modes = ModesOf(term);
  mouse_ = modes.mouse;
  paste_on_ = std::move(modes.paste_on);
  paste_off_ = std::move(modes.paste_off);
  esc_delay_ms_ = EscDelayFromEnvironment(kDefaultEscDelayMs, kMaxEscDelayMs);
}

std::string TerminalInput::ModesOn() const { return std::string(MouseOn(mouse_)) + paste_on_; }

std::string TerminalInput::ModesOff() const { return paste_off_ + std::string(MouseOff(mouse_)); }

std::size_t TerminalInput::ReadAvailable() {
  if (pending_.size() >= kMaxPending) return 0;
  char chunk[4096];
  ssize_t n = read(in_fd_, chunk, sizeof chunk);
  // Called once poll said the terminal is readable: nothing to read then is
  // its end when the terminal also says it hung up (rather than a signal
  // handler having drained it meanwhile); an error is its end too.
  if (n == 0 && TerminalHungUp(in_fd_)) input_lost_ = true;
  if (n < 0 && errno != EINTR && errno != EAGAIN) input_lost_ = true;
  if (n <= 0) return 0;
  pending_.append(chunk, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// Moves waiting keys into the keyboard buffer while it has room; true when
// any went. A burst of dropped keys is over once all that waited is in.
bool TerminalInput::DeliverTypeAhead() {
  bool delivered = false;
  while (!type_ahead_.empty() && KeysBuffered() < kKeyBufferWords) {
    auto [key, modifiers] = type_ahead_.front();
    type_ahead_.pop_front();
    SetShiftFlags(static_cast<std::uint8_t>((ShiftFlags() & 0xF0) | modifiers));
    PushKey(key);
    delivered = true;
  }
  if (type_ahead_.empty()) dropping_ = false;
  return delivered;
}

// A decoded key goes to the keyboard buffer, else waits in the type-ahead;
// when that is full too it is dropped, with one bell for the burst, as the
// PC drops keys its full buffer cannot take.
void TerminalInput::TakeKey(const DecodedInput& in) {
  if (type_ahead_.size() < kMaxTypeAhead) {
    type_ahead_.emplace_back(in.key, in.modifiers);
    DeliverTypeAhead();
    return;
  }
  if (!dropping_) bell_();
  dropping_ = true;
}

// A paste that has ended goes to the PC as text, read as typed characters are.
bool TerminalInput::HandOverPaste() {
  std::optional<std::string> text = paste_.TakeEnded();
  if (!text) return false;
  PushPaste(decoder_.PasteText(*text));
  return true;
}

int TerminalInput::WaitLimit(int timeout_ms) const {
  const int left = paste_.MsLeft(SteadyMs());
  if (left < 0) return timeout_ms;
  return timeout_ms < 0 ? left : std::min(timeout_ms, left);
}

void TerminalInput::ExpirePaste() {
  paste_.Expire(SteadyMs());
  HandOverPaste();
}

// Hands decoded events to the keyboard buffer and the mouse driver, in the
// order they came, until the bytes run out, a sequence is unfinished, or one
// mouse report went out. True when anything was delivered. Characters the PC
// cannot take ring the bell, once for what came in one read.
bool TerminalInput::DeliverPending(bool at_end) {
  bool delivered = DeliverTypeAhead();
  bool refused = false;
  std::size_t used = 0;
  incomplete_ = false;
  while (used < pending_.size()) {
    std::string_view rest(pending_.data() + used, pending_.size() - used);
    if (paste_.Active()) {
      used += paste_.Take(rest, SteadyMs());
      delivered = HandOverPaste() || delivered;
      continue;
    }
    DecodedInput in = decoder_.Decode(rest, at_end);
    if (in.kind == DecodedInput::Kind::kNeedMore) {
      incomplete_ = true;
      break;
    }
    if (in.kind == DecodedInput::Kind::kPasteStart) {
      // It queues behind the keys in the keyboard buffer; those still
      // typed ahead go in first.
      if (!type_ahead_.empty()) break;
      paste_.Begin(SteadyMs());
    }
    if (in.kind == DecodedInput::Kind::kKey) {
      TakeKey(in);
      delivered = true;
    } else if (in.kind == DecodedInput::Kind::kRefused) {
      refused = true;
    } else if (in.kind == DecodedInput::Kind::kMouse) {
      // The keys typed before it come first; in a burst being dropped it
      // goes the way of the keys around it.
      if (dropping_) {
        used += in.consumed;
        continue;
      }
      // The program reads a click before keys, so one after a paste with
      // keys around it waits until those keys are read.
      if (!type_ahead_.empty() || (PastesWaiting() && KeysBuffered() > 0)) break;
      SetShiftFlags(static_cast<std::uint8_t>((ShiftFlags() & 0xF0) | in.modifiers));
      MouseReport(in.buttons, std::clamp(in.column, 1, kColumns), std::clamp(in.row, 1, ScreenRowsShown()));
      // The driver keeps one report for the program: a release read in the
      // same gulp as its press waits until the press has been looked at.
      used += in.consumed;
      delivered = true;
      break;
    }
    used += in.consumed;
  }
  pending_.erase(0, used);
  if (refused) bell_();
  return delivered;
}

void TerminalInput::DeliverInput() {
  for (;;) {
    DeliverPending(false);
    if (!incomplete_) return;
    // A sequence has begun: its rest gets the Esc delay to arrive, after
    // which what came is taken as it is (a lone ESC is the Esc key).
    struct pollfd p = {in_fd_, POLLIN, 0};
    if (poll(&p, 1, esc_delay_ms_) > 0 && (p.revents & POLLIN) && ReadAvailable() > 0) continue;
    DeliverPending(true);
    return;
  }
}

bool TerminalInput::DeliverHeldBack() {
  if (pending_.empty() && type_ahead_.empty()) return false;
  bool delivered = DeliverPending(false);
  if (incomplete_) {
    DeliverInput();
    return true;
  }
  return delivered;
}

void TerminalInput::ReadAndDeliver() {
  ReadAvailable();
  DeliverInput();
}

}  // namespace pc
