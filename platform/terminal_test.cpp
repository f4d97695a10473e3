// The terminal device on a real pseudo-terminal: taking the terminal,
// lending it to a child program and taking it back, and refusing what
// cannot serve.
#include "platform/terminal_test_support.h"

namespace {

TEST_F(TerminalTest, StartTurnsOnButtonReportingInSgrForm) {
  std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"});
  ASSERT_NE(device, nullptr);
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[?1002h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1006h"), std::string::npos);
}

// Pasted text comes marked where the terminal can mark it: by its entry's
// own strings, or as an xterm-like terminal does without them.
TEST_F(TerminalTest, BracketedPasteIsOnWhereTheTerminalHasIt) {
  struct Case {
    const char* term;
    bool on;
  };
  for (const Case& c : {Case{"xterm-256color", true}, Case{"screen-256color", true}, Case{"linux", false},
                        Case{"vt220", false}}) {
    SCOPED_TRACE(c.term);
    std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, c.term});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Output().find("\x1b[?2004h") != std::string::npos, c.on);
    device.reset();
    EXPECT_EQ(Output().find("\x1b[?2004l") != std::string::npos, c.on);
  }
}

TEST_F(TerminalTest, SuspendHandsBackAndResumeRedrawsEverything) {
  BootTerminal();
  SetCell(1, 1, 'Q', 0x07);
  pc::CurrentDevice().Present();
  Output();
  pc::CurrentDevice().Suspend();
  std::string away = Output();
  EXPECT_NE(away.find("\x1b[?1006l"), std::string::npos);
  EXPECT_NE(away.find("\x1b[?2004l"), std::string::npos);
  struct termios during {};
  tcgetattr(slave_, &during);
  EXPECT_EQ(during.c_lflag, before_.c_lflag);
  pc::CurrentDevice().Resume();
  std::string back = Output();
  EXPECT_NE(back.find("\x1b[?1006h"), std::string::npos);
  EXPECT_NE(back.find("\x1b[?2004h"), std::string::npos);
  EXPECT_NE(back.find('Q'), std::string::npos);
}

// The text written for the child (the rows above the cursor) shows at the
// top of the normal screen, whose old lines went up into the scrollback.
TEST_F(TerminalTest, SuspendCarriesTheRowsAboveTheCursorOntoTheNormalScreen) {
  BootTerminal();
  const std::string title = "\xAE TOVE Config - Dos Shell \xAF";
  for (std::size_t i = 0; i < title.size(); ++i)
    SetCell(1, static_cast<int>(i) + 1, static_cast<std::uint8_t>(title[i]), 0x07);
  SetCell(3, 1, 'X', 0x07);  // below the cursor: stays behind
  pc::SetCursorPosition(1, 0);
  pc::CurrentDevice().Present();
  Output();
  pc::CurrentDevice().Suspend();
  std::string away = Output();
  std::size_t normal = away.find("\x1b[?1049l");
  ASSERT_NE(normal, std::string::npos);
  EXPECT_NE(away.substr(0, normal).find("\x1b(B\x1b[m"), std::string::npos) << "rendition reset before";
  std::string after = away.substr(normal);
  std::erase(after, '\r');  // the terminal's own line ends now add them
  EXPECT_NE(after.find("\x1b[25;1H" + std::string(25, '\n') + "\x1b[1;1H"), std::string::npos);
  EXPECT_TRUE(after.ends_with("\x1b[1;1H\u00AB TOVE Config - Dos Shell \u00BB\n")) << after;
  pc::CurrentDevice().Resume();
}

TEST_F(TerminalTest, OnlyOneTerminalAtATime) {
  BootTerminal();
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"}), nullptr);
  testing::internal::GetCapturedStderr();
}

// A screen of text cannot be drawn where the cursor cannot be placed.
TEST_F(TerminalTest, ATerminalWithoutCursorAddressingIsRefused) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeTerminalDevice({slave_, slave_, "dumb"}), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("dumb"), std::string::npos);
  struct termios after {};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_NE(pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"}), nullptr);  // nothing left taken
}

TEST_F(TerminalTest, NotATerminalIsRefused) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(pc::MakeTerminalDevice({pipe_fds[0], pipe_fds[1], "xterm-256color"}), nullptr);
  EXPECT_NE(testing::internal::GetCapturedStderr(), "");
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

}  // namespace
