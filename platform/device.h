// The device the PC shows its screen on and takes its input from: the
// terminal for the program, the headless device for tests.
#pragma once

#include <cstdint>
#include <memory>

namespace pc {

class Device {
 public:
  virtual ~Device() = default;
  virtual bool HasColor() const = 0;
  virtual bool HasMouse() const = 0;
  // Whether the clock and the date are the real ones (the headless PC's are not).
  virtual bool RealTime() const { return true; }
  // Brings the display up to date with video memory (only what changed).
  virtual void Present() = 0;
  // Waits up to timeout_ms (negative: no limit) for input and delivers it to
  // the keyboard buffer or the mouse driver. Returns when something arrived
  // or the time is up. The display is up to date before it blocks.
  virtual void WaitInput(int timeout_ms) = 0;
  // A look at the keyboard that found it empty: the program gives the
  // processor away for a moment but is not waiting for a key yet (it may be
  // draining the buffer, say).
  virtual void IdlePoll(int timeout_ms) { WaitInput(timeout_ms); }
  // Milliseconds since midnight of the day the device started; keeps growing
  // past midnight (the BIOS wraps it).
  virtual std::uint64_t NowMs() = 0;
  virtual void Sleep(unsigned ms) = 0;
  virtual void Bell() = 0;
  virtual void SoundOn(unsigned hz) = 0;
  virtual void SoundOff() = 0;
  // Hands the terminal back to the user (a child program runs) and takes it again.
  virtual void Suspend() {}
  virtual void Resume() {}
};

// The device the PC runs on, installed by the machine at boot; the BIOS, the
// process runner and the program reach it here.
Device& CurrentDevice();
bool Booted();
void InstallDevice(std::unique_ptr<Device> device);
// Drops the device (the terminal is restored by its destructor).
void RemoveDevice();

}  // namespace pc
