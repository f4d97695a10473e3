// Keys with the PC keyboard's two-step extended codes, and the one event
// reader that gives menus, dialogs and forms either a key or a mouse click.
#pragma once

#include <cstdint>

#include "toolkit/core/input_event.h"

struct KeyboardState {
  bool ExtendedKeyPending = false;  // GetKey gave the 0 of an extended key
  std::uint8_t PendingScan = 0;     // ... and this is its second half
};
extern KeyboardState Keyboard;

// True when GetKey would not wait.
bool KeyAvailable();
// 0 for the first half of an extended key, its scan code for the second.
std::uint8_t GetKey();
// True when a mouse event or a key is ready.
bool EventAvailable();
// Waits for an event (a mouse event first) and fills `event`.
void ReadEvent(InputEvent& event);

void ResetKeyboardState();
