// Keys with the PC keyboard's two-step extended codes, and the one event
// reader that gives menus, dialogs and forms either a key or a mouse click.
#pragma once

#include <cstdint>

#include "platform/bios.h"
#include "toolkit/core/input_event.h"

struct KeyboardState {
  bool ExtendedKeyPending = false;  // GetKey gave the 0 of an extended key
  std::uint8_t PendingScan = 0;     // ... and this is its second half
  pc::Paste Pasted;                 // the text of the last paste event
};
extern KeyboardState Keyboard;

// True when GetKey would not wait.
bool KeyAvailable();
// 0 for the first half of an extended key, its scan code for the second.
std::uint8_t GetKey();
// True when a mouse event, a paste or a key is ready.
bool EventAvailable();
// Waits for an event (a mouse event first, then a paste, which came before
// every key still waiting) and fills `event`.
void ReadEvent(InputEvent& event);

void ResetKeyboard();
