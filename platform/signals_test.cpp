// The signals while the terminal device has the terminal: an ending signal
// or a crash gives it back first; the keyboard's signals are left to a
// child that has it.
#include "platform/signals.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include "platform/terminal_test_support.h"

namespace {

// While a child program has the terminal, Ctrl-C is the child's business.
TEST_F(TerminalTest, InterruptWhileSuspendedIsLeftToTheChild) {
  BootTerminal();
  pc::CurrentDevice().Suspend();
  raise(SIGINT);
  pc::CurrentDevice().Resume();
  SUCCEED();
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

// A child waiting for a signal as a group of its own, or in a session of
// its own.
pid_t Waiting(bool own_session) {
  pid_t pid = fork();
  if (pid == 0) {
    signal(SIGHUP, SIG_DFL);
    if (own_session)
      setsid();
    else
      setpgid(0, 0);
    for (;;) pause();
  }
  if (!own_session) setpgid(pid, pid);
  return pid;
}

// The signal that ended the child, killing it outright if it still runs.
int EndedBy(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Only the well-formed lines naming a group led in our session, not ours,
// are hung up.
TEST(HangUpListedJobs, HangsUpOnlyOurSessionsOtherGroups) {
  pid_t job = Waiting(false), garbled = Waiting(false), stranger = Waiting(true);
  while (getsid(stranger) == getsid(0)) sched_yield();
  std::string path = testing::TempDir() + "jobs-" + std::to_string(getpid());
  std::ofstream(path) << "x\n"
                      << getpgrp() << "\n"
                      << stranger << "\n"
                      << garbled << "x\n"
                      << "99999999999" << garbled << "\n"
                      << "1\n\n"
                      << job << "\n";
  pc::HangUpListedJobs(path.c_str());
  std::remove(path.c_str());
  EXPECT_EQ(EndedBy(job), SIGHUP);
  EXPECT_EQ(EndedBy(garbled), SIGKILL);
  EXPECT_EQ(EndedBy(stranger), SIGKILL);
}

}  // namespace
