// Start-up and exit of the data-entry engine.
#pragma once

#include <cstdint>

struct FormsInitState {
  std::uint16_t StartCursorShape = 0x0607;  // restored at program end
};
extern FormsInitState FormsInit;

// Opens GET level 1, settles the colours, cursor shapes and screen segment,
// and joins the exit chain with ToolkitExit. Error 217 "For GET table
// [SAYGET4]" when fewer than 512 bytes are free.
void ToolkitInit();
// Releases the fields of every level, innermost first, and shows the cursor
// in its start-up shape.
void ToolkitExit();
