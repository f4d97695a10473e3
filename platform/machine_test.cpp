// What a boot and a shutdown leave behind: nothing of the PC before.
#include "platform/machine.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/ems.h"
#include "platform/heap.h"
#include "platform/swap_file.h"
#include "platform/xms.h"
#include "tests/support/file_test_support.h"
#include "tests/support/pc_test_support.h"

namespace {

using MachineTest = PcTest;

// At namespace scope because the drop must be a plain function pointer, so its lambda can capture
// nothing.
int drops_run = 0;

TEST_F(MachineTest, DropsRunAtShutdownAndAtEveryBoot) {
  // Static, so that repeating the test in one process registers the drop once; a second entry
  // would count every boot twice.
  static const bool registered = pc::DropWithThePc([] { ++drops_run; });
  ASSERT_TRUE(registered);
  // Cleared after registering, so boots before this point don't count: the boot, shutdown and boot
  // below give 1, 2 and 3.
  drops_run = 0;
  Boot({});
  EXPECT_EQ(drops_run, 1);
  pc::Shutdown();
  EXPECT_EQ(drops_run, 2);
  EXPECT_EQ(pc::heap::Used(), 0u);
  Boot({});
  EXPECT_EQ(drops_run, 3);
}

// A failure a test arms and never reaches must not fall on the next PC.
TEST_F(MachineTest, AFreshPcForgetsTheFailuresArmedOnTheLastOne) {
  struct Case {
    const char* what;
    std::function<void()> arm;
    std::function<bool()> works;
  };
  const Case cases[] = {
      {"swap file write", pc::swapfile::FailNextWrite,
       [] {
         const int file = pc::swapfile::Create("SWAP.$$$");
         // The result is kept rather than returned at once, so the file is closed and deleted even
         // when the write fails.
         const bool wrote = pc::swapfile::Write(file, "x", 1) == 1;
         pc::swapfile::Close(file);
         pc::swapfile::Delete("SWAP.$$$");
         return wrote;
       }},
      {"program block shrink", [] { pc::heap::FailNextResize(true, true); },
       [] { return pc::heap::ShrinkProgramBlock() && pc::heap::GrowProgramBlock(); }},
      {"EMS page map", [] { pc::ems::FailMapAfter(1); },
       [] {
         const std::uint16_t handle = pc::ems::Allocate(2);
         // Both mappings must succeed: the failure is armed with a count of 1, so a single call
         // might not show it.
         return handle != 0 && pc::ems::Map(handle, 0, 0) && pc::ems::Map(handle, 1, 0);
       }},
      {"XMS free", pc::xms::FailNextFree,
       [] {
         const std::uint16_t handle = pc::xms::Allocate(16);
         // A zero handle counts as a failure, so Free is tried only on a block that was really
         // allocated.
         return handle != 0 && pc::xms::Free(handle);
       }},
  };
  testdir::Scratch scratch;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arm();
    Boot({});
    EXPECT_TRUE(c.works());
  }
}

}  // namespace
