// The READ's state shared with callers, and the GET levels a READ and the
// procedures it calls run at.
#pragma once

#include <bitset>
#include <cstdint>

#include "toolkit/forms/get_table.h"

// State of the READ shared with callers and called procedures.
struct ReadState {
  // 0 or below: the form was accepted; above 0: abandoned.
  std::int8_t ReadResult = 0;
  std::uint8_t LastKey = 0;
  bool EndReadRequest = false;
  bool JumpRequest = false;
  // Keys that end a READ at once: characters, scan code + 128, or edit codes.
  // Keeps its value from one READ to the next.
  std::bitset<256> TerminateKeys;
};
extern ReadState Reads;

// Start-up state: no terminate keys, no requests.
void ResetReads();

// Opens level GetLevel + 1 with an empty table; errors 220 and 217.
void PushGetLevel();
void PopGetLevel();
