#include "platform/process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device.h"
#include "platform/signals.h"
#include "platform/terminal_input.h"

namespace pc::process {
namespace {

// The signal mask and the ignored signals the process was started with,
// taken before main so that none of our handlers is in place yet: a child
// gets those, not ours.
struct StartSignals {
  sigset_t mask;
  sigset_t to_default;  // every signal not ignored at start
};

StartSignals TakeStartSignals() {
  StartSignals start{};
  sigprocmask(SIG_SETMASK, nullptr, &start.mask);
  sigemptyset(&start.to_default);
  for (int sig = 1; sig < NSIG; ++sig) {
    if (sig == SIGKILL || sig == SIGSTOP) continue;
    struct sigaction action {};
    if (sigaction(sig, nullptr, &action) != 0) continue;
    if ((action.sa_flags & SA_SIGINFO) || action.sa_handler != SIG_IGN) sigaddset(&start.to_default, sig);
  }
  return start;
}

const StartSignals g_start = TakeStartSignals();

struct ProcessState {
  ChildRunner runner;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (auto& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

int TerminalFd() {
  for (int fd : {0, 1, 2})
    if (isatty(fd)) return fd;
  return -1;
}

// Starts the child; its pid, or -errno.
pid_t Start(const ChildRequest& request) {
  std::vector<std::string> argv_strings{request.program};
  argv_strings.insert(argv_strings.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> env_strings = request.environment;
  std::vector<char*> argv = Pointers(argv_strings), envp = Pointers(env_strings);

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawnattr_setsigmask(&attr, &g_start.mask);
  posix_spawnattr_setsigdefault(&attr, &g_start.to_default);
  // The shell writes its prompt to standard error: that goes to the terminal too.
  int terminal = TerminalFd();
  if (terminal >= 0 && !isatty(2)) posix_spawn_file_actions_adddup2(&actions, terminal, 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, request.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -rc;
}

// SIGCHLD held back and read from a descriptor while the child runs, so
// that one poll can watch the child and the terminal. SIGCHLD ignored at
// start would reap the child unseen: it is the default meanwhile.
class ChildSignal {
 public:
  ChildSignal() {
    sigemptyset(&chld_);
    sigaddset(&chld_, SIGCHLD);
    sigprocmask(SIG_BLOCK, &chld_, &old_mask_);
    struct sigaction current {};
    sigaction(SIGCHLD, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) {
      struct sigaction by_default {};
      by_default.sa_handler = SIG_DFL;
      sigemptyset(&by_default.sa_mask);
      restore_action_ = sigaction(SIGCHLD, &by_default, &old_action_) == 0;
    }
    fd_ = signalfd(-1, &chld_, SFD_NONBLOCK | SFD_CLOEXEC);
  }
  ChildSignal(const ChildSignal&) = delete;
  ChildSignal& operator=(const ChildSignal&) = delete;
  ~ChildSignal() {
    if (fd_ >= 0) close(fd_);
    if (restore_action_) sigaction(SIGCHLD, &old_action_, nullptr);
    sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
  }
  int fd() const { return fd_; }
  void Drain() const {
    signalfd_siginfo info{};
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
    }
  }

 private:
  sigset_t chld_{}, old_mask_{};
  struct sigaction old_action_ {};
  bool restore_action_ = false;
  int fd_ = -1;
};

// Whether the child has ended (or cannot be waited for). A stopped child is
// continued, since nobody else can: it shares our session, and we are not a
// job-control shell.
bool Ended(pid_t pid, int options) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, options | WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return true;  // gone already (reaped unseen)
    if (got == 0) return false;
    if (!WIFSTOPPED(status)) return true;
    kill(pid, SIGCONT);
  }
}

// Until the child has ended, watching the terminal for a hang-up meanwhile;
// whether one was passed on.
bool WaitFor(pid_t pid, int terminal) {
  ChildSignal chld;
  if (chld.fd() < 0) {
    Ended(pid, 0);
    return false;
  }
  bool watching = terminal >= 0, hung_up = false;
  while (!Ended(pid, WNOHANG)) {
    // Events 0: the terminal's hang-up is reported all the same, and what
    // the child is to read stays unread.
    struct pollfd fds[2] = {{chld.fd(), POLLIN, 0}, {watching ? terminal : -1, 0, 0}};
    if (poll(fds, 2, -1) < 0) continue;  // interrupted by one of our signals
    if (fds[1].revents != 0) {
      watching = false;  // once: a hung-up terminal stays so
      if (fds[1].revents & (POLLHUP | POLLERR)) {
        // The hang-up reaches the session's leader only; the child, a shell
        // whose jobs expect it, is not the leader, so it is passed on as the
        // kernel passes it.
        HangUp(pid);
        hung_up = true;
      }
    }
    chld.Drain();
  }
  // A child that ended on the hang-up before we were woken leaves it
  // unseen above; the terminal tells it still.
  if (watching) hung_up = TerminalHungUp(terminal);
  return hung_up;
}

// An interactive shell makes its own process group the terminal's
// foreground; one killed outright leaves it so, and we would be stopped by
// our first write. Take it back with SIGTTOU held off.
void TakeForeground() {
  int fd = TerminalFd();
  if (fd < 0) return;
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  tcsetpgrp(fd, getpgrp());
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int RunOnTerminal(const ChildRequest& request) {
  if (Booted()) CurrentDevice().Suspend();
  pid_t pid = Start(request);
  if (pid > 0) {
    const char* jobs = request.jobs_file.empty() ? nullptr : request.jobs_file.c_str();
    SetChildRunning(pid, jobs);
    bool hung_up = WaitFor(pid, TerminalFd());
    SetChildRunning(0);
    if (jobs && hung_up) HangUpListedJobs(jobs);
    TakeForeground();
  }
  if (Booted()) CurrentDevice().Resume();
  return pid > 0 ? 0 : StartError(-pid);
}

}  // namespace

int StartError(int errno_value) {
  switch (errno_value) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG: return 3;
    case ENOMEM:
    case EAGAIN: return 8;
    case E2BIG: return 10;
    case ENOEXEC: return 11;
    default: return 5;  // EACCES and the rest
  }
}

int RunChild(const ChildRequest& request) {
  if (State().runner) return State().runner(request);
  return RunOnTerminal(request);
}

void SetChildRunner(ChildRunner runner) { State().runner = std::move(runner); }

}  // namespace pc::process
