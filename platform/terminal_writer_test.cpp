// The screen writer alone: pictures in, the bytes that bring an xterm (or a
// terminal with other capabilities) from one picture to the next out.
#include "platform/terminal_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <array>
#include <string>
#include <vector>

#include "platform/terminal_screen.h"
#include "platform/terminfo.h"
#include "tests/support/entry_model_test_support.h"

namespace {

constexpr pc::Look kBlue = pc::kLookColored | 7u << pc::kLookFgShift | 4u << pc::kLookBgShift;
constexpr pc::Look kYellowOnBlue = pc::kLookColored | 11u << pc::kLookFgShift | 4u << pc::kLookBgShift;
constexpr std::uint8_t kHorizontalLine = 0xC4;

class TerminalWriterTest : public ::testing::Test {
 protected:
  void SetUp() override { Load("xterm-256color"); }
  void TearDown() override { pc::UnloadTerminfo(); }

  void Load(const char* term) {
    std::string error;
    ASSERT_TRUE(pc::LoadTerminfo(term, -1, error)) << error;
    caps_ = pc::TerminalCaps::FromTerminfo();
  }
  // ASCII as itself; the horizontal line in the line-drawing set when asked
  // and the entry has one (as its acsc draws it).
  void Start(bool line_set = false) {
    std::array<std::string, 256> glyphs;
    std::array<bool, 256> in_line_set{};
    for (int b = 0; b < 256; ++b) glyphs[static_cast<std::size_t>(b)] = std::string(1, static_cast<char>(b));
    glyphs[kHorizontalLine] = "-";
    if (line_set && !caps_.smacs.empty() && !caps_.rmacs.empty()) {
      const std::string acsc = pc::Capability("acsc");
      const std::size_t at = acsc.find('q');
      glyphs[kHorizontalLine] = at != std::string::npos && at % 2 == 0 ? acsc.substr(at + 1, 1) : "q";
      in_line_set[kHorizontalLine] = true;
    }
    writer_.Start(caps_, glyphs, in_line_set);
    writer_.SetSize(25, 80);
    looks_.fill(pc::PlainBlank(pc::MakeLook(' ', kBlue)));
  }
  void Put(int row, int column, char ch, pc::Look pen = kBlue) {
    looks_[static_cast<std::size_t>(row * pc::kColumns + column)] =
        pc::MakeLook(static_cast<std::uint8_t>(ch), pen);
  }
  std::string Update(int cursor_row = 0, int cursor_column = 0, bool cursor_shown = true) {
    pc::Picture picture{looks_.data(), 25, 80, cursor_shown, cursor_row, cursor_column};
    std::string out;
    writer_.Update(picture, out);
    return out;
  }

  pc::TerminalCaps caps_;
  pc::TerminalWriter writer_;
  std::array<pc::Look, pc::kMaxRows * pc::kColumns> looks_{};
};

// In a text field the terminal moves its cursor itself: a typed character
// is the character alone, a Backspace the way back, a blank and the way
// back again; cells between on the way are cheaper rewritten than skipped.
TEST_F(TerminalWriterTest, AFieldsKeysCostTheirCellsAlone) {
  Start();
  Update(5, 9);
  Put(5, 9, 'w');  // the field's first key, which sets its rendition
  Update(5, 10);
  Put(5, 10, 'x');
  EXPECT_EQ(Update(5, 11), "x");
  Put(5, 10, ' ');
  EXPECT_EQ(Update(5, 10), "\b \b");
  Put(5, 12, 'y');
  EXPECT_EQ(Update(5, 13), "  y");
  EXPECT_EQ(Update(5, 13), "") << "nothing changed, nothing sent";
}

TEST_F(TerminalWriterTest, ARenditionGoesOutOnlyWhereItChanges) {
  Start();
  const std::string first = Update();
  EXPECT_EQ(first.rfind("\x1b(B\x1b[0;39;49m", 0), 0u) << testing::PrintToString(first);
  EXPECT_NE(first.find("\x1b[30;44m\x1b[K"), std::string::npos) << "blue rows erased, colour set once";
  Put(3, 3, 'A', kYellowOnBlue);
  Put(3, 4, 'B', kBlue);
  EXPECT_EQ(Update(3, 5), "\x1b[4;4H\x1b[93mA\x1b[37mB");
  Put(3, 6, 'C', kBlue);
  EXPECT_EQ(Update(3, 7), " C") << "the rendition stayed set between updates";
}

// A blank shows no foreground: it is written in whatever rendition has the
// background it needs.
TEST_F(TerminalWriterTest, ABlankTakesTheRenditionItFinds) {
  Start();
  Put(3, 3, 'q');
  Put(3, 4, 'q');
  Update(3, 5);
  Put(3, 3, 'A', kYellowOnBlue);
  looks_[3 * pc::kColumns + 4] = pc::PlainBlank(pc::MakeLook(' ', kBlue));
  EXPECT_EQ(Update(3, 5), "\b\b\x1b[93mA ");
}

TEST_F(TerminalWriterTest, JoinRenditionsMakesOneSequenceOfNeighbours) {
  struct Case {
    const char* in;
    const char* out;
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[1m\x1b[31m", "\x1b[1;31m"},
           {"\x1b(B\x1b[m\x1b[5m\x1b[93m", "\x1b(B\x1b[0;5;93m"},
           {"\x1b[m\x0f\x1b[1m", "\x1b[m\x0f\x1b[1m"},  // not side by side
           {"\x1b[31mA\x1b[44m", "\x1b[31mA\x1b[44m"},
           {"\x1b[?25l\x1b[1m", "\x1b[?25l\x1b[1m"},  // a private mode is no rendition
       })
    EXPECT_EQ(pc::JoinRenditions(c.in), c.out) << testing::PrintToString(std::string(c.in));
}

// The screen's last cell: with the deferred wrap it is written and the
// cursor placed absolutely after it; a terminal that wraps at once would
// scroll, so the cell is left alone there.
TEST_F(TerminalWriterTest, TheLastCellNeverScrollsTheScreen) {
  for (bool deferred_wrap : {true, false}) {
    SCOPED_TRACE(deferred_wrap ? "xenl" : "no xenl");
    caps_.xenl = deferred_wrap;
    Start();
    Update();
    Put(24, 79, 'Z');
    Put(24, 77, 'Y');
    const std::string out = Update(0, 0);
    EXPECT_NE(out.find('Y'), std::string::npos);
    EXPECT_EQ(out.find('Z') != std::string::npos, deferred_wrap) << testing::PrintToString(out);
    EXPECT_TRUE(out.ends_with("\x1b[1;1H") || out.ends_with("\x1b[H")) << testing::PrintToString(out);
  }
}

// An erase paints the rendition's background only where the terminal has
// bce; elsewhere the blanks are written.
TEST_F(TerminalWriterTest, ErasesOnlyWhereTheBackgroundComesAlong) {
  for (bool bce : {true, false}) {
    SCOPED_TRACE(bce ? "bce" : "no bce");
    caps_.bce = bce;
    Start();
    for (int c = 0; c < 80; ++c) Put(7, c, 'q');
    Update();
    for (int c = 0; c < 80; ++c) Put(7, c, ' ');
    const std::string out = Update();
    EXPECT_EQ(out.find("\x1b[K") != std::string::npos, bce) << testing::PrintToString(out);
    EXPECT_EQ(out.find("X"), std::string::npos) << testing::PrintToString(out);
  }
}

TEST_F(TerminalWriterTest, TheLineDrawingSetIsNeverLeftSelected) {
  pc::UnloadTerminfo();
  Load("screen-256color");
  Start(true);
  Update();
  Put(2, 2, static_cast<char>(kHorizontalLine));
  Put(2, 3, static_cast<char>(kHorizontalLine));
  const std::string out = Update(2, 4);
  EXPECT_NE(out.find("\x0eqq"), std::string::npos) << testing::PrintToString(out);
  EXPECT_TRUE(out.ends_with("\x0f")) << testing::PrintToString(out);
}

// Without msgr, moving the cursor in reverse video would smear it: the
// rendition is reset before every move.
TEST_F(TerminalWriterTest, WithoutSafeMovesTheRenditionEndsBeforeAMove) {
  caps_.msgr = false;
  Start();
  Update();
  Put(4, 4, 'R', pc::kLookReverse);
  const std::string out = Update(10, 10);
  const std::size_t reversed = out.find(";7mR");
  ASSERT_NE(reversed, std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b(B\x1b[m", reversed), std::string::npos) << testing::PrintToString(out);
}

// The moves, the line-drawing set and the renditions as each entry licenses
// them: a line down by its own cud1, no move with the set selected or, where
// the entry lacks msgr, in a highlight mode (not even the return on the way
// to rewriting cells), the set selected again after a reset that may have
// ended it, and no blank written or erased blinking.
TEST_F(TerminalWriterTest, EveryByteIsOneTheEntryLicenses) {
  constexpr pc::Look kBlinking = kYellowOnBlue | pc::kLookBlink;
  constexpr pc::Look kOnRed = pc::kLookColored | 7u << pc::kLookFgShift | 1u << pc::kLookBgShift;
  const auto line = static_cast<char>(kHorizontalLine);
  for (const char* term : {"xterm-256color", "screen", "vt100", "linux", "ansi", "mach-color", "cons25"}) {
    SCOPED_TRACE(term);
    pc::UnloadTerminfo();
    Load(term);
    Start(true);
    pctest::EntryModel model({term, false});
    std::string all = Update();
    // Reversed cells under the one to change next, reached past them.
    Put(3, 0, 'R', pc::kLookReverse);
    Put(3, 1, 'R', pc::kLookReverse);
    Put(2, 9, 'X', pc::kLookReverse);
    all += Update(2, 10);
    Put(3, 2, 'S', pc::kLookReverse);
    all += Update(3, 3);
    // Lines, then cells elsewhere, in the row below and the next column.
    for (int c = 0; c < 4; ++c) Put(5, c, line);
    Put(6, 4, 'L');
    Put(9, 0, line, kYellowOnBlue | pc::kLookBold);
    Put(9, 1, line);
    all += Update(6, 5);
    Put(7, 4, line);
    all += Update(8, 5);
    // The loading screen's bottom row: blinking text, then blanks of another
    // background to the end of the row.
    Put(24, 2, 'A', kBlinking);
    Put(24, 3, 'B', kBlinking);
    for (int c = 4; c < 80; ++c)
      looks_[static_cast<std::size_t>(24 * pc::kColumns + c)] = pc::MakeLook(' ', kOnRed);
    all += Update(0, 0);
    for (int c = 20; c < 80; ++c)
      looks_[static_cast<std::size_t>(24 * pc::kColumns + c)] = pc::MakeLook(' ', kBlinking);
    all += Update(0, 0, false);
    model.Read(all);
    EXPECT_EQ(model.FaultCount(), 0u) << testing::PrintToString(model.Faults()) << "\n"
                                      << testing::PrintToString(all);
    if (pc::Capability("cud1") != "\n") {
      EXPECT_EQ(all.find('\n'), std::string::npos) << "a line feed the entry has not for a line down";
    }
  }
}

TEST_F(TerminalWriterTest, AfterForgettingTheNextUpdateStartsFromAClearScreen) {
  Start();
  Update();
  writer_.Forget();
  const std::string out = Update();
  EXPECT_NE(out.find("\x1b[H\x1b[2J"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos) << "the cursor's visibility is sent again";
}

// The rows a picture marks unchanged are skipped only where the model holds
// the last picture whole: not after Forget, nor when the picture's size
// changed (rows left out of the last picture were never compared).
TEST_F(TerminalWriterTest, RowsMarkedUnchangedAreComparedWhenTheModelIsNotWhole) {
  Start();
  Update();
  const std::array<bool, pc::kMaxRows> none{};
  auto update = [&](int rows) {
    pc::Picture picture{looks_.data(), rows, 80, false, 0, 0, false, none.data()};
    std::string out;
    writer_.Update(picture, out);
    return out;
  };
  Put(22, 5, 'K');
  EXPECT_EQ(update(25).find('K'), std::string::npos) << "marked unchanged: not looked at";
  writer_.Forget();
  EXPECT_NE(update(25).find('K'), std::string::npos) << "after Forget";
  EXPECT_EQ(update(20).find('K'), std::string::npos);
  Put(22, 6, 'J');
  EXPECT_NE(update(25).find('J'), std::string::npos) << "rows the last picture left out";
}

// A move's cost is the exact length of its bytes, for every parameter the
// writer passes and more: read off the parameters' digits where the string
// only prints them, measured where it computes with them.
TEST_F(TerminalWriterTest, AStringsCostIsTheLengthOfItsBytes) {
  std::vector<std::string> caps = {
      "\x1b[%i%p1%d;%p2%dH",                      // %i: 9 and 99 print with one digit more
      "%p1%c\x1b[%p2%{1}%-%db",                   // 1 less: 0 prints as -1
      "\x1bY%p1%' '%+%c%p2%' '%+%c",              // characters only
      "\x1b[%p1%{100}%+%dX",                      // 100 more
      "\x1b[%i%p1%d;%i%p2%dH",                    // a second %i: measured
      "\x1b[%p1%d;%p1%{1}%+%dx",                  // a parameter printed twice: measured
      "\x1b[%?%p1%{8}%<%t3%p1%d%e38;5;%p1%d%;m",  // computes: measured
      "\x1b[%i%p1%dd$<5>",                        // padding
  };
  for (const char* term : {"xterm-256color", "vt52", "ansi", "linux", "vt100"}) {
    pc::UnloadTerminfo();
    Load(term);
    for (const std::string* cap : {&caps_.cup, &caps_.hpa, &caps_.vpa, &caps_.cuf, &caps_.cub, &caps_.cud,
                                   &caps_.cuu, &caps_.ech, &caps_.rep, &caps_.setaf})
      if (!cap->empty()) caps.push_back(*cap);
  }
  for (const std::string& cap : caps) {
    SCOPED_TRACE(testing::PrintToString(cap));
    // Asked in both orders: a length kept for one parameter must hold for the next.
    const pc::CostedCap up(cap, 30, 30), down(cap, 30, 30);
    for (int p1 = -2; p1 < 130; ++p1) {
      for (int p2 : {-1, 0, 8, 9, 10, 98, 99, 100, 101}) {
        ASSERT_EQ(up.Length(p1, p2), up.Bytes(p1, p2).size()) << p1 << "," << p2;
        ASSERT_EQ(down.Length(129 - p1, 100 - p2), down.Bytes(129 - p1, 100 - p2).size())
            << 129 - p1 << "," << 100 - p2;
      }
    }
  }
}

// Delays marked mandatory become pad characters at the line's speed; others
// only where the terminal has no flow control.
TEST(TerminfoTest, PaddingOnlyWhereTheTerminalWantsIt) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string error;
  ASSERT_TRUE(pc::LoadTerminfo("vt100", slave, error)) << error;
  std::string out;
  pc::AppendPadded(out, pc::Capability("sgr0"));  // $<2>, and vt100 has xon
  EXPECT_EQ(out, "\x1b[m\x0f");
  out.clear();
  pc::AppendPadded(out, "\x1b[H$<5/>");
  EXPECT_EQ(out, "\x1b[H" + std::string(21, '\0')) << "5 ms at 38400 baud";
  pc::UnloadTerminfo();
  close(slave);
  close(master);
}

TEST(SmallTerminalNoticeTest, WrapsToFitDownToTwentyByFive) {
  struct Case {
    int columns, rows, width, height;
    std::vector<std::string> lines;
  };
  for (const Case& c : std::vector<Case>{
           {60, 20, 60, 20, {" Terminal 60x20, screen needs 80x25 "}},
           {20, 5, 20, 5, {" Terminal 20x5,     ", " screen needs 80x25 "}},
           {24, 6, 24, 6, {" Terminal 24x6, screen ", " needs 80x25           "}},
           {12, 5, 12, 5, {" Terminal ", " 12x5,    ", " screen   ", " needs    ", " 80x25    "}},
           {12, 3, 12, 3, {" Terminal ", " 12x3,    ", " screen   "}},  // cut: smaller than 20x5
       }) {
    SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
    std::vector<std::string> got = pc::SmallTerminalNotice(c.columns, c.rows, 25, c.width, c.height);
    EXPECT_EQ(got, c.lines);
  }
}

}  // namespace
