/*
 * Saves and restores screen rectangles on a simulated PC and compares video memory byte for byte.
 * Most checks follow one path: paint a known picture, push a rectangle, draw over it, pop, and
 * compare with a snapshot taken before. The heap's byte count shows whether records and cells were
 * given back. Failures are checked in two ways: with error reports off the call returns and the
 * Errors record is read, otherwise the program halts with the error code.
 */
#include "toolkit/screen/window_stack.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/screen/screen_init.h"
#include "toolkit/screen/video_state.h"

namespace {

class WindowStackTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ResetErrors();
    InitScreenToolkit();
  }
  // A screen where every cell differs: characters and attributes by position.
  static void Pattern() {
    // No two cells match in both bytes, so a restore that lands in the wrong place shows up.
    // Characters stay between codes 32 and 121. The attribute wraps at a byte: row 25, column 80
    // gives 480, stored as 224.
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) {
        WriteCells(std::string(1, static_cast<char>(' ' + (row * 7 + column) % 90)), row, column,
                   static_cast<std::uint8_t>(row * 16 + column));
      }
    }
  }
  // Returns a copy of all 25 rows, characters and attributes, so later drawing does not alter a
  // snapshot.
  static std::vector<std::uint8_t> Cells() {
    return {pc::VideoRamView(), pc::VideoRamView() + 25 * pc::kRowBytes};
  }
  static void Fill(int left, int top, int right, int bottom, char ch, std::uint8_t attr) {
    for (int row = top; row <= bottom; ++row) {
      WriteCells(std::string(right - left + 1, ch), row, left, attr);
    }
  }
  // For calls that return after an error, which needs ReportErrors off beforehand.
  static void ExpectError(std::uint16_t code, std::string_view message) {
    EXPECT_EQ(Errors.ErrorCode, code);
    EXPECT_EQ(Errors.ErrorMessage, message);
  }
  // The error ends the program, and its report names the routine.
  void ExpectHalt(const std::function<void()>& fn, std::uint16_t code, std::string_view message) {
    EXPECT_EQ(pc::RunUntilHalt(fn), code);
    EXPECT_NE(screen().Screen().find(message), std::string::npos) << screen().Screen();
  }
};

TEST_F(WindowStackTest, FullScreenRestoredExactly) {
  Pattern();
  const auto before = Cells();
  PushWindow(1, 1, 80, 25);
  Fill(1, 1, 80, 25, '#', 0x4E);
  PopWindow();
  EXPECT_EQ(Cells(), before);
  // Both charges must be back: 15 bytes for the record and 80 * 2 * 25 = 4000 for the cells.
  EXPECT_EQ(pc::heap::Used(), 0u);
}

TEST_F(WindowStackTest, PointerBalanceSurvivesPushAndPop) {
  InitCore();
  // The first pass runs with one extra ShowPointer and the second without it. The HidePointer at
  // the end of the first pass undoes that extra call.
  for (const int shown : {1, 0}) {
    if (shown) ShowPointer();
    const int counter = Mouse.PointerCounter;
    PushWindow(1, 1, 40, 10);
    PopWindow();
    EXPECT_EQ(Mouse.PointerCounter, counter) << shown;
    HidePointer();
  }
}

TEST_F(WindowStackTest, NestedWindowsComeBackInReverseOrder) {
  Pattern();
  const auto original = Cells();
  PushWindow(5, 3, 40, 12);  // A
  Fill(5, 3, 40, 12, 'a', 0x1F);
  const auto with_a = Cells();
  PushWindow(20, 8, 60, 18);  // B, overlapping A
  Fill(20, 8, 60, 18, 'b', 0x2F);
  const auto with_b = Cells();
  // C lies in the area A and B share, so each pop has to bring back the layer directly below and
  // not the original screen.
  PushWindow(30, 10, 35, 11);  // C inside both
  Fill(30, 10, 35, 11, 'c', 0x3F);
  PopWindow();
  EXPECT_EQ(Cells(), with_b);
  PopWindow();
  EXPECT_EQ(Cells(), with_a);
  PopWindow();
  EXPECT_EQ(Cells(), original);
}

TEST_F(WindowStackTest, RestoringKeepsChangesOutsideTheRectangle) {
  Pattern();
  PushWindow(10, 5, 20, 8);
  Fill(1, 1, 80, 25, '.', 0x07);
  PopWindow();
  EXPECT_EQ(screen().Text(5, 9, 1), ".");
  EXPECT_EQ(screen().Text(9, 10, 11), std::string(11, '.'));
  EXPECT_NE(screen().Text(5, 10, 11), std::string(11, '.'));
  // The first and last corners are checked by their pattern attributes: 5 * 16 + 10 = 90 and 8 *
  // 16 + 20 = 148.
  EXPECT_EQ(screen().Attr(5, 10), 5 * 16 + 10);
  EXPECT_EQ(screen().Attr(8, 20), static_cast<std::uint8_t>(8 * 16 + 20));
}

TEST_F(WindowStackTest, CornerOf255SavesTheTextWindow) {
  // One 255 in any position is enough. The three 1s beside it are then ignored in favour of the
  // text window.
  const int corners[][4] = {{255, 1, 1, 1}, {1, 255, 1, 1}, {1, 1, 255, 1}, {1, 1, 1, 255}};
  for (const auto& c : corners) {
    Pattern();
    const auto before = Cells();
    pc::con::Window(11, 6, 30, 9);
    PushWindow(c[0], c[1], c[2], c[3]);
    // The rectangle was fixed when it was pushed, so widening the text window before the pop must
    // not change what is restored.
    pc::con::Window(1, 1, 80, 25);
    Fill(1, 1, 80, 25, '#', 0x70);
    PopWindow();
    // These four cells touch the saved rectangle on its left, bottom, top and right sides. They
    // must keep the fill, which shows that the rectangle is not a cell too large.
    EXPECT_EQ(screen().Text(6, 10, 1), "#");
    EXPECT_EQ(screen().Text(10, 11, 1), "#");
    EXPECT_EQ(screen().Text(5, 11, 1), "#");
    EXPECT_EQ(screen().Text(6, 31, 1), "#");
    for (int row = 6; row <= 9; ++row) {
      for (int column = 11; column <= 30; ++column) {
        const int at = (row - 1) * pc::kRowBytes + (column - 1) * 2;
        ASSERT_EQ(pc::CharAt(row, column), before[at]) << row << "," << column;
        ASSERT_EQ(pc::AttrAt(row, column), before[at + 1]) << row << "," << column;
      }
    }
  }
}

TEST_F(WindowStackTest, LeftoversOfAnEarlierRunLeaveTheNewHeapAlone) {
  PushWindow(1, 1, 80, 25);
  Boot({});
  // Gives the new heap a known count. If the old record's 4015 bytes were credited here, the count
  // would no longer be 100.
  ASSERT_TRUE(pc::heap::Take(100));
  InitScreenToolkit();
  EXPECT_EQ(pc::heap::Used(), 100u);
  EXPECT_FALSE(Windows.WindowStack);
}

TEST_F(WindowStackTest, PopOnEmptyStackIsError218) {
  PushWindow(1, 1, 2, 2);
  PopWindow();
  ExpectHalt(PopWindow, 218, "Empty Window Stack [PopWindow]");
}

TEST_F(WindowStackTest, OutOfMemoryForRecordOrCells) {
  struct Case {
    std::size_t free;
    std::string_view message;
  };
  // A 10 x 3 rectangle needs 15 bytes for its record and 60 for its cells.
  const Case cases[] = {
      {14, "Insufficient Memory [PushWindow]"},
      {15, "Insufficient Memory  [PushWindow/FillWindow]"},
      {74, "Insufficient Memory  [PushWindow/FillWindow]"},
      {75, ""},
  };
  for (const Case& c : cases) {
    pc::heap::SetSize(c.free);
    // A fresh error record for each pass keeps the previous case's code from passing for this
    // one's.
    Errors = ErrorState{};
    Errors.ReportErrors = false;
    PushWindow(1, 1, 10, 3);
    SCOPED_TRACE(c.free);
    if (c.message.empty()) {
      ExpectError(0, "");
      EXPECT_EQ(pc::heap::MaxAvail(), 0u);
      PopWindow();
    } else {
      ExpectError(217, c.message);
      EXPECT_FALSE(Windows.WindowStack);
    }
    EXPECT_EQ(pc::heap::Used(), 0u);  // nothing half-made stays
  }
}

TEST_F(WindowStackTest, OutOfMemoryEndsTheProgram) {
  // 20 bytes cover the record but leave 5 for 4000 bytes of cells. With 0 the first check already
  // fails.
  pc::heap::SetSize(20);
  ExpectHalt([] { PushWindow(1, 1, 80, 25); }, 217, "Insufficient Memory  [PushWindow/FillWindow]");
  pc::heap::SetSize(0);
  ExpectHalt([] { PushWindow(1, 1, 80, 25); }, 217, "Insufficient Memory [PushWindow]");
}

TEST_F(WindowStackTest, InvertedRectangleGetsNoBuffer) {
  Errors.ReportErrors = false;
  // Left 20 is beyond right 10, so FillWindow refuses the rectangle whatever memory is free, and
  // the caller sees the same error as for a full heap.
  PushWindow(20, 5, 10, 8);
  ExpectError(217, "Insufficient Memory  [PushWindow/FillWindow]");
  EXPECT_FALSE(Windows.WindowStack);
}

}  // namespace
