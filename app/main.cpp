#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/startup.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/terminal.h"

namespace {

// The options need no terminal: they run on a PC without a screen, with the
// locale's encoding for what they print and take. (C stdio: the C++ streams
// would bring their locale machinery into every start of the program.)
int RunOptions(const std::vector<std::string>& parameters) {
  std::setlocale(LC_CTYPE, "");
  // A real clock: a write may wait for another writer's lock.
  pc::Headless::Options options;
  options.real_clock = true;
  pc::Boot(std::make_unique<pc::Headless>(options));
  std::string out, err;
  int code = RunCommandLineOptions(parameters, out, err);
  pc::Shutdown();
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fwrite(err.data(), 1, err.size(), stderr);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  if (WantsCommandLineOptions(parameters)) return RunOptions(parameters);
  auto device = pc::MakeTerminalDevice();
  if (!device) return 1;  // the device has said why
  pc::Boot(std::move(device), pc::TerminalBootOptions());
  int code = pc::RunUntilHalt([&] { TovecfgMain(parameters); });
  pc::Shutdown();
  return code < 0 ? 0 : code;
}
