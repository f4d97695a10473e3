/*
 * Raises errors inside RunUntilHalt, which hands back the halt code, or -1 when the body returns
 * normally, so the tests can inspect the screen and Errors afterwards. The last two tests check
 * the text table alone and need no booted PC fixture.
 */
#include "toolkit/core/errors.h"

#include <string>

#include "platform/console.h"
#include "platform/halt.h"
#include "toolkit/core/core_test_support.h"

namespace {

using ErrorsTest = CoreTest;

// The text must not exceed 80 characters, or the unsigned subtraction wraps to a huge count.
std::string Padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

TEST_F(ErrorsTest, ReportDrawsTheBoxOverTheScreenAndHaltsWithTheCode) {
  // Row 7 is the first row below a box with a one-line message, so this text must survive the
  // report.
  pc::con::GotoXY(1, 7);
  pc::con::Write("below the box");
  pc::con::GotoXY(5, 12);

  const int code = pc::RunUntilHalt([] { RaiseError(217, "Insufficient Memory [PushWindow]"); });

  EXPECT_EQ(code, 217);
  EXPECT_EQ(screen().Row(1), Padded(""));
  EXPECT_EQ(screen().Row(2), Padded("Program halted."));
  EXPECT_EQ(screen().Row(3), Padded("Error # 217 (Insufficient memory)"));
  EXPECT_EQ(screen().Row(4), Padded("Insufficient Memory [PushWindow]"));
  EXPECT_EQ(screen().Row(5), std::string(80, '-'));
  // The box's sixth row stays blank but belongs to its window, so it carries the box's colour too.
  EXPECT_EQ(screen().Row(6), Padded(""));
  EXPECT_EQ(screen().Row(7), Padded("below the box"));
  for (int row = 1; row <= 6; ++row) {
    for (const int column : {1, 40, 80}) EXPECT_EQ(screen().Attr(row, column), 0x0E) << row;
  }
  EXPECT_EQ(screen().Attr(7, 1), 0x07);
  EXPECT_EQ(pc::con::WhereX(), 1);
  EXPECT_EQ(pc::con::WhereY(), 7);
  const pc::con::Rect window = pc::con::WindowRect();
  // WindowRect counts from 0, so 24 means row 25: the full screen is back.
  EXPECT_EQ(window.bottom, 24);
  EXPECT_GE(screen().bells(), 1);
  // Reporting takes the message out of the state.
  EXPECT_TRUE(Errors.ErrorMessage.empty());
}

TEST_F(ErrorsTest, ThreeLineMessageMakesTheBoxEightRowsHigh) {
  pc::con::GotoXY(1, 9);
  pc::con::Write("row nine");

  EXPECT_EQ(pc::RunUntilHalt([] { RaiseError(7, "one\ntwo\nthree"); }), 7);

  EXPECT_EQ(screen().Row(3), Padded("Error #   7 (Undefined error)"));
  EXPECT_EQ(screen().Text(4, 1, 3), "one");
  // Searched for anywhere in the row, so the test does not fix the column where a line after a
  // line feed starts.
  EXPECT_NE(screen().Row(5).find("two"), std::string::npos);
  EXPECT_NE(screen().Row(6).find("three"), std::string::npos);
  EXPECT_EQ(screen().Row(7), std::string(80, '-'));
  EXPECT_EQ(screen().Attr(8, 1), 0x0E);
  EXPECT_EQ(screen().Row(9), Padded("row nine"));
  EXPECT_EQ(pc::con::WhereY(), 9);
}

TEST_F(ErrorsTest, NoErrorRecordedReportsNothing) {
  pc::con::Write("untouched");
  EXPECT_EQ(pc::RunUntilHalt([] { ReportError(); }), -1);
  EXPECT_EQ(screen().Row(1), Padded("untouched"));
}

TEST_F(ErrorsTest, RaisingWithoutReportingKeepsTheErrorForTheCaller) {
  // With reporting off RaiseError returns, and the caller finds the code and text in Errors. The
  // 300 characters are cut to the 255 that a String255 holds.
  Errors.ReportErrors = false;
  const std::string long_message(300, 'x');
  EXPECT_EQ(pc::RunUntilHalt([&] { RaiseError(220, long_message); }), -1);
  EXPECT_EQ(Errors.ErrorCode, 220);
  EXPECT_EQ(TakeErrorMessage().view(), std::string(255, 'x'));
  EXPECT_TRUE(Errors.ErrorMessage.empty());
}

TEST(ErrorTextTable, TextsOfCodes) {
  const struct {
    std::uint16_t code;
    const char* text;
  } cases[] = {
      {1, "Invalid DOS function code"},
      {7, "Undefined error"},
      {14, "Undefined error"},
      {18, "Too many open files"},
      {31, "General failure"},
      {101, "Disk write error (probable cause: Disk Full)."},
      {162, "General failure"},
      {217, "Insufficient memory"},
      {227, "Insufficient disk space "},
      {228, "Unbalanced Push/Pop operation "},
      {1103, "Invalid Operation "},
      {1300, "File format not supported"},
      {0, "Undefined error"},
      {65535, "Undefined error"},
  };
  // The comparison is exact, so the trailing spaces in some of the expected texts count.
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.code).view(), c.text) << c.code;
}

TEST(ErrorTextTable, CriticalErrorsRepeatTheSystemTexts) {
  // The two ranges run in parallel, 131 apart: 150 pairs with 19 and 162 with 31.
  for (std::uint16_t code = 150; code <= 162; ++code) {
    EXPECT_EQ(ErrorText(code).view(), ErrorText(code - 131).view()) << code;
  }
}

}  // namespace
