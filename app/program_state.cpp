#include "app/program_state.h"

#include "platform/bios.h"
#include "platform/video.h"

ProgramState Program;

void ResetProgram() { Program = ProgramState{}; }

namespace {

constexpr std::uint16_t kCursorOffShape = 0x2607;
constexpr std::uint16_t kCursorOnShape = 0x0506;

}  // namespace

// Each empty look is followed by a real wait, so it gives nothing away first.
void WaitForKey() {
  const pc::RealWaitFollows wait_follows;
  while (!pc::PeekKey()) pc::WaitInput();
}

void WaitKeyAndDrain() {
  WaitForKey();
  // Only the keys already in the buffer go; whatever comes next waits for
  // input for real, so the last empty look gives nothing away either.
  const pc::RealWaitFollows wait_follows;
  while (pc::PeekKey()) pc::ReadKey();
}

namespace tovecfg {
void CursorOff() { pc::SetCursorShape(kCursorOffShape); }
void CursorOn() { pc::SetCursorShape(kCursorOnShape); }
}  // namespace tovecfg
