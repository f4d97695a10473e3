#include "platform/machine.h"

#include <stdexcept>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

extern char** environ;

namespace pc {
namespace {

std::unique_ptr<Device>& TheDevice() {
  static std::unique_ptr<Device> device;
  return device;
}

std::vector<std::string> ProcessEnvironment() {
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) entries.emplace_back(*entry);
  return entries;
}

}  // namespace

void Boot(std::unique_ptr<Device> device, const BootOptions& options) {
  TheDevice() = std::move(device);
  ResetExitChain();
  heap::Reset(options.heap_bytes ? options.heap_bytes : heap::kDefaultSize);
  ResetKeyboard();
  ResetMouseDriver();
  MouseAttach(TheDevice()->HasMouse());
  ResetVideo(TheDevice()->HasColour());
  con::ResetConsole();
  dos::ResetDos(options.use_process_environment && options.environment.empty() ? ProcessEnvironment()
                                                                               : options.environment);
  if (TheDevice()->RealTime()) dos::UseSystemDate();
}

Device& CurrentDevice() {
  if (!TheDevice()) throw std::logic_error("the PC has not been booted");
  return *TheDevice();
}

bool Booted() { return TheDevice() != nullptr; }

void Shutdown() { TheDevice().reset(); }

}  // namespace pc
