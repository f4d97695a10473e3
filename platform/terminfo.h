// The terminal type's strings from its terminfo entry, for the terminal
// device's pieces (private to platform/). The terminal library must have
// set up the terminal (newterm) first.
#pragma once

#include <string>

namespace pc {

// A terminfo string, or empty when the terminal has none.
std::string Capability(const char* name);

// Padding ("$<5>") is for the terminal library's own output routine; bytes
// written past it go without.
std::string WithoutPadding(std::string text);

}  // namespace pc
