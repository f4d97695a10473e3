// The launcher that runs a child program while the program's memory is
// swapped out. Only its settings live here so far; the Dos command builds
// the launcher itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

struct LauncherState {
  std::uint8_t UseEms = 1;             // expanded memory may hold the image
  std::uint8_t UseXms = 0;             // extended memory may hold the image
  std::uint8_t EmsFirst = 1;           // try EMS even when XMS has room
  std::uint8_t QuietMemorySwap = 1;    // no swap messages when EMS or XMS holds it
  std::uint8_t FloppySwapAllowed = 0;  // a swap file may go on a floppy
  std::uint8_t HideSwapFile = 1;       // swap file hidden and system
  std::uint8_t SwapMessages = 1;       // "Swapping out..." / "Swapping in..."
};
extern LauncherState Launcher;

// The settings back at their start values.
void InitLauncher();

void SetSwapMessages(std::uint8_t on);

using SwapStatusProc = std::function<void(std::uint8_t stage, std::uint16_t value)>;

// Runs `command` (through COMSPEC when use_shell, or when it is empty) with
// the program swapped out. 0: the child ran; -5: no swap space, nothing run;
// 1: swapping out failed; otherwise the system's error number.
std::int16_t RunSwapped(std::string_view command, bool use_shell, const SwapStatusProc& status,
                        std::string_view swap_file);
