// Giving the terminal back, on a real pseudo-terminal: on the way out and
// in a hurry, settings, screen and mouse as they were.
#include "platform/terminal_test_support.h"

namespace {

// Leaving gives back the terminal settings, the normal screen, the mouse and
// pasting.
TEST_F(TerminalTest, ShutdownRestoresTheTerminal) {
  BootTerminal();
  struct termios during {};
  tcgetattr(slave_, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ISIG | ECHO), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);
  pc::Shutdown();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[?1002l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  struct termios after {};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
}

// The signal handlers' way out: settings, screen, mouse and pasting at once.
TEST_F(TerminalTest, RestoreTerminalNowGivesEverythingBack) {
  BootTerminal();
  SetCell(1, 1, 'Q', 0x1E);  // a colour set, left set between updates
  pc::CurrentDevice().Present();
  Output();
  pc::RestoreTerminalNow();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b(B\x1b[m"), std::string::npos) << "rendition and character set reset";
  EXPECT_NE(out.find("\x1b[?1002l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?2004l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
  struct termios after {};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
}

// Without an alternate screen to leave, the program's screen is cleared
// on the way out rather than left under the shell's prompt.
TEST_F(TerminalTest, ATerminalWithoutAnAlternateScreenIsClearedOnExit) {
  for (bool in_a_hurry : {false, true}) {
    SCOPED_TRACE(in_a_hurry ? "RestoreTerminalNow" : "Shutdown");
    BootTerminal("vt220");
    SetCell(1, 1, 'Q', 0x07);
    pc::CurrentDevice().Present();
    Output();
    if (in_a_hurry) pc::RestoreTerminalNow();
    pc::Shutdown();
    EXPECT_NE(Output().find("\x1b[H\x1b[J"), std::string::npos);
  }
}

}  // namespace
