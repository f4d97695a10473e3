/*
 * Keeps the one device in a function-local static that owns it; installing another destroys the
 * previous one, and asking for it before any is installed throws.
 */
#include "platform/device.h"

#include <stdexcept>

namespace pc {
namespace {

std::unique_ptr<Device>& TheDevice() {
  static std::unique_ptr<Device> device;
  return device;
}

}  // namespace

Device& CurrentDevice() {
  if (!TheDevice()) throw std::logic_error("the PC has not been booted");
  return *TheDevice();
}

bool Booted() { return TheDevice() != nullptr; }

void InstallDevice(std::unique_ptr<Device> device) { TheDevice() = std::move(device); }

void RemoveDevice() { TheDevice().reset(); }

}  // namespace pc
