// The headless device's script: one step each time the program waits.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/bios.h"
#include "platform/keys.h"
#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, ScriptedKeysArriveOneAtATimeAsTheProgramWaits) {
  screen().Type("a");
  screen().Key(pc::keys::F(5));
  EXPECT_EQ(pc::KeysBuffered(), 0);
  EXPECT_EQ(pc::ReadKey(), (pc::KeyWord{30, 'a'}));
  EXPECT_EQ(pc::ReadKey(), (pc::KeyWord{63, 0}));
  EXPECT_THROW(pc::ReadKey(), pc::ScriptExhausted);
}

TEST_F(PlatformTest, PauseHoldsTheNextStepBack) {
  screen().Pause(5000);
  screen().Type("x");
  std::uint64_t before = screen().now_ms();
  pc::ReadKey();
  EXPECT_GE(screen().now_ms() - before, 5000u);
}

TEST_F(PlatformTest, DrainingTheBufferDoesNotTakeTheNextScriptedKey) {
  screen().Type("ab");
  EXPECT_EQ(pc::ReadKey().ch, 'a');
  EXPECT_FALSE(pc::PeekKey());  // one look at an empty buffer: 'b' not typed yet
  EXPECT_EQ(pc::ReadKey().ch, 'b');
}

}  // namespace
