// The terminal device's input on a real pseudo-terminal: bytes typed at the
// master side must reach the PC as keys and mouse reports.
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <utility>

#include "platform/bracketed_paste.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/mouse_driver.h"
#include "platform/terminal_test_support.h"

namespace {

namespace keys = pc::keys;

// The keys that a cooked terminal would have turned into signals, flow
// control or line editing arrive as the program's keys.
TEST_F(TerminalTest, RawKeysReachTheKeyboardBuffer) {
  BootTerminal();
  std::vector<pc::KeyWord> want = {{30, 'a'}, keys::kEnter, {46, 3},    {31, 19},
                                   {16, 17},  {44, 26},     {43, 0x1C}, keys::kBackspace,
                                   keys::kUp, keys::F(5),   keys::kEsc, {0, 0x82}};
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

// A typed character reaches the PC as its code page 437 byte when the
// locale reads it, and is refused with the bell (nothing stored) when not;
// a named UTF-8 locale that is missing reads UTF-8 all the same.
TEST_F(TerminalTest, TypedCharactersFollowTheLocale) {
  struct Case {
    const char* locale;
    const char* typed;  // one character; an 'x' follows it
    std::vector<pc::KeyWord> keys;
    std::ptrdiff_t bells;
  };
  const pc::KeyWord x = {45, 'x'};
  const Case cases[] = {
      {"C", "\xc3\xbc", {x}, 1},  // ü
      {"C", "\xc3\xb1", {x}, 1},  // ñ
      {"C", "\xc3\xa0", {x}, 1},  // à
      {"C.UTF-8", "\xc3\xa0", {{0, 0x85}, x}, 0},
      {"C.UTF-8", "\xe2\x82\xac", {x}, 1},  // euro sign
      {"xx_XX.UTF-8", "\xc3\xa9", {{0, 0x82}, x}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.typed);
    setenv("LC_ALL", c.locale, 1);
    BootTerminal();
    EXPECT_EQ(KeysAfterTyping(std::string(c.typed) + "x", static_cast<int>(c.keys.size())), c.keys);
    pc::CurrentDevice().Present();  // the bell goes out with the next update
    std::string out = Output();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), c.bells);
    pc::Shutdown();
  }
}

// Bracketed pastes reach the PC as text, all of them that came in one
// write, in their places among the keys; nothing in them is a key. A click
// after them waits until the keys before it have been read.
TEST_F(TerminalTest, PastesQueueAmongTheKeysAroundThem) {
  BootTerminal();
  Type("ab\x1b[200~x\r\nq\xc3\xa9\x1b[201~\x1b[200~yz\x1b[201~c\x1b[200~w\x1b[201~\x1b[<0;5;5M");
  for (int round = 0; round < 20 && pc::KeysBuffered() < 3; ++round) pc::CurrentDevice().WaitInput(50);
  EXPECT_FALSE(pc::MouseReportArrived());
  std::string got;
  while (pc::PastePending() || pc::KeysBuffered() > 0) {
    got += pc::PastePending() ? "[" + pc::TakePaste().text + "]"
                              : std::string(1, static_cast<char>(pc::ReadKey().ch));
  }
  EXPECT_EQ(got, "ab[xq\x82][yz]c[w]");
  pc::CurrentDevice().WaitInput(50);
  EXPECT_TRUE(pc::MouseReportArrived());
}

// A paste far beyond the bound arrives cut to it; its rest is read and
// thrown away without holding up the keys after it.
TEST_F(TerminalTest, AHugePasteIsCutAndTheKeysAfterItStillCome) {
  BootTerminal();
  std::string bytes = "\x1b[200~" + std::string(pc::PasteCollector::kMaxBytes + 5000, 'x') + "\x1b[201~q";
  std::string_view rest = bytes;
  for (int round = 0; round < 2000 && (!rest.empty() || pc::KeysBuffered() == 0); ++round) {
    ssize_t n = write(master_, rest.data(), std::min<std::size_t>(rest.size(), 4096));
    if (n > 0) rest.remove_prefix(static_cast<std::size_t>(n));
    pc::CurrentDevice().WaitInput(10);
  }
  ASSERT_TRUE(pc::PastePending());
  EXPECT_EQ(pc::TakePaste().text, std::string(pc::PasteCollector::kMaxBytes, 'x'));
  ASSERT_EQ(pc::KeysBuffered(), 1);
  EXPECT_EQ(pc::ReadKey(), (pc::KeyWord{16, 'q'}));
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

// The Linux console is asked for normal reports, the only kind it has, and
// its clicks arrive as them.
TEST_F(TerminalTest, TheLinuxConsoleReportsTheMouseTheNormalWay) {
  std::unique_ptr<pc::Device> device = pc::MakeTerminalDevice({slave_, slave_, "linux"});
  ASSERT_NE(device, nullptr);
  pc::Boot(std::move(device));
  pc::CurrentDevice().Present();
  const std::string modes = Output();
  EXPECT_NE(modes.find("\x1b[?1000h"), std::string::npos) << testing::PrintToString(modes);
  EXPECT_EQ(modes.find("1006"), std::string::npos) << testing::PrintToString(modes);
  ASSERT_GT(pc::MouseReset(), 0);
  std::uint16_t x = 0, y = 0, buttons = 0;
  Type("\x1b[M *%");
  pc::CurrentDevice().WaitInput(1000);
  pc::MouseGetState(&x, &y, &buttons);
  EXPECT_EQ(buttons, 1);
  EXPECT_EQ(x, 9 * 8);
  EXPECT_EQ(y, 4 * 8);
  Type("\x1b[M#*%");
  pc::CurrentDevice().WaitInput(1000);
  pc::MouseGetState(&x, &y, &buttons);
  EXPECT_EQ(buttons, 0);
}

TEST_F(TerminalTest, APressAndReleaseReadTogetherAreReportedOneByOne) {
  BootTerminal();
  ASSERT_GT(pc::MouseReset(), 0);
  static std::vector<std::uint16_t> events;
  events.clear();
  pc::MouseSwapHandler(
      [](std::uint16_t ev, std::uint16_t, std::uint16_t, std::uint16_t) { events.push_back(ev); }, 0x7F,
      nullptr, nullptr);
  Type("\x1b[<0;10;5M\x1b[<0;10;5m");
  pc::CurrentDevice().WaitInput(1000);
  EXPECT_EQ(events, (std::vector<std::uint16_t>{0x03}));  // the press, and the release still held back
  pc::CurrentDevice().WaitInput(1000);
  EXPECT_EQ(events, (std::vector<std::uint16_t>{0x03, 0x04}));
}

}  // namespace
