// The terminal type's entry in the terminfo database, for the terminal
// device's pieces (private to platform/): its strings, flags and numbers,
// parameters put in, and padding done into our own buffer. The database is
// the only part of the terminal library the device uses.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// Loads the entry of `term` (nullptr: $TERM) for the terminal on `fd`;
// false, with the reason in `error`, when there is none to load.
bool LoadTerminfo(const char* term, int fd, std::string& error);
// Frees the loaded entry; nothing when none is loaded.
void UnloadTerminfo();
// The loaded entry's name (empty when none).
std::string_view TerminfoName();

// A terminfo string, or empty when the terminal has none.
std::string Capability(const char* name);
bool CapabilityFlag(const char* name);
// A number, or -1 when the terminal has none.
int CapabilityNumber(const char* name);

// `cap` with its parameters put in (still with its padding).
std::string WithParameters(const std::string& cap, int p1, int p2 = 0);

// Appends `cap` to `out` as the terminal wants it sent: its delays as pad
// characters where they are mandatory, or where the terminal has no flow
// control and the line is at its padding speed, and left out otherwise.
void AppendPadded(std::string& out, const std::string& cap);
// The capability with its padding, as a string of its own.
std::string Padded(const std::string& cap);

// Padding ("$<5>") is for the padding routine; bytes written past it (in a
// signal handler, say) go without.
std::string WithoutPadding(std::string text);

}  // namespace pc
