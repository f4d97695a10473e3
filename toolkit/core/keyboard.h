// Keys with the PC keyboard's two-step extended codes, and the one event
// reader that gives menus, dialogs and forms either a key or a mouse click.
#pragma once

#include <cstdint>

// One key or mouse event: 10 bytes when stored, fields in this order. A key
// event sets Shift, Kind, Code and Char only; the rest keep their values.
struct InputEvent {
  std::uint8_t Shift = 0;        // BIOS shift flags when read
  std::uint8_t Kind = 0;         // 1 key, 2 mouse, 0 none
  std::uint8_t Code = 0;         // key: scan code of an extended key, else 0; mouse: screen column
  std::uint8_t Char = 0;         // key: the character, 0 for an extended key; mouse: screen row
  std::uint8_t WindowCol = 0;    // mouse: column within the current text window, from 1
  std::uint8_t WindowRow = 0;    // mouse: row within the current text window, from 1
  std::uint8_t Buttons = 0;      // mouse: event bits (see mouse.h)
  std::int16_t ZoneId = 0;       // mouse: identifier of the zone hit
  std::uint8_t DoubleClick = 0;  // mouse: 1 for a release soon after one in the same zone
  bool operator==(const InputEvent&) const = default;
};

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
