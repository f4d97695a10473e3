// The terminal device: shows the PC's text screen on the controlling terminal
// through the terminfo database and turns the terminal's keys and mouse reports into the
// PC's keyboard words and mouse driver reports.
//
// Environment:
//   TOVECFG_ESCDELAY  milliseconds to wait after a lone Esc byte before it
//                     counts as the Esc key (default 25, 0 to 1000).
//   TOVECFG_MONO      set to 1 to show the monochrome display on a colour
//                     terminal.
#pragma once

#include <memory>

#include "platform/device.h"

namespace pc {

// Where the terminal is: its file descriptors and its type.
struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  const char* term = nullptr;  // terminfo name; nullptr: $TERM
};

// Takes over the terminal (alternate screen, raw input, mouse reporting) and
// installs the signal handlers that give it back. Its characters are those
// of the locale UseCharacterLocale chose (platform/locale_text.h), which its
// caller chooses first. Returns nullptr, with a
// message on stderr, when stdin or stdout is not a terminal or the terminal
// cannot be used. The device's destructor restores the terminal.
// Only one terminal device can be open at a time.
std::unique_ptr<Device> MakeTerminalDevice();
std::unique_ptr<Device> MakeTerminalDevice(const TerminalOptions& options);

// True when standard input and output are both a terminal, the first thing
// the terminal device needs.
bool HasTerminal();

// Puts the terminal back the way the program found it (modes, mouse
// reporting, cursor, colours, normal screen) using only async-signal-safe
// calls; does nothing when no terminal device is active. For the signal
// handlers, and for anyone who must leave in a hurry.
void RestoreTerminalNow();

}  // namespace pc
