// The program's start and end: start-up in a fixed order, the command-line
// parameter, the toolkit defaults every screen relies on, and the exit
// handler that reports an abnormal end and puts the screen and the current
// directory back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
};
extern ProgramState Program;

// Runs the program with its command-line parameters (without the program
// name). Never returns: the program ends through pc::Halt.
[[noreturn]] void TovecfgMain(const std::vector<std::string>& parameters);

// The start-up steps, in the order TovecfgMain runs them.
void InitSubsystems();
void InitProgramState();
void SetLauncherSettings();
void SetToolkitDefaults();
// Changes into the parameter's directory, or creates both files for "NEW";
// aborts the program on anything else.
void HandleCommandLine(const std::vector<std::string>& parameters);

// Installed as the program's exit procedure at start-up.
void ExitHandler();

// Waits for a key without taking it, then throws away every key waiting.
void WaitKeyAndDrain();

// The program's own cursor switches. They differ from the data-entry
// toolkit's cursor routines (whose hidden shape is another), hence their own
// namespace.
namespace tovecfg {
void CursorOff();  // shape 0x2607: start line with bit 5 set hides it
void CursorOn();   // shape 0x0506
}  // namespace tovecfg
