// The launcher that runs a child program while the program's memory is
// swapped out to expanded memory, extended memory or a swap file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class SwapTarget { kNone, kEms, kXms, kFile };

struct LauncherState {
  std::uint8_t UseEms = 1;             // expanded memory may hold the image
  std::uint8_t UseXms = 0;             // extended memory may hold the image
  std::uint8_t EmsFirst = 1;           // try EMS even when XMS has room
  std::uint8_t QuietMemorySwap = 1;    // no swap messages when EMS or XMS holds it
  std::uint8_t FloppySwapAllowed = 0;  // a swap file may go on a floppy
  std::uint8_t HideSwapFile = 1;       // swap file hidden and system (no such thing on Unix)
  std::uint8_t SwapMessages = 1;       // "Swapping out..." / "Swapping in..."

  SwapTarget Target = SwapTarget::kNone;
  std::uint32_t SwapBytes = 0;
  std::uint16_t SwapHandle = 0;  // EMS handle or XMS block
  std::uint16_t EmsFrame = 0;
  int SwapFileHandle = -1;
  std::string SwapFilePath;
  int SwapFileToken = -1;  // the swap file's place among the temporary paths
  bool XmsDriver = false;
  std::int16_t LaunchResult = 0;
};
extern LauncherState Launcher;

// Settings back at their start values, nothing reserved, the XMS driver
// looked for; joins the exit chain to release a reservation left at the end.
void InitLauncher();

void SetSwapMessages(std::uint8_t on);

using SwapStatusProc = std::function<void(std::uint8_t stage, std::uint16_t value)>;

// Runs `command` (through the command processor when use_shell, or when it
// is empty) with the program swapped out. 0: the child ran; -5: no swap
// space, nothing run; 1: swapping out or shrinking failed, nothing run;
// otherwise the DOS error number of the failed start. Ends the program with
// exit code 1 when its memory cannot be brought back.
std::int16_t RunSwapped(std::string_view command, bool use_shell, const SwapStatusProc& status,
                        std::string_view swap_file);

// Reserves room for the heap's used part: EMS, XMS or the swap file.
bool ReserveSwapSpace(const std::string& swap_file);
void ReleaseSwapSpace();
