// The mouse driver's handler: called for each change it is asked about.
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/bios.h"
#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, MouseDriverReportsChangesToItsHandler) {
  // Static so that the captureless handler can reach it, and cleared because it outlives a single
  // run of the test.
  static std::vector<std::uint16_t> events;
  events.clear();
  ASSERT_EQ(pc::MouseReset(), 3);
  pc::MouseSwapHandler(
      [](std::uint16_t ev, std::uint16_t, std::uint16_t x, std::uint16_t y) {
        events.push_back(ev);
        EXPECT_EQ(x, 9 * 8);
        EXPECT_EQ(y, 4 * 8);
      },
      0x7F, nullptr, nullptr);
  screen().Click(10, 5);
  pc::WaitInput();
  pc::WaitInput();
  // The press arrives with the move to the cell (0x01 + 0x02); the release happens in place, so it
  // carries 0x04 alone.
  EXPECT_EQ(events, (std::vector<std::uint16_t>{0x03, 0x04}));
}

}  // namespace
