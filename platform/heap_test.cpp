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

// A reset forgets a block for the new heap's count, but the bytes stay the
// process's until the block itself is gone.
TEST_F(PlatformTest, BlocksOfAnEarlierHeapAreHeldUntilFreed) {
  const std::size_t before = pc::heap::HeldBytes();
  pc::heap::Block kept(300);
  pc::heap::Block moved_to(std::move(kept));
  Boot({});
  EXPECT_EQ(pc::heap::Used(), 0u);
  EXPECT_EQ(pc::heap::HeldBytes(), before + 300);
  pc::heap::Block fresh(20);
  moved_to = pc::heap::Block();
  EXPECT_EQ(pc::heap::Used(), 20u);
  EXPECT_EQ(pc::heap::HeldBytes(), before + 20);
}

}  // namespace
