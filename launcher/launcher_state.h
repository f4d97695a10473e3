// The launcher's settings and the reservation it holds between reserving
// swap space and releasing it. Apart from the launcher's operations, so the
// resident core can read them without including the launcher that runs it.
#pragma once

#include <cstdint>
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
  // Writes a line of the screen the shell starts on: the program's own
  // writer of that screen, handed at start-up (none: the line is not
  // written).
  void (*WriteLine)(std::string_view line) = nullptr;
};
extern LauncherState Launcher;
