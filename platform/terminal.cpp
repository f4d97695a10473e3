#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/halt.h"
#include "platform/locale_text.h"
#include "platform/signals.h"
#include "platform/terminal_input.h"
#include "platform/terminal_restore.h"
#include "platform/terminal_screen.h"
#include "platform/video.h"

namespace pc {
namespace {

std::atomic<bool> g_open{false};

// TOVECFG_MONO=1, or any non-empty NO_COLOR (the common convention).
bool MonochromeRequested() {
  const char* text = std::getenv("TOVECFG_MONO");
  const char* no_color = std::getenv("NO_COLOR");
  return (text != nullptr && std::string_view(text) == "1") || (no_color != nullptr && *no_color != '\0');
}

// TOVECFG_SHOW_FOCUS=1: the terminal's cursor shows where the focus is.
bool FocusShownRequested() {
  const char* text = std::getenv("TOVECFG_SHOW_FOCUS");
  return text != nullptr && std::string_view(text) == "1";
}

// Milliseconds since local midnight, now.
std::uint64_t LocalMsOfDay() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  struct tm local {};
  localtime_r(&seconds, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return (static_cast<std::uint64_t>(local.tm_hour) * 3600 + static_cast<std::uint64_t>(local.tm_min) * 60 +
          static_cast<std::uint64_t>(local.tm_sec)) *
             1000 +
         static_cast<std::uint64_t>(ms);
}

// The device: the screen output, the input and the restore composed on one
// terminal, with the signals' wake-up pipe and the clock.
class Terminal final : public Device {
 public:
  explicit Terminal(const TerminalOptions& options)
      : in_fd_(options.in_fd),
        out_fd_(options.out_fd),
        screen_(out_fd_),
        input_(in_fd_, [this] { Bell(); }) {}
  ~Terminal() override;
  // Takes the terminal; false (with the reason on stderr) when it cannot.
  bool Open(const char* term);

  bool HasColor() const override { return screen_.HasColor(); }
  bool HasMouse() const override { return input_.HasMouse(); }
  void Present() override;
  void WaitInput(int timeout_ms) override;
  std::uint64_t NowMs() override;
  void Sleep(unsigned ms) override;
  void Bell() override;
  void SoundOn(unsigned hz) override;
  void SoundOff() override {}
  void Suspend() override;
  void Resume() override;

 private:
  bool OpenWakePipe();
  void Enter();
  void Leave();
  void HandleWake();
  void SendWaitingOutput();
  int PollInput(std::array<struct pollfd, 3>& fds, int limit_ms);

  int in_fd_, out_fd_;
  std::array<int, 2> wake_{-1, -1};
  bool signals_installed_ = false;
  TerminalScreen screen_;
  TerminalInput input_;
  TerminalModes modes_;
  bool suspended_ = false;
  std::uint64_t start_ms_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool Terminal::Open(const char* term) {
  const bool utf8 = CharacterLocaleInUse().utf8;

  if (!SaveTerminalSettings(in_fd_)) {
    std::fprintf(stderr, "TOVECFG: cannot read the terminal's settings.\n");
    return false;
  }
  if (!OpenWakePipe()) {
    std::fprintf(stderr, "TOVECFG: cannot set up the terminal's wake-up pipe.\n");
    return false;
  }
  InstallTerminalSignals(wake_[1], RestoreSavedTerminal);
  signals_installed_ = true;

  if (!screen_.Open(term)) return false;
  input_.TakeRawModes();
  screen_.Start(utf8, MonochromeRequested());
  screen_.ShowFocus(FocusShownRequested());
  input_.Start(screen_.TermName(), utf8);
  start_ms_ = LocalMsOfDay();
  start_ = std::chrono::steady_clock::now();

  // The input side's modes: mouse reporting and bracketed paste, each where
  // the terminal has it.
  modes_.Add(input_.ModesOn(), input_.ModesOff());
  PrepareRestore(in_fd_, out_fd_, modes_.OffBytes() + screen_.GiveBackBytes());
  screen_.WriteRaw(modes_.OnBytes());
  SetRestoreArmed(true);
  return true;
}

bool Terminal::OpenWakePipe() {
  if (pipe(wake_.data()) != 0) return false;
  for (int fd : wake_) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

Terminal::~Terminal() {
  if (screen_.IsOpen()) {
    if (!suspended_) Leave();
    screen_.Close();
  }
  SetRestoreArmed(false);
  if (signals_installed_) RemoveTerminalSignals();
  PutBackTerminalSettings(in_fd_);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
  g_open = false;
}

// Gives the terminal back in one write: our modes off, the screen restored;
// then the settings as they were, and whatever input is still in flight
// thrown away.
void Terminal::Leave() {
  SetRestoreArmed(false);
  screen_.Queue(modes_.OffBytes());
  screen_.Leave();
  LendTerminalSettings(in_fd_);
  DrainInput(in_fd_);
  input_.ResetMouse();
  input_.ResetPaste();
}

// Takes the terminal again after Leave (or after a stop's handler gave it
// back); the screen and our modes go out with the next Present, which
// redraws all of it.
void Terminal::Enter() {
  input_.TakeRawModes();
  screen_.Enter();
  screen_.Queue(modes_.OnBytes());
  input_.ResetMouse();
  SetRestoreArmed(true);
}

void Terminal::Suspend() {
  if (suspended_ || !screen_.IsOpen()) return;
  Present();
  Leave();
  screen_.CarryLinesOver(VideoFrame());
  suspended_ = true;
  SetTerminalLent(true);
}

void Terminal::Resume() {
  if (!suspended_) return;
  SetTerminalLent(false);
  suspended_ = false;
  Enter();
  Present();
}

void Terminal::HandleWake() {
  unsigned char signals[64];
  bool resized = false, continued = false;
  for (ssize_t n; (n = read(wake_[0], signals, sizeof signals)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (signals[i] == SIGWINCH) resized = true;
      if (signals[i] == SIGCONT) continued = true;
    }
  }
  if (suspended_) return;  // Resume redraws everything anyway
  if (resized || continued) screen_.Resize();
}

void Terminal::Present() {
  if (!screen_.IsOpen() || suspended_) return;
  if (WakeSignalArrived()) HandleWake();  // drawing for the old size would wrap on the new one
  if (!RestoreArmed()) {
    // A stop gave the terminal back from the signal handler: take it again.
    screen_.NoteGivenBack();
    Enter();
  }
  screen_.Present(VideoFrame());
}

// Output a non-blocking terminal did not take goes out as it takes it, and
// an update dropped meanwhile is drawn again, so the screen comes right
// without waiting for a key.
void Terminal::SendWaitingOutput() {
  screen_.SendWaiting();
  Present();
}

// Polls the wake-up pipe, the input and (while output waits) the terminal's
// room for it; returns poll's answer once something but output room came,
// or the time is up.
int Terminal::PollInput(std::array<struct pollfd, 3>& fds, int limit_ms) {
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    int left = limit_ms;
    if (limit_ms >= 0) {
      const auto spent =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
      left = std::max(0, limit_ms - static_cast<int>(spent.count()));
    }
    fds[2] = {screen_.OutputWaiting() ? out_fd_ : -1, POLLOUT, 0};
    const int woke = poll(fds.data(), fds.size(), left);
    if (woke <= 0 || fds[2].revents == 0) return woke;
    SendWaitingOutput();
    if ((fds[0].revents | fds[1].revents) != 0) return woke;
  }
}

void Terminal::WaitInput(int timeout_ms) {
  // The terminal is gone: end as a user who left would, saving nothing.
  if (input_.Lost()) Halt(0);
  Present();
  if (input_.DeliverHeldBack()) return;  // held back while the keyboard buffer was full
  std::array<struct pollfd, 3> fds = {{{wake_[0], POLLIN, 0}, {in_fd_, POLLIN, 0}, {-1, POLLOUT, 0}}};
  if (PollInput(fds, input_.WaitLimit(timeout_ms)) <= 0) {
    input_.ExpirePaste();
    return;
  }
  if (fds[0].revents & POLLIN) HandleWake();
  if (fds[1].revents & POLLIN) {
    input_.ReadAndDeliver();
  } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    input_.MarkLost();
  }
  if (input_.Lost()) Halt(0);
}

std::uint64_t Terminal::NowMs() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return start_ms_ +
         static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Sleeps the whole time, but redraws at once when the terminal is resized
// meanwhile; typed keys wait in the terminal until the next WaitInput.
void Terminal::Sleep(unsigned ms) {
  Present();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    std::array<struct pollfd, 2> fds = {
        {{wake_[0], POLLIN, 0}, {screen_.OutputWaiting() ? out_fd_ : -1, POLLOUT, 0}}};
    int woke = poll(fds.data(), fds.size(), static_cast<int>(left.count()) + 1);
    if (woke > 0 && fds[1].revents != 0) SendWaitingOutput();
    if ((woke > 0 && fds[0].revents != 0) || WakeSignalArrived()) {
      HandleWake();
      Present();
    }
  }
}

void Terminal::Bell() {
  if (screen_.IsOpen() && !suspended_) screen_.Beep();
}

void Terminal::SoundOn(unsigned) { Bell(); }

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice() { return MakeTerminalDevice(TerminalOptions{}); }

std::unique_ptr<Device> MakeTerminalDevice(const TerminalOptions& options) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd)) {
    std::fprintf(stderr, "TOVECFG needs a terminal: standard input and output must both be one.\n");
    return nullptr;
  }
  if (options.term == nullptr) {
    const char* term = std::getenv("TERM");
    if (term == nullptr || *term == '\0') {
      std::fprintf(stderr, "TOVECFG: TERM is not set, so the type of the terminal is unknown.\n");
      return nullptr;
    }
  }
  if (g_open.exchange(true)) {
    std::fprintf(stderr, "TOVECFG: the terminal is already in use.\n");
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>(options);
  if (!terminal->Open(options.term)) return nullptr;  // the destructor gives back what was taken
  return terminal;
}

bool HasTerminal() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void RestoreTerminalNow() { RestoreSavedTerminal(); }

}  // namespace pc
