/*
 * Checks that colours come back newest first and that each entry's 8 bytes are taken from and
 * returned to the PC's heap. Errors are observed in two ways: as the exit code of a halted
 * program, or in Errors when reporting is off.
 */
#include "toolkit/forms/color_stack.h"

#include <gtest/gtest.h>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"

namespace {

class ColorStackTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetErrors();
    // The stack is a global, so entries left by an earlier test are dropped here.
    ResetColorStack();
    ResetColors();
  }
  struct Four {
    std::uint8_t say, get, active, text;
    bool operator==(const Four&) const = default;
  };
  static Four Now() { return {Colors.SayAttr, Colors.GetAttr, Colors.ActiveAttr, pc::con::TextAttr()}; }
  static void Set(Four f) {
    Colors.SayAttr = f.say;
    Colors.GetAttr = f.get;
    Colors.ActiveAttr = f.active;
    pc::con::SetTextAttr(f.text);
  }
};

TEST_F(ColorStackTest, PopsNewestFirstAndRestoresAllFour) {
  const Four first{0x1E, 0x0F, 0x74, 0x1E};
  const Four second{0x70, 0x4F, 0x00, 0x07};
  Set(first);
  PushColors();
  Set(second);
  PushColors();
  // These values are never pushed; they only make sure that the pop has something to overwrite.
  Set({0x12, 0x34, 0x56, 0x78});
  PopColors();
  EXPECT_TRUE(Now() == second);
  PopColors();
  EXPECT_TRUE(Now() == first);
  EXPECT_EQ(pc::heap::Used(), 0u);  // entries are given back
}

TEST_F(ColorStackTest, LeftoversOfAnEarlierRunLeaveTheNewHeapAlone) {
  PushColors();
  Boot({});
  // Makes a wrong credit visible: freeing the old entry lowers the count to 92, and
  // ResetColorStack must take those 8 bytes again.
  ASSERT_TRUE(pc::heap::Take(100));
  ResetColorStack();
  EXPECT_EQ(pc::heap::Used(), 100u);
  EXPECT_FALSE(ColorStack.ColorStackTop);
}

TEST_F(ColorStackTest, PopOnEmptyStackEndsTheProgramWithError228) {
  EXPECT_EQ(pc::RunUntilHalt([] { PopColors(); }), 228);
  EXPECT_NE(screen().Screen().find("Empty Colors Stack [PopColors]"), std::string::npos);
}

TEST_F(ColorStackTest, PushNeedsMoreThanEightFreeBytes) {
  struct Case {
    std::size_t free;
    bool fails;
  };
  // Exactly 8 free bytes still fail, since the push wants more than the entry itself takes.
  const Case cases[] = {{0, true}, {8, true}, {9, false}};
  for (const Case& c : cases) {
    pc::heap::SetSize(pc::heap::Used() + c.free);
    Errors = ErrorState{};
    // Lets the error be read from Errors afterwards instead of ending the program.
    Errors.ReportErrors = false;
    PushColors();
    EXPECT_EQ(Errors.ErrorCode, c.fails ? 217 : 0) << c.free;
    if (c.fails) {
      EXPECT_EQ(Errors.ErrorMessage, "[PushColors]");
    }
    // A failed push takes nothing, while the successful one leaves 9 - 8 = 1 byte.
    EXPECT_EQ(pc::heap::MaxAvail(), c.fails ? c.free : c.free - kColorSetBytes) << c.free;
  }
}

TEST_F(ColorStackTest, PushWithoutMemoryEndsTheProgram) {
  pc::heap::SetSize(8);
  EXPECT_EQ(pc::RunUntilHalt([] { PushColors(); }), 217);
  EXPECT_NE(screen().Screen().find("[PushColors]"), std::string::npos);
}

}  // namespace
