// The BIOS clock and keyboard waits: ticks across midnight, and a wait that
// costs one wake-up of the device.
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/headless.h"
#include "platform/machine.h"
#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, TickCounterWrapsAtMidnight) {
  Boot({.start_ms = 24ull * 3600 * 1000 - 100});
  EXPECT_GE(pc::Ticks(), pc::kTicksPerDay - 2);
  pc::Delay(200);
  EXPECT_LE(pc::Ticks(), 2u);
}

TEST_F(PlatformTest, WaitUntilADeadlineAcrossMidnightCostsOnlyVirtualTime) {
  Boot({.start_ms = 24ull * 3600 * 1000 - 1000});
  std::uint32_t deadline = (pc::Ticks() + 40) % pc::kTicksPerDay;
  pc::WaitInputUntil(deadline);
  EXPECT_EQ(pc::Ticks(), deadline);
  pc::WaitInputUntil(deadline - 5);  // already passed: no wait
  EXPECT_EQ(pc::Ticks(), deadline);
}

// Counts the device's waits: each is one wake-up of the real program.
struct CountingHeadless final : pc::Headless {
  int waits = 0;
  int idle_polls = 0;
  void WaitInput(int timeout_ms) override {
    ++waits;
    Headless::WaitInput(timeout_ms);
  }
  void IdlePoll(int timeout_ms) override {
    ++idle_polls;
    Headless::IdlePoll(timeout_ms);
  }
};

TEST_F(PlatformTest, AnIdleProgramWakesOnlyForItsDeadlineAndItsKeys) {
  auto owned = std::make_unique<CountingHeadless>();
  CountingHeadless& counting = *owned;
  pc::Boot(std::move(owned));
  const std::uint32_t deadline = pc::Ticks() + 180 * 18;  // a time-out minutes away
  pc::WaitInputUntil(deadline);
  EXPECT_EQ(pc::Ticks(), deadline);
  EXPECT_EQ(counting.waits, 1);

  EXPECT_FALSE(pc::PeekKey());  // a look on its own gives the processor away
  EXPECT_EQ(counting.idle_polls, 1);
  {
    const pc::RealWaitFollows wait_follows;
    EXPECT_FALSE(pc::PeekKey());  // a look before a real wait does not
    { const pc::RealWaitFollows nested; }
    EXPECT_FALSE(pc::PeekKey());
  }
  EXPECT_EQ(counting.idle_polls, 1);
  EXPECT_FALSE(pc::PeekKey());
  EXPECT_EQ(counting.idle_polls, 2);
}

// The pastes waiting hold 64 KiB in all: one that does not fit is dropped,
// with one bell for a run of them; after one fits or one leaves, a drop
// rings again.
TEST_F(PlatformTest, PastesBeyondTheirRoomAreDroppedWithOneBell) {
  constexpr std::size_t kKiB = 1024;
  const auto paste = [](std::size_t bytes, char c) { pc::PushPaste({std::string(bytes, c), false}); };
  paste(40 * kKiB, 'a');
  paste(30 * kKiB, 'b');
  paste(30 * kKiB, 'c');
  EXPECT_EQ(device().bells(), 1);
  paste(24 * kKiB, 'd');  // just fits
  paste(1, 'e');
  EXPECT_EQ(device().bells(), 2);
  EXPECT_EQ(pc::TakePaste().text, std::string(40 * kKiB, 'a'));
  paste(40 * kKiB, 'f');
  paste(1, 'g');
  EXPECT_EQ(device().bells(), 3);
  std::string kept;
  while (pc::PastePending()) kept += pc::TakePaste().text.front();
  EXPECT_EQ(kept, "df");
}

}  // namespace
