// The terminal device's screen output on a real pseudo-terminal: video
// memory must reach the master side as the fewest bytes that show it.
#include "platform/terminal_screen.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <array>
#include <cstdint>
#include <fstream>

#include "platform/terminal_test_support.h"

namespace {

// After the first full picture, one changed cell costs a few bytes and an
// unchanged screen nothing at all.
TEST_F(TerminalTest, PresentSendsOnlyWhatChanged) {
  BootTerminal();
  pc::CurrentDevice().Present();
  EXPECT_EQ(Output(), "");
  SetCell(10, 40, 0xC9, 0x1E);  // yellow ╔ on blue
  pc::CurrentDevice().Present();
  std::string out = Output();
  EXPECT_NE(out.find("\xe2\x95\x94"), std::string::npos);
  EXPECT_LT(out.size(), 64u) << testing::PrintToString(out);  // a full screen is thousands
  pc::VideoRam();                                             // touched, but nothing differs
  pc::CurrentDevice().Present();
  EXPECT_EQ(Output(), "");
}

// Write calls of this process so far (the kernel's count).
long WritesSoFar() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind("syscw:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(TerminalTest, AnUpdateGoesOutInOneWriteWithoutASwitchOfScreens) {
  std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"});
  ASSERT_NE(device, nullptr);
  pc::Boot(std::move(device));
  pc::CurrentDevice().Present();
  const std::string start = Output();
  EXPECT_NE(start.find("\x1b[?1049h"), std::string::npos);
  EXPECT_EQ(start.find("\x1b[?1049l"), std::string::npos) << "the normal screen showed for a moment";
  if (WritesSoFar() < 0) GTEST_SKIP() << "no write count here";
  // Cells far apart: the cursor moves between them within the update.
  SetCell(2, 3, 'A', 0x1E);
  SetCell(20, 70, 'B', 0x4F);
  SetCell(25, 1, 'C', 0x07);
  const long before = WritesSoFar();
  pc::CurrentDevice().Present();
  EXPECT_EQ(WritesSoFar() - before, 1);
  EXPECT_NE(Output().find('B'), std::string::npos);
}

// The Linux console selects its line-drawing set only once it is enabled:
// that goes out when the program takes the terminal.
TEST_F(TerminalTest, WhatTheStartQueuedReachesATerminalWithoutKeypadStrings) {
  std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "linux"});
  ASSERT_NE(device, nullptr);
  pc::Boot(std::move(device));
  pc::CurrentDevice().Present();
  EXPECT_NE(Output().find("\x1b)0"), std::string::npos) << "the line-drawing set was never enabled";
}

TEST_F(TerminalTest, GlyphsAndColorsOfTheCodePage) {
  BootTerminal();
  struct Case {
    std::uint8_t ch, attr;
    const char* glyph;
    const char* sgr;  // the parameter that must be set, or nullptr
  };
  for (const Case& c : std::vector<Case>{
           {0x10, 0x07, "\xe2\x96\xba", nullptr},  // ►
           {0x18, 0x07, "\xe2\x86\x91", nullptr},  // ↑
           {0xFB, 0x07, "\xe2\x88\x9a", nullptr},  // √
           {'A', 0x14, "A", "31"},                 // red on blue: the PC's 4 and 1 swap
           {'B', 0x41, "B", "41"},                 // ... blue on red too
           {'C', 0x3E, "C", "93"},                 // yellow is bright brown
           {'D', 0x8F, "D", "5"},                  // bit 7 blinks
           {'E', 0xCF, "E", "41"},                 // ... and never brightens the background
       }) {
    SetCell(3, 3, c.ch, c.attr);
    pc::CurrentDevice().Present();
    std::string out = Output();
    EXPECT_NE(out.find(c.glyph), std::string::npos) << int(c.ch);
    if (c.sgr) {
      EXPECT_TRUE(SetsGraphicRendition(out, c.sgr)) << c.ch << " " << testing::PrintToString(out);
    }
  }
}

TEST_F(TerminalTest, CursorFollowsTheBiosCursor) {
  BootTerminal();
  pc::SetCursorPosition(4, 9);
  pc::CurrentDevice().Present();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[5;10H"), std::string::npos);
  pc::SetCursorShape(0x0407);  // the insert block
  pc::CurrentDevice().Present();
  EXPECT_NE(Output().find("\x1b[1 q"), std::string::npos);
  pc::SetCursorShape(0x0C0D);  // the low underline again
  pc::CurrentDevice().Present();
  EXPECT_NE(Output().find("\x1b[3 q"), std::string::npos);
  pc::SetCursorShape(0x2607);  // hidden
  pc::CurrentDevice().Present();
  EXPECT_NE(Output().find("\x1b[?25l"), std::string::npos);
}

TEST_F(TerminalTest, ResizeRedrawsAndASmallTerminalSaysSo) {
  BootTerminal();
  SetCell(1, 1, 'R', 0x07);
  pc::CurrentDevice().Present();
  Output();
  struct winsize small = {20, 60, 0, 0};
  ioctl(master_, TIOCSWINSZ, &small);
  raise(SIGWINCH);  // the kernel sends it only to the terminal's own processes
  pc::CurrentDevice().WaitInput(1000);
  pc::CurrentDevice().Present();
  std::string out = Output();
  EXPECT_NE(out.find("Terminal 60x20, screen needs 80x25"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find('R'), std::string::npos);
}

// The screen output alone, without a PC: frames in, bytes out.
class TerminalScreenTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    for (std::size_t at = 0; at < cells_.size(); at += 2) {
      cells_[at] = ' ';
      cells_[at + 1] = 0x07;
    }
    std::setlocale(LC_CTYPE, "");  // the fixture's UTF-8
    screen_ = std::make_unique<pc::TerminalScreen>(slave_);
    ASSERT_TRUE(screen_->Open("xterm-256color"));
    screen_->Start(true, false);
  }
  void TearDown() override {
    screen_->Leave();
    screen_.reset();
    TerminalTest::TearDown();
  }

  void Put(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    cells_[static_cast<std::size_t>((row - 1) * pc::kRowBytes + (column - 1) * 2)] = ch;
    cells_[static_cast<std::size_t>((row - 1) * pc::kRowBytes + (column - 1) * 2 + 1)] = attr;
  }
  // The cells as they are now, as the next generation of 25 rows.
  pc::Frame NextFrame() {
    pc::Frame frame;
    frame.cells = cells_.data();
    frame.generation = ++generation_;
    return frame;
  }

  std::array<std::uint8_t, pc::kVideoRamBytes> cells_{};
  std::uint64_t generation_ = 0;
  std::unique_ptr<pc::TerminalScreen> screen_;
};

TEST_F(TerminalScreenTest, AFrameGoesOutAsTheCellsThatDiffer) {
  Put(10, 40, 0xC9, 0x1E);  // yellow ╔ on blue
  const pc::Frame first = NextFrame();
  screen_->Present(first);
  std::string out = Output();
  EXPECT_NE(out.find("\xe2\x95\x94"), std::string::npos);
  EXPECT_TRUE(SetsGraphicRendition(out, "93")) << testing::PrintToString(out);
  EXPECT_TRUE(SetsGraphicRendition(out, "44")) << testing::PrintToString(out);
  Put(10, 41, 'x', 0x1E);
  screen_->Present(first);  // the same generation: nothing changed, nothing looked at
  EXPECT_EQ(Output(), "");
  screen_->Present(NextFrame());
  out = Output();
  EXPECT_NE(out.find('x'), std::string::npos);
  EXPECT_LT(out.size(), 64u) << testing::PrintToString(out);
  screen_->Present(NextFrame());  // a new generation, but no cell differs
  EXPECT_EQ(Output(), "");
}

// The monochrome display shows brightness, underline and reverse, never a
// colour, whatever the terminal could show.
TEST_F(TerminalScreenTest, AMonochromeFrameShowsNoColors) {
  Put(1, 1, 'R', 0x70);
  Put(1, 2, 'U', 0x01);
  Put(1, 3, 'B', 0x0F);
  pc::Frame frame = NextFrame();
  frame.mono = true;
  screen_->Present(frame);
  const std::string out = Output();
  for (const char* shown : {"7", "4", "1"}) EXPECT_TRUE(SetsGraphicRendition(out, shown)) << shown;
  for (int color = 0; color < 8; ++color) {
    for (int base : {30, 40, 90, 100}) {
      EXPECT_FALSE(SetsGraphicRendition(out, std::to_string(base + color))) << base + color;
    }
  }
}

// The frame's rows and cursor, not the PC's: fifty rows on a terminal of
// twenty-five show the top and say so; the cursor goes where the frame has it.
TEST_F(TerminalScreenTest, TheFrameSaysHowManyRowsAndWhereTheCursorIs) {
  pc::Frame frame = NextFrame();
  frame.rows = 50;
  frame.cursor_row = 4;
  frame.cursor_column = 9;
  screen_->Present(frame);
  std::string out = Output();
  EXPECT_NE(out.find("Terminal 80x25, screen needs 80x50"), std::string::npos) << testing::PrintToString(out);
  EXPECT_NE(out.find("\x1b[5;10H"), std::string::npos) << testing::PrintToString(out);
  frame = NextFrame();
  frame.rows = 50;
  frame.cursor_hidden = true;
  screen_->Present(frame);
  EXPECT_NE(Output().find("\x1b[?25l"), std::string::npos);
}

// Of a row whose cells changed, every changed cell is turned, from the first
// to the last, and the cells of other rows are left as they were turned.
TEST_F(TerminalScreenTest, TheCellsOfAChangedRowAreTurnedFromTheFirstToTheLast) {
  screen_->Present(NextFrame());
  Output();
  Put(7, 1, 'a', 0x1E);
  Put(7, 2, 'b', 0x1E);
  Put(7, 79, 'y', 0x1E);
  Put(7, 80, 'z', 0x1E);
  screen_->Present(NextFrame());
  const std::string out = Output();
  for (char ch : {'a', 'b', 'y', 'z'})
    EXPECT_NE(out.find(ch), std::string::npos) << ch << testing::PrintToString(out);
  Put(7, 80, ' ', 0x07);  // back as it was before
  screen_->Present(NextFrame());
  EXPECT_NE(Output(), "") << "the cell changed back is drawn again";
}

// The rows whose cells are the same are not turned into looks again; but a
// change of pens, rows, size or notice turns every row again, or cells from
// before the change would stay on the screen.
TEST_F(TerminalScreenTest, EveryRowIsTurnedAgainWhenThePensChange) {
  Put(5, 10, 'A', 0x1E);  // yellow on blue
  screen_->Present(NextFrame());
  Output();
  pc::Frame mono = NextFrame();
  mono.mono = true;
  screen_->Present(mono);
  std::string out = Output();
  EXPECT_NE(out.find('A'), std::string::npos) << testing::PrintToString(out);
  EXPECT_FALSE(SetsGraphicRendition(out, "93") || SetsGraphicRendition(out, "44"))
      << testing::PrintToString(out);
  screen_->Present(NextFrame());
  out = Output();
  EXPECT_TRUE(SetsGraphicRendition(out, "93") && SetsGraphicRendition(out, "44"))
      << testing::PrintToString(out);
}

TEST_F(TerminalScreenTest, EveryRowIsTurnedAgainWhenTheRowsChange) {
  Put(25, 70, 'Z', 0x07);  // where the notice of a taller screen goes
  screen_->Present(NextFrame());
  Output();
  pc::Frame tall = NextFrame();
  tall.rows = 50;
  screen_->Present(tall);
  std::string out = Output();
  EXPECT_NE(out.find("Terminal 80x25, screen needs 80x50"), std::string::npos) << testing::PrintToString(out);
  screen_->Present(NextFrame());
  out = Output();
  EXPECT_NE(out.find('Z'), std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find("Terminal"), std::string::npos) << testing::PrintToString(out);
}

TEST_F(TerminalScreenTest, EveryRowIsTurnedAgainWhenTheSizeChanges) {
  screen_->Present(NextFrame());
  Output();
  struct winsize small = {20, 60, 0, 0};
  ioctl(master_, TIOCSWINSZ, &small);
  screen_->Resize();
  Put(3, 70, 'W', 0x07);  // past the terminal's edge
  screen_->Present(NextFrame());
  std::string out = Output();
  EXPECT_NE(out.find("Terminal 60x20"), std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find('W'), std::string::npos) << testing::PrintToString(out);
  struct winsize full = {25, 80, 0, 0};
  ioctl(master_, TIOCSWINSZ, &full);
  screen_->Resize();
  screen_->Present(NextFrame());
  out = Output();
  EXPECT_NE(out.find('W'), std::string::npos)
      << "a cell that changed out of sight" << testing::PrintToString(out);
  EXPECT_EQ(out.find("Terminal"), std::string::npos) << testing::PrintToString(out);
}

// While the notice shows, a changed row is turned again under it: the
// notice stays over its cells, the rest of the row shows.
TEST_F(TerminalScreenTest, TheNoticeStaysOverARowThatChanged) {
  pc::Frame tall = NextFrame();
  tall.rows = 50;
  screen_->Present(tall);
  Output();
  Put(25, 5, 'L', 0x07);
  Put(25, 60, '%', 0x07);  // under the notice
  tall = NextFrame();
  tall.rows = 50;
  screen_->Present(tall);
  const std::string out = Output();
  EXPECT_NE(out.find('L'), std::string::npos) << testing::PrintToString(out);
  EXPECT_EQ(out.find('%'), std::string::npos) << testing::PrintToString(out);
  EXPECT_LT(out.size(), 32u) << "the notice is drawn already" << testing::PrintToString(out);
}

}  // namespace
