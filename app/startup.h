// The program's start and end: start-up in a fixed order, the command-line
// parameter, the toolkit defaults every screen relies on, and the exit
// handler that reports an abnormal end and puts the screen and the current
// directory back.
#pragma once

#include <optional>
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
// Changes into the parameter's directory, or creates both files for "NEW"
// (the program ends, nothing written, when the user gives that up at a busy
// lock); aborts the program on anything else, with exit status 2.
void HandleCommandLine(const std::vector<std::string>& parameters);

// The exit status of the abort on a parameter that is neither a directory
// nor NEW.
constexpr int kInvalidParameterStatus = 2;
// The parameter the interactive program takes: the first, or the one after a
// first "--" (which ends the options); none without one.
std::optional<std::string> ProgramParameter(const std::vector<std::string>& parameters);
// True for a parameter that can only end in the abort: no directory, and
// neither NEW nor new.
bool IsInvalidParameter(const std::string& parameter);
// The abort's words for standard error, with the parameter made safe to show.
std::string InvalidParameterReport(const std::string& parameter);

// Installed as the program's exit procedure at start-up.
void ExitHandler();
