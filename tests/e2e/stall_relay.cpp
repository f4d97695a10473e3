// A relay for the end-to-end check of a terminal that takes bytes slowly:
// runs a program on a pseudo-terminal of its own whose file description is
// non-blocking (as a parent may leave it) and passes bytes both ways between
// it and the terminal the relay runs on, keeping a copy of all the program
// wrote. SIGUSR1 (a short stall) or SIGUSR2 (a long one) makes it stop
// reading the program's output and ask the program to draw everything again
// (SIGWINCH) until the pseudo-terminal is full, so that the program's writes
// meet EAGAIN, and for the long one 1500 repaints more; then it holds,
// still passing keys on, until the next SIGUSR1, and reads again.
//
//   stall_relay DIRECTORY PROGRAM [ARGUMENTS...]
//
// DIRECTORY receives "output" (the program's bytes), "status" (a line per
// event: "full BYTES after REPAINTS repaints", "held after REPAINTS
// repaints", "resumed", and at the end "settings restored" or "settings
// differ") and "relay.pid".
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::atomic<int> g_requested{-1};  // repaints wanted after the terminal is full; 0 resumes

void OnShortStall(int) { g_requested = 0; }
void OnLongStall(int) { g_requested = 1500; }

bool WriteAll(int fd, const char* data, std::size_t bytes) {
  while (bytes > 0) {
    const ssize_t n = write(fd, data, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

struct Stall {
  bool on = false, full = false, held = false;
  int repaints = 0, flat = 0, after_full = 0, wanted = 0;
  int last = -1;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string dir = argv[1];
  std::FILE* status = std::fopen((dir + "/status").c_str(), "w");
  std::FILE* output = std::fopen((dir + "/output").c_str(), "w");
  std::FILE* pid_file = std::fopen((dir + "/relay.pid").c_str(), "w");
  if (!status || !output || !pid_file) return 2;
  std::fprintf(pid_file, "%d\n", static_cast<int>(getpid()));
  std::fclose(pid_file);

  struct winsize size {};
  ioctl(STDIN_FILENO, TIOCGWINSZ, &size);
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return 2;
  struct termios found {};
  tcgetattr(slave, &found);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) dup2(slave, fd);
    close(master);
    close(slave);
    fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK);  // shared by 0, 1 and 2
    execvp(argv[2], argv + 2);
    _exit(127);
  }

  signal(SIGUSR1, OnShortStall);
  signal(SIGUSR2, OnLongStall);
  struct termios own {};
  const bool own_saved = tcgetattr(STDIN_FILENO, &own) == 0;
  if (own_saved) {
    struct termios raw = own;
    cfmakeraw(&raw);
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }

  Stall stall;
  std::array<char, 4096> chunk{};
  int child_status = 0;
  for (bool running = true; running;) {
    if (const int request = g_requested.exchange(-1); request >= 0) {
      if (stall.held) {
        stall = Stall{};
        std::fprintf(status, "resumed\n");
        std::fflush(status);
      } else if (!stall.on) {
        stall = Stall{.on = true, .wanted = request};
      }
    }
    std::array<struct pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {stall.on ? -1 : master, POLLIN, 0}}};
    const int woke = poll(fds.data(), fds.size(), stall.on ? 5 : 50);
    if (woke > 0 && (fds[0].revents & POLLIN)) {
      const ssize_t n = read(STDIN_FILENO, chunk.data(), chunk.size());
      if (n > 0) WriteAll(master, chunk.data(), static_cast<std::size_t>(n));
    }
    if (woke > 0 && (fds[1].revents & POLLIN)) {
      const ssize_t n = read(master, chunk.data(), chunk.size());
      if (n > 0) {
        WriteAll(STDOUT_FILENO, chunk.data(), static_cast<std::size_t>(n));
        std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), output);
      }
    }
    if (stall.on && !stall.held) {
      kill(child, SIGWINCH);
      ++stall.repaints;
      int waiting = 0;
      ioctl(master, FIONREAD, &waiting);
      stall.flat = waiting <= stall.last ? stall.flat + 1 : 0;
      stall.last = waiting;
      if (!stall.full && stall.flat >= 10 && stall.repaints >= 20) {
        stall.full = true;
        std::fprintf(status, "full %d after %d repaints\n", waiting, stall.repaints);
        std::fflush(status);
      }
      // (Never full after many: held all the same, the status says so.)
      if ((stall.full && stall.after_full++ >= stall.wanted) || stall.repaints > 5000) {
        stall.held = true;
        std::fprintf(status, "held after %d repaints\n", stall.repaints);
        std::fflush(status);
      }
    }
    if (waitpid(child, &child_status, WNOHANG) == child) running = false;
  }
  // What the program wrote before it ended, then the settings it leaves.
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) break;
    const ssize_t n = read(master, chunk.data(), chunk.size());
    if (n <= 0) break;
    WriteAll(STDOUT_FILENO, chunk.data(), static_cast<std::size_t>(n));
    std::fwrite(chunk.data(), 1, static_cast<std::size_t>(n), output);
  }
  struct termios left {};
  tcgetattr(slave, &left);
  const bool same = left.c_iflag == found.c_iflag && left.c_oflag == found.c_oflag &&
                    left.c_lflag == found.c_lflag && left.c_cflag == found.c_cflag;
  std::fprintf(status, "settings %s\n", same ? "restored" : "differ");
  std::fclose(status);
  std::fclose(output);
  if (own_saved) tcsetattr(STDIN_FILENO, TCSANOW, &own);
  return WIFEXITED(child_status) ? WEXITSTATUS(child_status) : 1;
}
