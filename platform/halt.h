// Program end: the exit-handler chain and Halt.
#pragma once

#include <functional>

namespace pc {

using ExitProc = std::function<void()>;

// Joins the exit chain. At Halt the handlers run newest first, each after the
// ones registered later than it, like a chain of exit procedures.
void AddExitHandler(ExitProc handler);

// The exit code the process will end with; a handler may change it.
int& ExitCode();

// Set when the program ends through a run-time error (the runtime's "error
// address"); a handler may clear it.
bool& RunErrorPending();

// Thrown once every handler has run. main() catches it and returns `code`;
// a test catches it to observe the halt without the test process dying.
struct Halted {
  int code;
};

// Ends the program from anywhere: runs the exit handlers, then throws Halted.
// A Halt from inside a handler abandons that handler and goes on with the next.
[[noreturn]] void Halt(int code);

// Ends the program at once: no handler runs (its memory cannot be trusted).
[[noreturn]] void HaltAtOnce(int code);

// A run-time error of the language runtime (I/O failure and the like).
[[noreturn]] void RunError(int code);

// Forgets every registered handler (a fresh PC for a test).
void ResetExitChain();

// Runs fn; returns the exit code if it halted, -1 if it returned normally.
int RunUntilHalt(const std::function<void()>& fn);

}  // namespace pc
