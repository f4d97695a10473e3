// Starting a child program on the terminal and waiting for it to end.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pc::process {

struct ChildRequest {
  std::string program;                   // a path; no PATH search
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // "NAME=value" entries
  // Where a shell keeps the process groups of its jobs, one a line (empty:
  // nowhere). After a hang-up passed on to the shell, once it has ended,
  // those still in our session are hung up too: it may have ended without.
  std::string jobs_file{};
};

// Hands the terminal to the program (the device is suspended), waits until
// it ends and takes the terminal back. 0 when it ran (its own exit code is
// not reported), else the DOS error number of the failed start: 2 not
// found, 3 path not found, 5 access denied, 8 not enough memory, 10 bad
// environment, 11 bad format.
int RunChild(const ChildRequest& request);

// The DOS error number of a failed start's errno.
int StartError(int errno_value);

// Runs instead of starting a process; empty: the real start. A headless PC
// boots with one that only returns 0.
using ChildRunner = std::function<int(const ChildRequest&)>;
void SetChildRunner(ChildRunner runner);

}  // namespace pc::process
