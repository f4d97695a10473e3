// The terminal as the program found it, and the way back to it that a
// signal handler can take (private to platform/).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pc {

// How long giving the terminal back waits for a terminal that takes its
// bytes slowly (its description left non-blocking, its reader stalled).
constexpr int kRestoreWaitMs = 1000;

// Reads the terminal's settings, to be put back on the way out; false when
// the terminal has none to read.
bool SaveTerminalSettings(int in_fd);

// The bytes that undo the program's modes on the terminal (cut to the room
// kept for them) and the descriptors the restore uses.
void PrepareRestore(int in_fd, int out_fd, std::string_view bytes);

// Whether the program has the terminal, so that RestoreSavedTerminal has
// something to give back; a stop's handler clears it behind the device's back.
void SetRestoreArmed(bool armed);
bool RestoreArmed();

// Writes the prepared bytes (waiting up to kRestoreWaitMs), throws away input in flight and puts the saved
// settings back, once per arming. Async-signal-safe: reads only what
// PrepareRestore and SaveTerminalSettings left.
void RestoreSavedTerminal();

// Puts the saved settings back on `in_fd` for someone else's turn at the
// terminal (a suspend, the shell); they stay saved for the way out.
void LendTerminalSettings(int in_fd);

// Puts the saved settings back on `in_fd` and forgets them (the device's
// last step); nothing when none were saved.
void PutBackTerminalSettings(int in_fd);

// Mouse reports already on their way arrive within moments of reporting
// being switched off; reads them away so that none reaches a shell.
void DrainInput(int fd);

// The terminal modes the program turns on for as long as it has the
// terminal, each with what turns it off: one entry per mode.
class TerminalModes {
 public:
  void Add(std::string_view on, std::string_view off) { modes_.emplace_back(on, off); }
  // All of them on, in the order they were added.
  std::string OnBytes() const;
  // All of them off, the last added first.
  std::string OffBytes() const;

 private:
  std::vector<std::pair<std::string, std::string>> modes_;
};

}  // namespace pc
