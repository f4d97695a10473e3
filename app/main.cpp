#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/halt.h"
#include "platform/machine.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  auto device = pc::MakeTerminalDevice();
  if (!device) return 1;  // the device has said why
  pc::Boot(std::move(device), pc::TerminalBootOptions());
  std::vector<std::string> parameters(argv + 1, argv + argc);
  int code = pc::RunUntilHalt([&] { TovecfgMain(parameters); });
  pc::Shutdown();
  return code < 0 ? 0 : code;
}
