// The terminal device on a real pseudo-terminal: bytes typed at the master
// side must reach the PC as keys and mouse reports, and video memory must
// reach the master side as the fewest bytes that show it.
#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

namespace {

namespace keys = pc::keys;

// Whether `out` holds a select-graphic-rendition sequence (ESC [ a;b;... m)
// with `parameter` among its parameters.
bool SetsGraphicRendition(std::string_view out, std::string_view parameter) {
  for (std::size_t at = out.find("\x1b["); at != std::string_view::npos; at = out.find("\x1b[", at + 1)) {
    std::size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end == std::string_view::npos || out[end] != 'm') continue;
    std::string_view params = out.substr(at + 2, end - at - 2);
    while (!params.empty()) {
      std::size_t semi = params.find(';');
      if (params.substr(0, semi) == parameter) return true;
      if (semi == std::string_view::npos) break;
      params.remove_prefix(semi + 1);
    }
  }
  return false;
}

class TerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* lc_all = std::getenv("LC_ALL")) saved_lc_all_ = lc_all;
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("TOVECFG_ESCDELAY", "0", 1);  // a lone ESC is taken at once
    struct winsize size = {25, 80, 0, 0};
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }

  void TearDown() override {
    pc::Shutdown();
    close(slave_);
    close(master_);
    unsetenv("TOVECFG_ESCDELAY");
    // The device chose the locale's character type for the whole process;
    // other tests expect the environment and the locale they started with.
    if (saved_lc_all_.empty()) {
      unsetenv("LC_ALL");
    } else {
      setenv("LC_ALL", saved_lc_all_.c_str(), 1);
    }
    std::setlocale(LC_CTYPE, "C");
  }

  void BootTerminal(const char* term = "xterm-256color") {
    std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, term});
    ASSERT_NE(device, nullptr);
    pc::Boot(std::move(device));
    pc::CurrentDevice().Present();
    Output();
  }

  // What the device has written to the terminal since the last call.
  std::string Output() {
    std::string out;
    char chunk[4096];
    for (;;) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) break;
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      out.append(chunk, static_cast<std::size_t>(n));
    }
    return out;
  }

  void Type(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  // Lets the device take input until `keys` words are in the keyboard buffer.
  std::vector<pc::KeyWord> KeysAfterTyping(std::string_view bytes, int keys) {
    Type(bytes);
    for (int round = 0; round < 50 && pc::KeysBuffered() < keys; ++round) pc::CurrentDevice().WaitInput(100);
    std::vector<pc::KeyWord> got;
    while (pc::KeysBuffered() > 0) got.push_back(pc::ReadKey());
    return got;
  }

  void SetCell(int row, int column, std::uint8_t ch, std::uint8_t attr) {
    std::uint8_t* ram = pc::VideoRam();
    ram[(row - 1) * pc::kRowBytes + (column - 1) * 2] = ch;
    ram[(row - 1) * pc::kRowBytes + (column - 1) * 2 + 1] = attr;
  }

  // Runs `end` in a child process that has taken the terminal (and dumps no
  // core); the child's wait status.
  int ChildOnTheTerminal(const std::function<void()>& end) {
    pid_t child = fork();
    if (child == 0) {
      struct rlimit no_core = {0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"});
      if (!device) _exit(2);
      device->Present();
      end();
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }

  // The normal screen and the settings are back.
  void ExpectTerminalGivenBack() {
    EXPECT_NE(Output().find("\x1b[?1049l"), std::string::npos);
    struct termios after {};
    tcgetattr(slave_, &after);
    EXPECT_EQ(after.c_lflag, before_.c_lflag);
    EXPECT_EQ(after.c_iflag, before_.c_iflag);
  }

  std::string saved_lc_all_;
  int master_ = -1, slave_ = -1;
  struct termios before_ {};
};

// The keys that a cooked terminal would have turned into signals, flow
// control or line editing arrive as the program's keys.
TEST_F(TerminalTest, RawKeysReachTheKeyboardBuffer) {
  BootTerminal();
  std::vector<pc::KeyWord> want = {{30, 'a'},     keys::kEnter, {46, 3},  {31, 19},       {16, 17},
                                   {44, 26},      {43, 0x1C},   keys::kBackspace, keys::kUp, keys::F(5),
                                   keys::kEsc,    {0, 0x82}};
  EXPECT_EQ(KeysAfterTyping("a\r\x03\x13\x11\x1a\x1c\x7f\x1b[A\x1b[15~\x1b\xc3\xa9", 12), want);
}

// A lone ESC is the Esc key as soon as the Esc delay has passed, not after
// the second a terminal library would wait by default.
TEST_F(TerminalTest, LoneEscapeAnswersAfterTheEscDelay) {
  setenv("TOVECFG_ESCDELAY", "30", 1);
  BootTerminal();
  Type("\x1b");
  auto start = std::chrono::steady_clock::now();
  pc::CurrentDevice().WaitInput(2000);
  auto waited = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(pc::KeysBuffered(), 1);
  EXPECT_EQ(pc::ReadKey(), keys::kEsc);
  EXPECT_GE(waited, std::chrono::milliseconds(30));
  EXPECT_LT(waited, std::chrono::milliseconds(500));
}

TEST_F(TerminalTest, ShiftFlagsFollowTheModifiers) {
  BootTerminal();
  EXPECT_EQ(KeysAfterTyping("\x1b[1;5C", 1), std::vector<pc::KeyWord>{keys::kCtrlRight});
  EXPECT_EQ(pc::ShiftFlags() & 0x0F, 0x04);
  EXPECT_EQ(KeysAfterTyping("x", 1), (std::vector<pc::KeyWord>{{45, 'x'}}));
  EXPECT_EQ(pc::ShiftFlags() & 0x0F, 0x00);
}

// The terminfo entry's own key strings reach the decoder.
TEST_F(TerminalTest, KeysAsTheTerminalTypeNamesThem) {
  struct Case {
    const char* term;
    const char* bytes;
    pc::KeyWord key;
  };
  const Case cases[] = {{"linux", "\x1b\t", keys::kShiftTab}, {"ansi", "\x1b[L", keys::kIns}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    BootTerminal(c.term);
    EXPECT_EQ(KeysAfterTyping(c.bytes, 1), std::vector<pc::KeyWord>{c.key});
    pc::Shutdown();
  }
}

// A paste longer than the keyboard buffer is held back, not dropped.
TEST_F(TerminalTest, KeysBeyondAFullBufferWaitTheirTurn) {
  BootTerminal();
  std::string typed(20, 'z');
  std::vector<pc::KeyWord> first = KeysAfterTyping(typed, 15);
  EXPECT_EQ(first.size(), 15u);
  std::vector<pc::KeyWord> rest = KeysAfterTyping("", 5);
  EXPECT_EQ(rest.size(), 5u);
}

// Type-ahead is bounded in keys, not bytes: the BIOS buffer's 15 and 64
// more wait; the rest of the burst is dropped with one bell.
TEST_F(TerminalTest, AFloodOfKeysIsCutWithOneBell) {
  struct Case {
    const char* what;
    std::string typed;
    int arrive;
    std::size_t bells;
  };
  const Case cases[] = {
      {"a pasted name", std::string(40, 'a'), 40, 0},
      {"a flood", std::string(200, 'a'), 15 + 64, 1},
      // A click amid the dropped keys goes with them; it does not hold
      // back the keys after it for later.
      {"a flood with a click", std::string(100, 'a') + "\x1b[<0;5;5M" + std::string(10, 'b'), 15 + 64, 1},
  };
  BootTerminal();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Type(c.typed);
    for (int round = 0; round < 5; ++round) pc::CurrentDevice().WaitInput(50);  // all of it read, none taken
    int arrived = 0;
    while (pc::PeekKey()) {
      pc::ReadKey();
      ++arrived;
    }
    EXPECT_EQ(arrived, c.arrive);
    std::string out = Output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), static_cast<std::ptrdiff_t>(c.bells));
  }
}

// The terminal going away (its other side closed, or hung up while SIGHUP
// is ignored) ends the program at once with code 0, instead of waiting or
// spinning on a terminal that will never type again.
TEST_F(TerminalTest, LosingTheTerminalEndsTheProgram) {
  struct Case {
    const char* what;
    bool (*lose)(int& master, int slave);
  };
  const Case cases[] = {
      {"other side closed", [](int& master, int) { return close(std::exchange(master, -1)) == 0; }},
      {"hung up", [](int&, int slave) { return ioctl(slave, TIOCVHANGUP) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (master_ < 0) {
      struct winsize size = {25, 80, 0, 0};
      ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, &size), 0);
    }
    BootTerminal();
    if (!c.lose(master_, slave_)) continue;  // not permitted here
    EXPECT_EQ(pc::RunUntilHalt([] { pc::ReadKey(); }), 0);
    pc::Shutdown();
    close(slave_);
    if (master_ >= 0) close(master_);
    master_ = slave_ = -1;
  }
}

TEST_F(TerminalTest, MousePressAndReleaseArriveSeparately) {
  BootTerminal();
  ASSERT_TRUE(pc::CurrentDevice().HasMouse());
  ASSERT_GT(pc::MouseReset(), 0);
  std::uint16_t x = 0, y = 0, buttons = 0;
  Type("\x1b[<0;10;5M");
  pc::CurrentDevice().WaitInput(1000);
  pc::MouseGetState(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 9 * 8);
  EXPECT_EQ(y, 4 * 8);
  Type("\x1b[<0;10;5m");
  pc::CurrentDevice().WaitInput(1000);
  pc::MouseGetState(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
}

TEST_F(TerminalTest, APressAndReleaseReadTogetherAreReportedOneByOne) {
  BootTerminal();
  ASSERT_GT(pc::MouseReset(), 0);
  static std::vector<std::uint16_t> events;
  events.clear();
  pc::MouseSwapHandler([](std::uint16_t ev, std::uint16_t, std::uint16_t, std::uint16_t) { events.push_back(ev); },
                       0x7F, nullptr, nullptr);
  Type("\x1b[<0;10;5M\x1b[<0;10;5m");
  pc::CurrentDevice().WaitInput(1000);
  EXPECT_EQ(events, (std::vector<std::uint16_t>{0x03}));  // the press, and the release still held back
  pc::CurrentDevice().WaitInput(1000);
  EXPECT_EQ(events, (std::vector<std::uint16_t>{0x03, 0x04}));
}

TEST_F(TerminalTest, StartTurnsOnButtonReportingInSgrForm) {
  std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "xterm-256color"});
  ASSERT_NE(device, nullptr);
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[?1002h"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1006h"), std::string::npos);
}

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
  pc::VideoRam();  // touched, but nothing differs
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

TEST_F(TerminalTest, GlyphsAndColoursOfTheCodePage) {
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
           {'A', 0x14, "A", "31"},  // red on blue: the PC's 4 and 1 swap
           {'B', 0x14, "B", "44"},
           {'C', 0x3E, "C", "93"},  // yellow is bright brown
           {'D', 0x8F, "D", "5"},   // bit 7 blinks
           {'E', 0x8F, "E", "40"},  // ... and never brightens the background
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

// Leaving gives back the terminal settings, the normal screen and the mouse.
TEST_F(TerminalTest, ShutdownRestoresTheTerminal) {
  BootTerminal();
  struct termios during {};
  tcgetattr(slave_, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ISIG | ECHO), 0u);
  EXPECT_EQ(during.c_iflag & (IXON | ICRNL), 0u);
  pc::Shutdown();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[?1002l"), std::string::npos);
  EXPECT_NE(out.find("\x1b[?1049l"), std::string::npos);
  struct termios after {};
  tcgetattr(slave_, &after);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
}

TEST_F(TerminalTest, SuspendHandsBackAndResumeRedrawsEverything) {
  BootTerminal();
  SetCell(1, 1, 'Q', 0x07);
  pc::CurrentDevice().Present();
  Output();
  pc::CurrentDevice().Suspend();
  std::string away = Output();
  EXPECT_NE(away.find("\x1b[?1006l"), std::string::npos);
  struct termios during {};
  tcgetattr(slave_, &during);
  EXPECT_EQ(during.c_lflag, before_.c_lflag);
  pc::CurrentDevice().Resume();
  std::string back = Output();
  EXPECT_NE(back.find("\x1b[?1006h"), std::string::npos);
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
  std::string after = away.substr(normal);
  std::erase(after, '\r');  // the terminal's own line ends now add them
  EXPECT_NE(after.find("\x1b[25;1H" + std::string(25, '\n') + "\x1b[1;1H"), std::string::npos);
  EXPECT_TRUE(after.ends_with("\x1b[1;1H\u00AB TOVE Config - Dos Shell \u00BB\n")) << after;
  pc::CurrentDevice().Resume();
}

// While a child program has the terminal, Ctrl-C is the child's business.
TEST_F(TerminalTest, InterruptWhileSuspendedIsLeftToTheChild) {
  BootTerminal();
  pc::CurrentDevice().Suspend();
  raise(SIGINT);
  pc::CurrentDevice().Resume();
  SUCCEED();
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

// The signal handlers' way out: settings, screen and mouse at once.
TEST_F(TerminalTest, RestoreTerminalNowGivesEverythingBack) {
  BootTerminal();
  pc::RestoreTerminalNow();
  std::string out = Output();
  EXPECT_NE(out.find("\x1b[?1002l"), std::string::npos);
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

// Every signal whose default ends the process gives the terminal back
// first, then ends the process as that signal would.
TEST_F(TerminalTest, EveryEndingSignalRestoresTheTerminal) {
  for (int sig : {SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGPIPE}) {
    SCOPED_TRACE(strsignal(sig));
    int status = ChildOnTheTerminal([sig] { raise(sig); });
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectTerminalGivenBack();
  }
}

// Deep enough to run out of any stack; the volatile frame keeps every call.
[[gnu::noinline]] int Recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  if (depth == std::numeric_limits<int>::max()) return 0;
  return Recurse(depth + 1) + frame[0];
}

// A crash from running out of stack still gives the terminal back.
TEST_F(TerminalTest, StackOverflowRestoresTheTerminal) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer takes the crash before our handler";
#endif
  int status = ChildOnTheTerminal([] { _exit(Recurse(0)); });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
  ExpectTerminalGivenBack();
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
