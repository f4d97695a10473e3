// The record of one key or mouse event, as the keyboard and the mouse make it
// and menus, dialogs and forms receive it from ReadEvent.
#pragma once

#include <cstdint>

#include "toolkit/core/key_codes.h"

// One key or mouse event, or a paste: 10 bytes when stored, fields in this
// order. A key event sets Shift, Kind, Code and Char only; the rest keep
// their values. A paste sets the same four, Code and Char to 0; its text is
// not in the record (keyboard.h).
struct InputEvent {
  std::uint8_t Shift = 0;        // BIOS shift flags when read
  std::uint8_t Kind = kNoEvent;  // an EventKind
  std::uint8_t Code = 0;         // key: scan code of an extended key, else 0; mouse: screen column
  std::uint8_t Char = 0;         // key: the character, 0 for an extended key; mouse: screen row
  std::uint8_t WindowCol = 0;    // mouse: column within the current text window, from 1
  std::uint8_t WindowRow = 0;    // mouse: row within the current text window, from 1
  std::uint8_t Buttons = 0;      // mouse: event bits (see mouse.h)
  std::int16_t ZoneId = 0;       // mouse: identifier of the zone hit
  std::uint8_t DoubleClick = 0;  // mouse: 1 for a release soon after one in the same zone
  bool operator==(const InputEvent&) const = default;
};
