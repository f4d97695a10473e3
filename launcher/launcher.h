// The launcher that runs a child program while the program's memory is
// swapped out to expanded memory, extended memory or a swap file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "launcher/launcher_state.h"

// Settings back at their start values, nothing reserved, the XMS driver
// looked for; joins the exit chain to release a reservation left at the end.
void ResetLauncher();

void SetSwapMessages(std::uint8_t on);

// The program's writer of the lines of the screen the shell starts on; the
// launcher says through it that the shell runs without its hooks.
void SetLauncherLineWriter(void (*write_line)(std::string_view line));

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
