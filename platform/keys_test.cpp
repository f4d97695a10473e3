// Key words for characters, as a US keyboard makes them.
#include "platform/keys.h"

#include <gtest/gtest.h>

#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

TEST_F(PlatformTest, KeysForCharactersUseUsScanCodes) {
  EXPECT_EQ(pc::keys::ForChar('Q'), (pc::KeyWord{16, 'Q'}));
  EXPECT_EQ(pc::keys::ForChar('?'), (pc::KeyWord{53, '?'}));
  EXPECT_EQ(pc::keys::ForChar('0'), (pc::KeyWord{11, '0'}));
  EXPECT_EQ(pc::keys::Ctrl('w'), (pc::KeyWord{17, 23}));
  EXPECT_EQ(pc::keys::Alt('x'), (pc::KeyWord{45, 0}));
}

}  // namespace
