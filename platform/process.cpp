#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/device.h"
#include "platform/signals.h"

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

// Until the child has ended; a stopped child is continued, since nobody
// else can (it shares our process group, and we are not a job-control shell).
void WaitFor(pid_t pid) {
  for (;;) {
    int status = 0;
    pid_t got = waitpid(pid, &status, WUNTRACED);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return;  // gone already (SIGCHLD ignored at start)
    if (WIFSTOPPED(status)) {
      kill(pid, SIGCONT);
      continue;
    }
    return;
  }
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
    SetChildRunning(pid);
    WaitFor(pid);
    SetChildRunning(0);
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
