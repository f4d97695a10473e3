// A terminal whose file description is non-blocking and whose reader
// stalls: the screen output waits for it instead of losing bytes, and past
// its limit drops whole updates and draws everything again.
#include <fcntl.h>

#include <array>
#include <atomic>
#include <chrono>
#include <clocale>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/bios.h"
#include "platform/terminal_screen.h"
#include "platform/terminal_test_support.h"

namespace {

class TerminalBacklogTest : public TerminalTest {
 protected:
  void SetUp() override {
    TerminalTest::SetUp();
    std::setlocale(LC_CTYPE, "");  // the fixture's UTF-8
  }
  void TearDown() override {
    if (screen_) {
      screen_->Leave();
      screen_.reset();
    }
    TerminalTest::TearDown();
  }
  void OpenScreen() {
    screen_ = std::make_unique<pc::TerminalScreen>(slave_);
    ASSERT_TRUE(screen_->Open("xterm-256color"));
    screen_->Start(true, false);
  }
  // Frame k changes every cell: letters and ─ (three bytes in UTF-8) in
  // colours, a few kilobytes that a blocking terminal takes at once; a
  // marker row says which frame it is.
  static void Paint(std::uint8_t* cells, int k) {
    for (int cell = 0; cell < 25 * pc::kColumns; ++cell) {
      const int v = cell * 7 + k;
      cells[cell * 2] = v % 3 == 0 ? std::uint8_t{0xC4} : static_cast<std::uint8_t>('A' + v % 26);
      cells[cell * 2 + 1] = static_cast<std::uint8_t>(0x10 + (cell / 40 + k) % 0x60);
    }
    const std::string marker = Marker(k);
    for (std::size_t i = 0; i < marker.size(); ++i)
      cells[(12 * pc::kColumns + i) * 2] = static_cast<std::uint8_t>(marker[i]);
  }
  static std::string Marker(int k) { return "FRAME " + std::to_string(k) + " "; }
  pc::Frame Frame(int k) {
    Paint(cells_.data(), k);
    pc::Frame frame;
    frame.cells = cells_.data();
    frame.generation = static_cast<std::uint64_t>(k + 1);
    return frame;
  }
  // Reads the master side while the screen sends what waits, until all is out.
  std::string ReadWhileSending() {
    std::string got;
    for (int round = 0; round < 10000; ++round) {
      got += Output();
      if (!screen_->OutputWaiting()) return got + Output();
      screen_->SendWaiting();
    }
    return got;
  }
  void Stall() { fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK); }

  std::array<std::uint8_t, pc::kVideoRamBytes> cells_{};
  std::unique_ptr<pc::TerminalScreen> screen_;
};

bool ValidUtf8(const std::string& text) {
  std::mbstate_t state{};
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t n = std::mbrlen(text.data() + at, text.size() - at, &state);
    if (n == static_cast<std::size_t>(-1) || n == static_cast<std::size_t>(-2)) return false;
    at += n == 0 ? 1 : n;
  }
  return true;
}

// The bytes that reach a stalled terminal once it reads again are those a
// terminal that kept reading got: every one, in order.
TEST_F(TerminalBacklogTest, AStalledReaderGetsEveryByteOnceItReadsAgain) {
  constexpr int kFrames = 40;  // several times what the terminal buffers
  OpenScreen();
  std::string steady;
  for (int k = 0; k < kFrames; ++k) {
    screen_->Present(Frame(k));
    steady += Output();
  }
  screen_->Leave();
  Output();

  OpenScreen();
  Stall();
  bool backlog = false;
  for (int k = 0; k < kFrames; ++k) {
    screen_->Present(Frame(k));
    backlog = backlog || screen_->OutputWaiting();
  }
  EXPECT_TRUE(backlog) << "the terminal took everything: nothing was tested";
  const std::string stalled = ReadWhileSending();
  EXPECT_EQ(stalled.size(), steady.size());
  EXPECT_TRUE(stalled == steady);
}

// Past a mebibyte waiting, the updates not begun go and the next one draws
// everything: what arrives is whole (no character cut) and ends with the
// last frame drawn in full after a clear screen.
TEST_F(TerminalBacklogTest, PastAMebibyteWaitingTheScreenIsDrawnAgain) {
  OpenScreen();
  Stall();
  std::size_t frames = 0;
  for (int k = 0; k < 600; ++k, ++frames) screen_->Present(Frame(k));
  const std::string got = ReadWhileSending();
  EXPECT_LT(got.size(), std::size_t{3} << 19);  // 1.5 MiB: the rest was dropped
  EXPECT_TRUE(ValidUtf8(got));
  const std::size_t clear = got.rfind("\x1b[H\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_GT(clear, 0u) << "no repaint after the first";
  EXPECT_NE(got.find(Marker(static_cast<int>(frames) - 1), clear), std::string::npos);
}

// Giving the terminal back drops the updates not begun, which what follows
// wipes anyway: only the update going out comes before the giving back,
// which so has its second for itself.
TEST_F(TerminalBacklogTest, LeavingDropsTheUpdatesNotBegunAndGivesTheTerminalBack) {
  constexpr int kFrames = 40;
  OpenScreen();
  Stall();
  for (int k = 0; k < kFrames; ++k) screen_->Present(Frame(k));
  ASSERT_TRUE(screen_->OutputWaiting());
  std::string got;
  std::atomic<bool> left{false};
  std::thread reader([&] {
    while (!left) got += Output();
    got += Output();
  });
  screen_->Leave();
  left = true;
  reader.join();
  screen_.reset();
  EXPECT_EQ(got.find(Marker(kFrames - 1)), std::string::npos) << "an update not begun was still sent";
  EXPECT_NE(got.find("\x1b[?1049l"), std::string::npos) << "the normal screen not given back";
  EXPECT_TRUE(ValidUtf8(got));
}

}  // namespace

namespace {

// The program waits for a key with output still waiting: it goes out as the
// terminal takes it, before any key comes.
TEST_F(TerminalBacklogTest, TheInputWaitSendsWhatWaitsWithoutAKey) {
  BootTerminal();
  Stall();
  constexpr int kFrames = 40;
  for (int k = 0; k < kFrames; ++k) {
    Paint(pc::VideoRam(), k);
    pc::CurrentDevice().Present();
  }
  bool before_the_key = false;
  std::thread reader([&] {
    std::string got;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      got += Output();
      if (got.find(Marker(kFrames - 1)) != std::string::npos) {
        before_the_key = true;
        break;
      }
    }
    Type("x");
  });
  pc::CurrentDevice().WaitInput(-1);
  reader.join();
  EXPECT_TRUE(before_the_key);
  EXPECT_EQ(pc::KeysBuffered(), 1);
}

}  // namespace
