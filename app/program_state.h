// What the program's screens share: the program's own state, filled at
// start-up, and the small helpers every screen uses (the program's cursor, a
// key waited for and the buffer drained).
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/core/counted_string.h"

struct ProgramState {
  bool FirstPass = true;
  bool EditorConfigChanged = false;
  bool CommandConfigChanged = false;
  CountedString<79> StartDirectory;
  // The start directory uncut, for changing back: Unix paths outgrow 79.
  std::string StartDirectoryPath;
  String255 ShellPrompt;
  std::uint16_t StartVideoMode = 3;
  std::uint8_t StartTextAttr = 0x07;
  CountedString<79> BlankHelpLine;
  std::uint8_t HelpLineRow = 25;
  // The process's exit status, which the exit handler leaves in force.
  int EndStatus = 0;
  // The report that ended the program, to be written once more on standard
  // error when the terminal has been given back, so that it outlives the
  // screen; empty when the program ended normally.
  std::string LastingReport;
};
extern ProgramState Program;
// The state before start-up fills it.
void ResetProgram();

// Waits for a key without taking it.
void WaitForKey();
// Waits for a key without taking it, then throws away every key waiting.
void WaitKeyAndDrain();

// The program's own cursor switches. They differ from the data-entry
// toolkit's cursor routines (whose hidden shape is another), hence their own
// namespace.
namespace tovecfg {
void CursorOff();  // shape 0x2607: start line with bit 5 set hides it
void CursorOn();   // shape 0x0506
}  // namespace tovecfg
