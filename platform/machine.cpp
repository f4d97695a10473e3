/*
 * Boots the PC on a device and takes it down again by driving the platform modules' own reset
 * functions in a fixed order. Boot and Shutdown both start with the registered drops, while the
 * heap that state was allocated from still stands. Boot then installs the device, because later
 * steps ask it about colour, mouse and real time.
 */
#include "platform/machine.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/mouse_driver.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/swap_file.h"
#include "platform/video.h"
#include "platform/xms.h"

extern char** environ;

namespace pc {
namespace {

// Built on first use, so a module registering from a namespace-scope initialiser finds the list
// ready whatever the order in which source files are initialised.
std::vector<void (*)()>& Drops() {
  static std::vector<void (*)()> drops;
  return drops;
}

void RunDrops() {
  for (void (*drop)() : Drops()) drop();
}

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

// A driver's kilobytes from the environment; unset or unreadable: the default.
std::size_t DriverKb(const char* name, std::size_t fallback) {
  const char* text = std::getenv(name);
  if (text == nullptr) return fallback;
  std::size_t kb = 0;
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, kb);
  // The whole text must be a number: "512" gives 512 and "0" gives 0, while "512K", "-1", an empty
  // text or a value too large for size_t gives the default.
  return error == std::errc() && stop == end ? kb : fallback;
}

}  // namespace

BootOptions TerminalBootOptions() {
  BootOptions options;
  options.ems_kb = DriverKb("TOVECFG_EMS", options.ems_kb);
  options.xms_kb = DriverKb("TOVECFG_XMS", options.xms_kb);
  return options;
}

void Boot(std::unique_ptr<Device> device, const BootOptions& options) {
  RunDrops();
  InstallDevice(std::move(device));
  Device& booted = CurrentDevice();
  ResetExitChain();
  heap::ResetHeap(options.heap_bytes ? options.heap_bytes : heap::kDefaultSize);
  ems::ResetEms(options.ems_kb > 0, options.ems_kb);
  xms::ResetXms(options.xms_kb > 0, options.xms_kb);
  drives::ResetDrives();
  ResetPrivateDirectories();
  swapfile::ResetSwapFile();
  // A headless PC starts no program unless a test asks for one.
  process::SetChildRunner(booted.RealTime() ? process::ChildRunner()
                                            : [](const process::ChildRequest&) { return 0; });
  ResetKeyboard();
  ResetMouseDriver();
  // Must follow ResetMouseDriver, which sets the driver back to attached.
  MouseAttach(booted.HasMouse());
  SetRowsChangedHook(con::FitWindowToScreen);
  ResetVideo(booted.HasColor());
  con::ResetConsole();
  // With the flag false and an empty list, the program sees an empty environment.
  dos::ResetDos(options.use_process_environment && options.environment.empty() ? ProcessEnvironment()
                                                                               : options.environment);
  if (booted.RealTime()) dos::UseSystemDate();
}

void Shutdown() {
  RunDrops();
  RemoveDevice();
  heap::ResetHeap();
}

// Nothing removes an entry or looks for duplicates: a function registered twice runs twice.
bool DropWithThePc(void (*drop)()) {
  Drops().push_back(drop);
  return true;
}

}  // namespace pc
