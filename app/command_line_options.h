// The command line's options: --help, --version, and the settings of TOVE.CFG
// and ZUB.CFG shown, changed, and given back as text without a terminal. The
// one-parameter command line of the interactive program keeps what it
// accepted before: a directory of that name always wins, then NEW or new;
// only a first parameter that is one of these options (-h, or one beginning
// with "--") and names no directory comes here. Anything else, an unknown
// option too, goes to the interactive program.
#pragma once

#include <string>
#include <vector>

// Exit codes of the options.
constexpr int kOptionsDone = 0;
constexpr int kOptionsFileFailed = 1;  // a file missing or unreadable, or unwritable output
constexpr int kOptionsBadUsage = 2;    // a bad option, name or value

// True when the parameters (without the program name) ask for an option.
bool WantsCommandLineOptions(const std::vector<std::string>& parameters);

// Runs the options on a booted PC, which needs no screen; appends what was
// asked for to `out` and every complaint to `err`; returns the exit code.
int RunCommandLineOptions(const std::vector<std::string>& parameters, std::string& out, std::string& err);
