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
// Its wait is a real one, as ReadEvent's.
std::uint8_t GetKey();
// What an event read does with a paste: text is for the field the READ
// edits, so every other reader passes it by.
enum class PasteUse { kDrop, kTake };
// True when a mouse event or a key is ready, or a paste for kTake. With
// kDrop the pastes that come before the next key are dropped here.
bool EventAvailable(PasteUse pastes = PasteUse::kDrop);
// Waits for an event and fills `event`: the second half of an extended key,
// else (kTake) a paste that came before every key still waiting, else a
// mouse event, else a key. The wait is a real one: an empty look at the
// keyboard gives nothing away first.
void ReadEvent(InputEvent& event, PasteUse pastes = PasteUse::kDrop);

void ResetKeyboard();
