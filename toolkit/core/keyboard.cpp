#include "toolkit/core/keyboard.h"

#include "platform/bios.h"
#include "toolkit/core/mouse.h"

KeyboardState Keyboard;

namespace {
// The enhanced keyboard's grey keys carry this character with their scan code.
constexpr std::uint8_t kGreyKeyPrefix = 0xE0;

bool IsExtended(pc::KeyWord key) { return key.ch == 0 || (key.ch == kGreyKeyPrefix && key.scan != 0); }
}  // namespace

void ResetKeyboard() { Keyboard = KeyboardState{}; }

bool KeyAvailable() { return Keyboard.ExtendedKeyPending || pc::PeekKey(); }

std::uint8_t GetKey() {
  {
    const pc::RealWaitFollows wait_follows;
    while (!KeyAvailable()) pc::WaitInput();
  }
  if (Keyboard.ExtendedKeyPending) {
    // The second half ends the pair whatever it is: a word of two zeros
    // (Ctrl-Break) must not leave a half pending for ever.
    Keyboard.ExtendedKeyPending = false;
    return Keyboard.PendingScan;
  }
  const pc::KeyWord key = pc::ReadKey();
  if (!IsExtended(key)) return key.ch;
  Keyboard.ExtendedKeyPending = true;
  Keyboard.PendingScan = key.scan;
  return 0;
}

bool EventAvailable(PasteUse pastes) {
  if (pastes == PasteUse::kDrop) pc::DropPastes();
  // The report is interpreted first so a waiting click is never left behind a key.
  const bool mouse_event = MouseEventPending();
  return mouse_event || (pastes == PasteUse::kTake && pc::PastePending()) || KeyAvailable();
}

void ReadEvent(InputEvent& event, PasteUse pastes) {
  const pc::RealWaitFollows wait_follows;
  for (;;) {
    while (!EventAvailable(pastes)) pc::WaitInput();
    // The second half of a key read halfway goes first; then a paste, which
    // came before any click waiting (the terminal holds a click back while
    // keys come between them).
    if (pastes == PasteUse::kTake && !Keyboard.ExtendedKeyPending && pc::PastePending()) {
      event.Kind = kPasteEvent;
      event.Shift = pc::ShiftFlags();
      event.Code = 0;
      event.Char = 0;
      Keyboard.Pasted = pc::TakePaste();
      return;
    }
    if (MouseEventPending()) {
      event = TakeMouseEvent();
      return;
    }
    if (KeyAvailable()) break;
  }
  event.Kind = kKeyEvent;
  event.Shift = pc::ShiftFlags();
  const std::uint8_t code = GetKey();
  if (code != 0) {
    event.Code = 0;
    event.Char = code;
  } else {
    event.Code = GetKey();
    event.Char = 0;
  }
  Mouse.Pending = InputEvent{};
}
