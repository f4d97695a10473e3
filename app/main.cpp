#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line_options.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/locale_text.h"
#include "platform/machine.h"
#include "platform/terminal.h"

namespace {

void WriteError(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

// A full disk or a closed descriptor shows only when the buffer is flushed
// and the stream closed, so both are checked. Where nothing is to be
// printed standard output is left alone: its being closed then harms no one.
// Returns 0, or the system's number for why not.
int WriteStandardOutput(const std::string& text) {
  if (text.empty()) return 0;
  int error = 0;
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) error = errno;
  errno = 0;
  if (std::fclose(stdout) != 0 && error == 0) error = errno != 0 ? errno : EIO;
  return error;
}

// The options need no terminal: they run on a PC without a screen, with the
// locale's encoding for what they print and take. (C stdio: the C++ streams
// would bring their locale machinery into every start of the program.)
int RunOptions(const std::vector<std::string>& parameters) {
  // A real clock: a write may wait for another writer's lock.
  pc::Headless::Options options;
  options.real_clock = true;
  pc::Boot(std::make_unique<pc::Headless>(options));
  std::string out, err;
  int code = RunCommandLineOptions(parameters, out, err);
  pc::Shutdown();
  if (int error = WriteStandardOutput(out); error != 0) {
    err.append("tovecfg: cannot write standard output: ").append(std::strerror(error)).append("\n");
    code = kOptionsFileFailed;
  }
  WriteError(err);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> parameters(argv + 1, argv + argc);
  // The one choice of the locale: the options' text, a refused parameter's
  // report and the terminal's characters all follow it.
  const pc::CharacterLocale locale = pc::UseCharacterLocale();
  if (WantsCommandLineOptions(parameters)) return RunOptions(parameters);
  std::optional<std::string> parameter = ProgramParameter(parameters);
  const bool refused = parameter && IsInvalidParameter(*parameter);
  // Only a parameter the program would take needs the terminal's answer.
  if (refused && !pc::HasTerminal()) {
    WriteError(InvalidParameterReport(*parameter));
    return kInvalidParameterStatus;
  }
  // Said as the screen is about to open (before the device takes the
  // terminal's modes and the screen covers the line), and again once the
  // screen is back.
  const std::string notice = pc::LimitedTextNotice(locale);
  std::fputs(notice.c_str(), stderr);
  auto device = pc::MakeTerminalDevice();
  if (!device) {  // the device has said why
    if (!refused) return 1;
    WriteError(InvalidParameterReport(*parameter));
    return kInvalidParameterStatus;
  }
  pc::Boot(std::move(device), pc::TerminalBootOptions());
  int code = pc::RunUntilHalt([&] { TovecfgMain(parameters); });
  pc::Shutdown();
  // The terminal is back on its normal screen: what ended the program stays
  // readable there.
  std::fputs(notice.c_str(), stderr);
  WriteError(Program.LastingReport);
  return code < 0 ? 0 : code;
}
