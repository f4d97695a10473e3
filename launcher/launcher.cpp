#include "launcher/launcher.h"

LauncherState Launcher;

void InitLauncher() { Launcher = LauncherState{}; }

void SetSwapMessages(std::uint8_t on) { Launcher.SwapMessages = on; }

std::int16_t RunSwapped(std::string_view, bool, const SwapStatusProc&, std::string_view) {
  // Until swapping exists no swap space can be reserved, so nothing runs.
  return -5;
}
