// Measures the terminal device inside a real pseudo-terminal: how much
// processor time and how many wake-ups an idle wait costs, how many bytes
// reach the terminal when one cell of the screen changes, and how long the
// real program takes from exec to its start-up screen.
//
// The child runs the device on the pseudo-terminal's slave side; the parent
// plays the person at the keyboard and counts what arrives on the master side.
//
//   terminal_bench [PROGRAM]   PROGRAM: the program to time (default: the one built alongside)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "platform/bios.h"
#include "platform/locale_text.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int kIdleSeconds = 5;

// Counts the device's returns from waiting: each is one wake-up of the process.
class CountingDevice final : public pc::Device {
 public:
  explicit CountingDevice(std::unique_ptr<pc::Device> inner) : inner_(std::move(inner)) {}
  long wakeups = 0;

  bool HasColor() const override { return inner_->HasColor(); }
  bool HasMouse() const override { return inner_->HasMouse(); }
  void Present() override { inner_->Present(); }
  void WaitInput(int timeout_ms) override {
    inner_->WaitInput(timeout_ms);
    ++wakeups;
  }
  std::uint64_t NowMs() override { return inner_->NowMs(); }
  void Sleep(unsigned ms) override { inner_->Sleep(ms); }
  void Bell() override { inner_->Bell(); }
  void SoundOn(unsigned hz) override { inner_->SoundOn(hz); }
  void SoundOff() override { inner_->SoundOff(); }
  void Suspend() override { inner_->Suspend(); }
  void Resume() override { inner_->Resume(); }

 private:
  std::unique_ptr<pc::Device> inner_;
};

double Seconds(clockid_t clock) {
  struct timespec t {};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Sample {
  double cpu, wall;
  long wakeups;
};

template <typename Wait>
Sample Measure(CountingDevice& device, Wait wait) {
  device.wakeups = 0;
  double cpu = Seconds(CLOCK_PROCESS_CPUTIME_ID), wall = Seconds(CLOCK_MONOTONIC);
  wait();
  return {Seconds(CLOCK_PROCESS_CPUTIME_ID) - cpu, Seconds(CLOCK_MONOTONIC) - wall, device.wakeups};
}

void Tell(int fd, const std::string& line) {
  std::string text = line + "\n";
  if (write(fd, text.data(), text.size()) < 0) std::_Exit(3);
}

void Await(int fd) {
  char byte;
  if (read(fd, &byte, 1) != 1) std::_Exit(3);
}

std::string Describe(const char* what, const Sample& s) {
  char text[160];
  std::snprintf(text, sizeof text, "%-38s cpu %7.3f ms  wake-ups %4ld  over %.2f s", what, s.cpu * 1000,
                s.wakeups, s.wall);
  return text;
}

// The program's side, on the slave terminal.
int Child(int report, int control) {
  pc::UseCharacterLocale();
  std::unique_ptr<pc::Device> terminal = pc::MakeTerminalDevice();
  if (!terminal) return 2;
  auto owned = std::make_unique<CountingDevice>(std::move(terminal));
  CountingDevice& device = *owned;
  pc::Boot(std::move(owned));
  device.Present();
  Tell(report, "ready");

  Sample idle = Measure(device, [] { pc::WaitInput(); });
  pc::ReadKey();
  Sample menu = Measure(device, [] {
    std::uint32_t deadline = pc::Ticks() + kIdleSeconds * 182 / 10;
    while (!pc::PeekKey() && pc::Ticks() < deadline) pc::WaitInputUntil(deadline);
  });

  Tell(report, "cell");
  Await(control);
  pc::VideoRam()[12 * pc::kRowBytes + 40 * 2] = 'X';
  device.Present();
  Tell(report, "done");
  Tell(report, Describe("WaitInput, waiting for a key:", idle));
  Tell(report, Describe("WaitInputUntil, a menu's time-out:", menu));
  Await(control);
  pc::Shutdown();
  return 0;
}

// Bytes read from the master side so far.
long g_received = 0;

// Reads the master side until it has been quiet for `quiet_ms`.
void Drain(int master, int quiet_ms) {
  char chunk[4096];
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0) return;
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) return;
    g_received += n;
  }
}

// Reads one line of the child's report, keeping the terminal drained meanwhile.
std::string ReadLine(int report, int master) {
  std::string line;
  for (;;) {
    struct pollfd fds[2] = {{report, POLLIN, 0}, {master, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) return line;
    if (fds[1].revents & POLLIN) Drain(master, 0);
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char c;
      if (read(report, &c, 1) != 1) return line;
      if (c == '\n') return line;
      line += c;
    }
  }
}

// Starts `program` on a fresh pseudo-terminal in an empty scratch directory
// (it writes nothing before its first key) and reports how long after the
// fork its first byte and its start-up screen's title reached the terminal.
void MeasureStartUp(const char* program) {
  char directory[] = "/tmp/terminal-bench-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    std::perror("mkdtemp");
    return;
  }
  constexpr std::string_view kTitle = "Important Message";
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  double start = Seconds(CLOCK_MONOTONIC);
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    rmdir(directory);
    return;
  }
  if (child == 0) {
    if (chdir(directory) != 0) std::_Exit(126);
    execl(program, program, static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  std::string seen;
  double first_byte = -1, title = -1;
  while (title < 0 && Seconds(CLOCK_MONOTONIC) - start < 10) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char chunk[4096];
    ssize_t n = read(master, chunk, sizeof chunk);
    if (n <= 0) break;
    double now = Seconds(CLOCK_MONOTONIC);
    if (first_byte < 0) first_byte = now - start;
    seen.append(chunk, static_cast<std::size_t>(n));
    if (seen.find(kTitle) != std::string::npos) title = now - start;
  }
  kill(child, SIGTERM);
  Drain(master, 200);
  waitpid(child, nullptr, 0);
  close(master);
  rmdir(directory);
  if (title < 0) {
    std::printf("%-38s not seen within 10 s (%s)\n", "Start-up screen:", program);
    return;
  }
  std::printf("%-38s first byte %.1f ms, screen title %.1f ms\n",
              "Exec to start-up screen:", first_byte * 1000, title * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  int report[2], control[2];
  if (pipe(report) != 0 || pipe(control) != 0) return 1;
  setenv("TERM", std::getenv("BENCH_TERM") ? std::getenv("BENCH_TERM") : "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  struct winsize size = {25, 80, 0, 0};
  int master = -1;
  pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    close(report[0]);
    close(control[1]);
    std::_Exit(Child(report[1], control[0]));
  }
  close(report[1]);
  close(control[0]);

  if (ReadLine(report[0], master) != "ready") return 1;
  Drain(master, 200);
  sleep(kIdleSeconds);
  if (write(master, "k", 1) != 1) return 1;  // ends the first wait; the menu wait gets nothing
  if (ReadLine(report[0], master) != "cell") return 1;
  Drain(master, 200);
  long before = g_received;
  if (write(control[1], "g", 1) != 1) return 1;
  if (ReadLine(report[0], master) != "done") return 1;
  Drain(master, 200);
  long bytes = g_received - before;

  std::printf("%s\n", ReadLine(report[0], master).c_str());
  std::printf("%s\n", ReadLine(report[0], master).c_str());
  std::printf("%-38s %ld bytes\n", "One changed cell, Present:", bytes);
  if (write(control[1], "g", 1) != 1) return 1;
  Drain(master, 200);
  int status = 0;
  waitpid(child, &status, 0);
  close(master);
  MeasureStartUp(argc > 1 ? argv[1] : TOVECFG_PROGRAM);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
