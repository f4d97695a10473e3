#include "platform/bios.h"

#include <deque>
#include <utility>

#include "platform/device.h"
#include "platform/mouse_driver.h"

namespace pc {
namespace {

constexpr int kIdlePollMs = 10;  // how long an empty peek gives the processor away
constexpr std::uint64_t kMsPerDay = 24ull * 3600 * 1000;

struct QueuedPaste {
  Paste paste;
  int keys_ahead = 0;  // keys in the buffer that came before it
};

struct Keyboard {
  std::deque<KeyWord> buffer;
  std::uint8_t shift_flags = 0x20;  // Num Lock on, as a PC boots
  bool wait_follows = false;        // an empty peek skips its pause
  std::deque<QueuedPaste> pastes;
  std::size_t pasted_bytes = 0;  // the text of `pastes`
  bool paste_arrived = false;    // not yet seen by a wait
  bool dropping_pastes = false;  // a paste found no room, and the bell rang
};

Keyboard& Kbd() {
  static Keyboard keyboard;
  return keyboard;
}

// A mouse report wakes one wait: the flag is consumed here, so a report that
// arrived during an earlier peek is not slept through.
bool InputReady() {
  if (MouseReportArrived()) {
    ClearMouseReportArrived();
    return true;
  }
  if (std::exchange(Kbd().paste_arrived, false)) return true;
  return !Kbd().buffer.empty();
}

// Ticks from now until `tick`, counting across midnight; 0 when the tick has
// passed (a deadline up to half a day behind counts as passed).
std::uint32_t TicksUntil(std::uint32_t tick) {
  std::uint32_t ahead = (tick + kTicksPerDay - Ticks() % kTicksPerDay) % kTicksPerDay;
  return ahead > kTicksPerDay / 2 ? 0 : ahead;
}

}  // namespace

bool PeekKey(KeyWord* key) {
  if (Kbd().buffer.empty() && Booted() && !Kbd().wait_follows) CurrentDevice().IdlePoll(kIdlePollMs);
  if (Kbd().buffer.empty()) return false;
  if (key) *key = Kbd().buffer.front();
  return true;
}

RealWaitFollows::RealWaitFollows() : outer_(Kbd().wait_follows) { Kbd().wait_follows = true; }
RealWaitFollows::~RealWaitFollows() { Kbd().wait_follows = outer_; }

KeyWord ReadKey() {
  while (Kbd().buffer.empty()) WaitInput();
  DropPastes();
  for (QueuedPaste& queued : Kbd().pastes) --queued.keys_ahead;
  KeyWord key = Kbd().buffer.front();
  Kbd().buffer.pop_front();
  return key;
}

void PushKey(KeyWord key) {
  if (KeysBuffered() >= kKeyBufferWords) {
    Beep();
    return;
  }
  Kbd().buffer.push_back(key);
}

int KeysBuffered() { return static_cast<int>(Kbd().buffer.size()); }

void PushPaste(Paste paste) {
  Keyboard& kbd = Kbd();
  if (paste.text.size() > kMaxPastedBytes - kbd.pasted_bytes) {
    if (!std::exchange(kbd.dropping_pastes, true)) Beep();
    return;
  }
  kbd.dropping_pastes = false;
  kbd.pasted_bytes += paste.text.size();
  kbd.pastes.push_back({std::move(paste), KeysBuffered()});
  kbd.paste_arrived = true;
}

bool PastePending() { return !Kbd().pastes.empty() && Kbd().pastes.front().keys_ahead == 0; }

Paste TakePaste() {
  if (!PastePending()) return {};
  Keyboard& kbd = Kbd();
  Paste paste = std::move(kbd.pastes.front().paste);
  kbd.pastes.pop_front();
  kbd.pasted_bytes -= paste.text.size();
  kbd.dropping_pastes = false;  // there is room again
  return paste;
}

void DropPastes() {
  while (PastePending()) TakePaste();
}

bool PastesWaiting() { return !Kbd().pastes.empty(); }

std::uint8_t ShiftFlags() { return Kbd().shift_flags; }
void SetShiftFlags(std::uint8_t flags) { Kbd().shift_flags = flags; }

std::uint32_t Ticks() {
  if (!Booted()) return 0;
  std::uint64_t ms = CurrentDevice().NowMs() % kMsPerDay;
  return static_cast<std::uint32_t>(ms * kTicksPerDay / kMsPerDay);
}

void WaitInputUntil(std::uint32_t tick) {
  if (!Booted()) return;
  while (!InputReady()) {
    std::uint32_t left = TicksUntil(tick);
    if (left == 0) return;
    // One tick is 86400000 / 1573040 ms; round up so the deadline is reached.
    std::uint64_t ms = (static_cast<std::uint64_t>(left) * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay;
    CurrentDevice().WaitInput(static_cast<int>(ms));
  }
}

void WaitInput() {
  if (!Booted()) return;
  while (!InputReady()) CurrentDevice().WaitInput(-1);
}

void Delay(unsigned ms) {
  if (Booted()) CurrentDevice().Sleep(ms);
}

void Sound(unsigned hz) {
  if (Booted()) CurrentDevice().SoundOn(hz);
}

void NoSound() {
  if (Booted()) CurrentDevice().SoundOff();
}

void Beep() {
  if (Booted()) CurrentDevice().Bell();
}

void ResetKeyboard() { Kbd() = Keyboard{}; }

}  // namespace pc
