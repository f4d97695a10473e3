// Where the terminal's cursor ends an update: at the PC's while it shows;
// while it is hidden at the focus, or with none where the PC's would be;
// shown at the focus when asked.
#include <array>
#include <clocale>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/terminal_screen.h"
#include "platform/terminal_test_support.h"

namespace {

class TerminalFocusTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    std::setlocale(LC_CTYPE, "");  // the fixture's UTF-8
    for (std::size_t at = 0; at < cells_.size(); at += 2) {
      cells_[at] = ' ';
      cells_[at + 1] = 0x07;
    }
    screen_ = std::make_unique<pc::TerminalScreen>(slave_);
    ASSERT_TRUE(screen_->Open("xterm-256color"));
    screen_->Start(true, false);
  }
  void TearDown() override {
    screen_->Leave();
    screen_.reset();
    TerminalTest::TearDown();
  }
  std::array<std::uint8_t, pc::kVideoRamBytes> cells_{};
  std::unique_ptr<pc::TerminalScreen> screen_;
};

TEST_F(TerminalFocusTest, AnUpdateEndsWithTheCursorWhereTheFocusIs) {
  constexpr const char* kShow = "\x1b[?12l\x1b[?25h";
  struct Case {
    const char* what;
    bool hidden;
    int cursor_row;
    bool focus;
    bool show_focus;
    const char* ends;  // how the update's bytes end
    bool shown;
  };
  const Case cases[] = {
      {"hidden, at the focus", true, 23, true, false, "\x1b[3;5H", false},
      {"hidden, no focus: at the PC's", true, 23, false, false, "\x1b[24;71H", false},
      {"off the rows, at the focus", false, 30, true, false, "\x1b[3;5H", false},
      {"asked to show it: shown at the focus", true, 23, true, true, "\x1b[3;5H", true},
      {"hidden again", true, 23, true, false, "\x1b[3;5H", false},
      {"shown: at the PC's", false, 23, true, false, "\x1b[24;71H", true},
  };
  std::uint64_t generation = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    screen_->ShowFocus(c.show_focus);
    // A cell far from both: the move after it is a whole one.
    cells_[(19 * pc::kColumns + 59) * 2] = static_cast<std::uint8_t>('a' + generation);
    pc::Frame frame;
    frame.cells = cells_.data();
    frame.generation = ++generation;
    frame.cursor_hidden = c.hidden;
    frame.cursor_row = c.cursor_row;
    frame.cursor_column = 70;
    frame.focus = {.set = c.focus, .row = 2, .column = 4};
    screen_->Present(frame);
    const std::string sent = Output();
    std::string out = sent;
    // (A shown cursor takes the PC's shape after it is placed and shown.)
    for (const std::string tail : {"\x1b[1 q", "\x1b[3 q", kShow})
      if (c.shown && out.ends_with(tail)) out.resize(out.size() - tail.size());
    EXPECT_TRUE(out.ends_with(c.ends)) << testing::PrintToString(out);
    EXPECT_EQ(sent.find(kShow) != std::string::npos, c.shown) << testing::PrintToString(sent);
  }
}

}  // namespace
