/*
 * Keeps one process-wide chain of exit handlers, which Halt empties before it unwinds to
 * RunUntilHalt or another catcher with a Halted exception.
 */
#include "platform/halt.h"

#include <vector>

namespace pc {
namespace {

struct ExitChain {
  std::vector<ExitProc> handlers;
  int exit_code = 0;
  bool run_error = false;
  bool halting = false;
};

ExitChain& Chain() {
  static ExitChain chain;
  return chain;
}

}  // namespace

void AddExitHandler(ExitProc handler) { Chain().handlers.push_back(std::move(handler)); }

int& ExitCode() { return Chain().exit_code; }
bool& RunErrorPending() { return Chain().run_error; }

void Halt(int code) {
  ExitChain& chain = Chain();
  chain.exit_code = code;
  if (chain.halting) throw Halted{code};  // abandons the handler that halted
  chain.halting = true;
  while (!chain.handlers.empty()) {
    // Taken off the chain before it runs, so a handler that halts is not run again, and one added
    // meanwhile runs next.
    ExitProc handler = std::move(chain.handlers.back());
    chain.handlers.pop_back();
    try {
      handler();
    } catch (const Halted&) {
    }
  }
  chain.halting = false;
  // Throws the stored code, not the argument, so a change made by a handler counts.
  throw Halted{chain.exit_code};
}

void HaltAtOnce(int code) {
  Chain().handlers.clear();
  Chain().exit_code = code;
  throw Halted{code};
}

void RunError(int code) {
  Chain().run_error = true;
  Halt(code);
}

void ResetExitChain() { Chain() = ExitChain{}; }

int RunUntilHalt(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const Halted& halted) {
    return halted.code;
  }
  return -1;
}

}  // namespace pc
