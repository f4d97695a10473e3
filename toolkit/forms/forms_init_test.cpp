/*
 * Checks what ToolkitInit sets for each kind of display, how much heap it needs, and what it
 * clears or puts back. The tests boot a headless PC, start the toolkit on it and read the global
 * state; those that end the program run under RunUntilHalt, which gives the exit code, or -1 when
 * nothing halted. The last test nests one READ in another to check the clean-up across levels.
 */
#include "toolkit/forms/forms_init.h"

#include <gtest/gtest.h>

#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/form_test_support.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/read_loop.h"
#include "toolkit/forms/screen_memory.h"

namespace {

// Derives from PcTest rather than FormTest, so the toolkit is not yet started and each test can
// prepare the machine before calling ToolkitInit itself.
class FormsInitTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetErrors();
  }
};

TEST_F(FormsInitTest, ColorDisplay) {
  SetActiveColor(0x74, 7);
  ToolkitInit();
  EXPECT_EQ(ScreenMem.VideoSegment, 0xB800);
  EXPECT_FALSE(ScreenMem.SnowCheck);
  EXPECT_EQ(Colors.OverwriteCursor, 0x0607);
  EXPECT_EQ(Colors.InsertCursor, 0x0407);
  EXPECT_EQ(Colors.ActiveAttr, 0);
  EXPECT_FALSE(Colors.ShadowBufferOn);
  EXPECT_EQ(FormsInit.StartCursorShape, 0x0607);
  EXPECT_EQ(Gets.GetLevel, 1);
}

TEST_F(FormsInitTest, MonochromeDisplay) {
  Boot({.color = false});
  ResetErrors();
  ToolkitInit();
  EXPECT_EQ(ScreenMem.VideoSegment, 0xB000);
  EXPECT_EQ(Colors.OverwriteCursor, 0x0C0D);
  EXPECT_EQ(Colors.InsertCursor, 0x070D);
  // The BIOS word reads 0x0607 for the monochrome underline.
  EXPECT_EQ(FormsInit.StartCursorShape, 0x0C0D);
}

TEST_F(FormsInitTest, NeedsRoomForTheFirstGetTable) {
  struct Case {
    std::size_t free;
    bool fails;
  };
  // The two sides of the limit: one byte short fails, the exact size passes.
  const Case cases[] = {{511, true}, {512, false}};
  for (const Case& c : cases) {
    pc::BootOptions options;
    options.heap_bytes = c.free;
    Boot({}, options);
    ResetErrors();
    const int code = pc::RunUntilHalt(ToolkitInit);
    if (c.fails) {
      EXPECT_EQ(code, 217);
      EXPECT_NE(screen().Screen().find("For GET table [SAYGET4]"), std::string::npos);
    } else {
      EXPECT_EQ(code, -1) << Errors.ErrorMessage.view();
      // The table took all 512 bytes, so start-up charges nothing else that stays on the heap.
      EXPECT_EQ(pc::heap::MaxAvail(), 0u);
    }
  }
}

TEST_F(FormsInitTest, ProgramEndPutsTheStartCursorBack) {
  // Differs from the 0x0607 default of StartCursorShape, so the test passes only if the shape was
  // really read at start-up.
  pc::SetCursorShape(0x0507);
  ToolkitInit();
  CursorOff();
  EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(0); }), 0);
  EXPECT_EQ(pc::CursorShape(), 0x0507);
}

TEST_F(FormsInitTest, AStartForgetsTheReadStateOfTheEarlierRun) {
  ToolkitInit();
  Reads.TerminateKeys.set(63);
  Reads.LastKey = 63;
  Reads.EndReadRequest = Reads.JumpRequest = true;
  Boot({});
  ResetErrors();
  ToolkitInit();
  EXPECT_TRUE(Reads.TerminateKeys.none());
  EXPECT_EQ(Reads.LastKey, 0);
  EXPECT_FALSE(Reads.EndReadRequest);
  EXPECT_FALSE(Reads.JumpRequest);
}

using ProgramEndTest = FormTest;

TEST_F(ProgramEndTest, EndingInsideANestedReadReleasesTheFieldsOfEveryLevel) {
  CountedString<5> outer = "outer", inner = "inner";
  std::size_t used_at_end = 0;
  SetHotKey(60, [&] {  // F2: a form of its own, one level deeper
    SayGet(1, 10, "", inner, kStringField, 5, 0);
    SetHotKey(61, [&] {  // F3: the program ends from inside it
      // Measured while both levels still hold their fields, as the figure to compare with after
      // the exit handler has run.
      used_at_end = pc::heap::Used();
      pc::Halt(0);
    });
    ReadGets();
  });
  SayGet(1, 1, "", outer, kStringField, 5, 0);
  device().Keys({pc::keys::F(2), pc::keys::F(3)});
  EXPECT_EQ(pc::RunUntilHalt(ReadGets), 0);
  EXPECT_EQ(Gets.GetLevel, 1);
  for (int level = 1; level <= kMaxGetLevels; ++level) {
    EXPECT_EQ(Gets.GetCount[level], 0) << level;
  }
  // Only these two levels were used. Their tables outlive the clean-up; it is the records in them
  // that go.
  for (int level = 1; level <= 2; ++level) {
    ASSERT_TRUE(Gets.Tables[level]) << level;
    EXPECT_FALSE(Gets.Tables[level]->Fields[0]) << level;
  }
  // At least the two records, 2 * 63 = 126 bytes, must have come back; their labels may add more.
  EXPECT_LE(pc::heap::Used() + 2 * kGetRecordBytes, used_at_end);
}

}  // namespace
