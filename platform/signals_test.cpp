// The signals while the terminal device has the terminal: an ending signal
// or a crash gives it back first; the keyboard's signals are left to a
// child that has it.
#include <signal.h>

#include <cstring>
#include <limits>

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

}  // namespace
