// The heap's bounds.
#include "platform/heap.h"

#include <gtest/gtest.h>

#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, HeapRefusesWhatDoesNotFit) {
  pc::heap::SetSize(100);
  pc::heap::Block a(60);
  EXPECT_TRUE(a.Ok());
  EXPECT_EQ(pc::heap::MaxAvail(), 40u);
  pc::heap::Block b(41);
  EXPECT_FALSE(b.Ok());
  a = pc::heap::Block();
  EXPECT_EQ(pc::heap::MaxAvail(), 100u);
}

}  // namespace
