// The exit chain: handlers newest first, each free to change the code or
// to halt again.
#include "platform/halt.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, ExitHandlersRunNewestFirstAndMayChangeTheCode) {
  std::vector<int> order;
  pc::AddExitHandler([&] { order.push_back(1); });
  pc::AddExitHandler([&] {
    order.push_back(2);
    pc::ExitCode() = 0;
  });
  pc::AddExitHandler([&] { order.push_back(3); });
  EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(217); }), 0);
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(pc::RunUntilHalt([] {}), -1);
}

TEST_F(PlatformTest, AHaltInsideAHandlerGoesOnWithTheNext) {
  bool first_ran = false;
  pc::AddExitHandler([&] { first_ran = true; });
  pc::AddExitHandler([] { pc::Halt(5); });
  EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(1); }), 5);
  EXPECT_TRUE(first_ran);
}

}  // namespace
