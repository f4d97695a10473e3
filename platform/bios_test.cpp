// The BIOS clock and keyboard waits: ticks across midnight, and a wait that
// costs one wake-up of the device.
#include "platform/bios.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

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

}  // namespace
