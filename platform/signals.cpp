#include "platform/signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>

#include "platform/temp_files.h"

namespace pc {
namespace {

// Every signal whose default action ends the process (SIGPIPE only while not
// ignored: Install leaves an ignored signal alone).
constexpr std::array kEndingSignals = {SIGINT,    SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                                       SIGILL,    SIGABRT, SIGTRAP, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM,
                                       SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGPIPE};
constexpr std::array kWakingSignals = {SIGWINCH, SIGCONT};
constexpr int kSignalSlots = 65;
// A crash from running out of stack leaves no stack for its handler, so the
// ending signals run on one of their own.
constexpr std::size_t kSignalStackBytes = 64 * 1024;

// Read by the handlers; written only while they are not installed.
struct SignalState {
  std::array<struct sigaction, kSignalSlots> previous{};
  std::array<bool, kSignalSlots> ours{};
  std::atomic<int> wake_fd{-1};
  std::atomic<RestoreCallback> restore{nullptr};
  std::atomic<bool> lent{false};
  std::atomic<bool> woken{false};
  std::atomic<int> child{0};
  std::atomic<const char*> child_jobs{nullptr};
  bool own_stack = false;
};

SignalState& State() {
  static SignalState state;
  return state;
}

// Apart from the state, whose initialisers put it in the data segment: this
// storage is all zeros, so it takes no room in the file and is paged in only
// when a handler runs on it.
alignas(16) std::array<char, kSignalStackBytes> signal_stack;

void Wake(int sig) {
  State().woken.store(true);
  int fd = State().wake_fd.load();
  if (fd < 0) return;
  unsigned char byte = static_cast<unsigned char>(sig);
  [[maybe_unused]] ssize_t n = write(fd, &byte, 1);  // a full pipe already holds a wake-up
}

void RestoreTerminal() {
  if (RestoreCallback restore = State().restore.load()) restore();
}

bool KeyboardSignal(int sig) { return sig == SIGINT || sig == SIGQUIT || sig == SIGTSTP; }

// The child would be left on a terminal nobody reads: hang it up, give it a
// moment (a shell that ignores the hang-up is killed), and remove what it
// was given.
void EndChild() {
  int pid = State().child.exchange(0);
  if (pid <= 0) return;
  HangUp(pid);
  constexpr int kTries = 100;
  const struct timespec slice = {0, 20 * 1000 * 1000};
  int tries = 0;
  while (waitpid(pid, nullptr, WNOHANG) == 0 && ++tries < kTries) nanosleep(&slice, nullptr);
  if (tries == kTries) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  if (const char* jobs = State().child_jobs.exchange(nullptr)) HangUpListedJobs(jobs);
  RemoveHeldTempPaths();
}

// A process group we may hang up: its leader in our session, not us.
bool OneOfOurJobs(pid_t pgrp) {
  return pgrp > 1 && pgrp != getpgrp() && getpgid(pgrp) == pgrp && getsid(pgrp) == getsid(0);
}

void OnEnding(int sig) {
  if (KeyboardSignal(sig) && State().lent.load()) return;
  if (sig == SIGTERM || sig == SIGHUP) EndChild();
  RestoreTerminal();
  RemoveHeldTempPaths();
  // Hand the signal on: it is blocked while this handler runs, so it arrives
  // under the previous disposition as soon as we return (a fault re-faults).
  sigaction(sig, &State().previous[static_cast<std::size_t>(sig)], nullptr);
  State().ours[static_cast<std::size_t>(sig)] = false;
  raise(sig);
}

void OnWake(int sig) {
  int saved = errno;
  Wake(sig);
  errno = saved;
}

void OnStop(int sig) {
  if (State().lent.load()) return;
  int saved = errno;
  RestoreTerminal();
  struct sigaction ours {
  }, stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(sig, &stop, &ours);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);  // stops here until continued
  sigprocmask(SIG_BLOCK, &set, nullptr);
  sigaction(sig, &ours, nullptr);
  Wake(SIGCONT);
  errno = saved;
}

void UseSignalStack() {
  SignalState& s = State();
  stack_t current{};
  if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;  // one is set: keep it
  stack_t ours{};
  ours.ss_sp = signal_stack.data();
  ours.ss_size = signal_stack.size();
  if (sigaltstack(&ours, nullptr) == 0) s.own_stack = true;
}

void DropSignalStack() {
  SignalState& s = State();
  if (!s.own_stack) return;
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == signal_stack.data() &&
      !(current.ss_flags & SS_ONSTACK)) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
  }
  s.own_stack = false;
}

void Install(int sig, void (*handler)(int), int flags = 0) {
  SignalState& s = State();
  auto slot = static_cast<std::size_t>(sig);
  struct sigaction previous {};
  if (sigaction(sig, nullptr, &previous) != 0) return;
  if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) return;
  s.previous[slot] = previous;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | flags;
  if (sigaction(sig, &action, nullptr) == 0) s.ours[slot] = true;
}

bool IsOurs(const struct sigaction& action) {
  if (action.sa_flags & SA_SIGINFO) return false;
  return action.sa_handler == OnEnding || action.sa_handler == OnWake || action.sa_handler == OnStop;
}

}  // namespace

void InstallTerminalSignals(int wake_fd, RestoreCallback restore) {
  State().wake_fd.store(wake_fd);
  State().restore.store(restore);
  UseSignalStack();
  for (int sig : kEndingSignals) Install(sig, OnEnding, SA_ONSTACK);
  for (int sig : kWakingSignals) Install(sig, OnWake);
  Install(SIGTSTP, OnStop);
}

bool WakeSignalArrived() { return State().woken.exchange(false); }

void SetTerminalLent(bool lent) { State().lent.store(lent); }

void HangUp(int pid) {
  kill(pid, SIGHUP);
  kill(pid, SIGCONT);
}

void SetChildRunning(int pid, const char* jobs_file) {
  State().child_jobs.store(pid > 0 ? jobs_file : nullptr);
  State().child.store(pid);
}

void HangUpListedJobs(const char* path) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  std::array<char, 4096> text{};
  ssize_t length = read(fd, text.data(), text.size());
  close(fd);
  pid_t pgrp = 0;
  bool number = false, bad = false;
  for (ssize_t i = 0; i < length; ++i) {
    char c = text[static_cast<std::size_t>(i)];
    if (c == '\n') {
      if (number && !bad && OneOfOurJobs(pgrp)) {
        HangUp(-pgrp);
      }
      pgrp = 0;
      number = bad = false;
    } else if (c >= '0' && c <= '9' && pgrp < 10000000) {
      pgrp = pgrp * 10 + (c - '0');
      number = true;
    } else {
      bad = true;
    }
  }
}

void RemoveTerminalSignals() {
  SignalState& s = State();
  for (int sig = 1; sig < kSignalSlots; ++sig) {
    auto slot = static_cast<std::size_t>(sig);
    if (!s.ours[slot]) continue;
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && IsOurs(current)) sigaction(sig, &s.previous[slot], nullptr);
    s.ours[slot] = false;
  }
  DropSignalStack();
  s.wake_fd.store(-1);
  s.restore.store(nullptr);
  s.lent.store(false);
}

}  // namespace pc
