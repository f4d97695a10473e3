// The terminal device's tests on a real pseudo-terminal: a fixture that
// opens one (25 rows of 80) for every test, boots the PC on its slave side
// and reads what reaches the master side.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios.h"
#include "platform/locale_text.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "platform/video.h"

// Whether `out` holds a select-graphic-rendition sequence (ESC [ a;b;... m)
// with `parameter` among its parameters.
inline bool SetsGraphicRendition(std::string_view out, std::string_view parameter) {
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
    pc::UseCharacterLocale();            // as the program chooses it before the device opens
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
    // The locale's character type was chosen for the whole process; other
    // tests expect the environment and the locale they started with.
    if (saved_lc_all_.empty()) {
      unsetenv("LC_ALL");
    } else {
      setenv("LC_ALL", saved_lc_all_.c_str(), 1);
    }
    pc::ResetCharacterLocale();
  }

  // In the locale LC_ALL names now.
  void BootTerminal(const char* term = "xterm-256color") {
    pc::UseCharacterLocale();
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

  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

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
