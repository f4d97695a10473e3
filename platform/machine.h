// Assembles the PC: boots it on a device, resetting every piece of state.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/device.h"

namespace pc {

struct BootOptions {
  std::size_t heap_bytes = 0;  // 0: the default heap
  // The environment the program sees; empty: a copy of the process's.
  std::vector<std::string> environment;
  bool use_process_environment = true;
  // The expanded- and extended-memory drivers' capacity; 0: no driver.
  std::size_t ems_kb = 4096;
  std::size_t xms_kb = 4096;
};

// The options of the program on the terminal: TOVECFG_EMS and TOVECFG_XMS
// give the drivers' kilobytes (0 removes a driver).
BootOptions TerminalBootOptions();

// Runs every drop of state held beside the PC (see DropWithThePc), then
// resets video, BIOS, mouse driver, console, heap, memory drivers, drives,
// swap file, the private directories' fallback, DOS state and the exit chain,
// and makes `device` the PC's display and input.
void Boot(std::unique_ptr<Device> device, const BootOptions& options = {});
// Runs every drop, drops the device (the terminal is restored by its
// destructor) and empties the heap.
void Shutdown();

// A module above the PC whose state holds heap blocks or lists of a run (the
// saved windows, the mouse zones, the GET tables) names the function that
// drops that state; Shutdown and Boot run every one, in no set order, so the
// memory of a run never depends on the runs before it. A drop only frees:
// it needs no booted PC and touches no other module. Returns true, so a
// module registers with the initialiser of a namespace-scope constant.
bool DropWithThePc(void (*drop)());

}  // namespace pc
