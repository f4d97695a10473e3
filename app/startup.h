// The program's start and end: start-up in a fixed order, the command-line
// parameter, the toolkit defaults every screen relies on, and the exit
// handler that reports an abnormal end and puts the screen and the current
// directory back.
#pragma once

#include <string>
#include <vector>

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
