// BIOS keyboard, timer and speaker services.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pc {

// One word of the keyboard buffer: the scan code and the character.
struct KeyWord {
  std::uint8_t scan = 0;
  std::uint8_t ch = 0;
  bool operator==(const KeyWord&) const = default;
};

// Keyboard buffer (interrupt 16h functions 10h/11h). Peek does not wait; when
// the buffer is empty it gives the processor back for a moment (the display
// is brought up to date and the device waits briefly for input).
bool PeekKey(KeyWord* key = nullptr);
// While one lives, a peek at an empty buffer does not give the processor away:
// its caller waits for input for real right after, and a pause first would
// only cost a wake-up.
class RealWaitFollows {
 public:
  RealWaitFollows();
  ~RealWaitFollows();
  RealWaitFollows(const RealWaitFollows&) = delete;
  RealWaitFollows& operator=(const RealWaitFollows&) = delete;

 private:
  bool outer_;
};
// Waits for a key. The pastes that came before it are dropped: the reader
// passed them by for the key.
KeyWord ReadKey();
// For devices: a key arrives from the keyboard. The buffer holds
// kKeyBufferWords words like the BIOS's (16 slots, one kept free); a key
// arriving at a full buffer is dropped with a bell.
constexpr int kKeyBufferWords = 15;
void PushKey(KeyWord key);
int KeysBuffered();

// Text the terminal marked as pasted: code page 437 characters for a field,
// never keys. `lost`: characters of it the PC has no character for.
struct Paste {
  std::string text;
  bool lost = false;
};
// The pastes waiting hold this much text in all, at most.
constexpr std::size_t kMaxPastedBytes = 64 * 1024;
// For devices: a paste arrives after the keys already in the buffer and
// before those that come later; pastes wait in the order they came. One
// that does not fit beside those waiting is dropped, with one bell for the
// pastes dropped until one fits or one leaves. It wakes one wait for input,
// as a mouse report does.
void PushPaste(Paste paste);
// A paste waits with no key before it: it is what comes next.
bool PastePending();
// The paste that comes next (an empty one when PastePending is false).
Paste TakePaste();
// Drops the pastes that come before the next key.
void DropPastes();
// Any paste waits, with keys before it or not.
bool PastesWaiting();

// Shift-flags byte 0040:0017: 0x01 right shift, 0x02 left shift, 0x04 ctrl,
// 0x08 alt, 0x10 scroll lock, 0x20 num lock, 0x40 caps lock, 0x80 insert.
std::uint8_t ShiftFlags();
void SetShiftFlags(std::uint8_t flags);

// Timer ticks since midnight (0040:006C), 18.2 a second; wraps to 0 after
// kTicksPerDay ticks.
constexpr std::uint32_t kTicksPerDay = 0x1800B0;
std::uint32_t Ticks();

// Blocks until input is ready (a key in the buffer or a mouse report) or the
// tick counter reaches `tick` (taking the midnight wrap into account). Loops
// that poll until a deadline call this first so a waiting program sleeps.
void WaitInputUntil(std::uint32_t tick);
// Blocks until input is ready, however long that takes.
void WaitInput();

// Millisecond delay.
void Delay(unsigned ms);
// Speaker: Sound starts a tone, NoSound stops it; a tone rings the terminal
// bell. Beep is the bell character's sound.
void Sound(unsigned hz);
void NoSound();
void Beep();

void ResetKeyboard();

}  // namespace pc
