// The Dos command: the command processor in the same terminal, with the
// program swapped out, and the environment every child gets.
#pragma once

#include <string_view>

// Builds the child environment: `assignment` (the PROMPT assignment) first,
// then every other variable of the current environment in its order, in the
// platform's block format, and makes it the program's own environment. Ends
// the program with "Insufficient memory" when the heap cannot hold it.
void BuildChildEnvironment(std::string_view assignment);

// The main menu's Dos command.
void DosShell();

// Writes one line of the Dos screen: its title, the launcher's, and the
// launcher's result.
void WriteDosLine(std::string_view line);
