/*
 * Runs a child program while the heap's image waits in EMS, XMS or a swap file. RunSwapped
 * reserves the room, turns the command into a request, passes it to SwapAndExec and takes the
 * outcome from LaunchResult. The steps meet in the global Launcher: the reserving functions record
 * the target and its handle there, and ReleaseSwapSpace reads them back. It holds one reservation
 * at a time. ResetLauncher has to come first, since it looks for the XMS driver that ReserveXms
 * depends on.
 */
#include "launcher/launcher.h"

#include <utility>
#include <vector>

#include "launcher/shell_hooks.h"
#include "launcher/swap_core.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/swap_file.h"
#include "platform/temp_files.h"
#include "platform/xms.h"

LauncherState Launcher;

namespace {

constexpr std::size_t kSwapFileNameCut = 79;
constexpr std::size_t kProgramCut = 127;
constexpr std::size_t kParametersCut = 127;
constexpr std::size_t kTailCut = 126;  // the EXEC request's length byte
constexpr std::int16_t kNoSwapSpace = -5;

// Rounds up, so a last partial block is counted: 1025 bytes in blocks of 1024 need 2.
std::size_t CeilDiv(std::size_t a, std::size_t b) { return (a + b - 1) / b; }

bool IsFloppyKind(int kind) { return kind >= 0 && kind <= 4; }

std::string DirectoryOf(const std::string& path) {
  std::string full = pc::dos::FullPath(path);
  auto slash = full.rfind('/');
  // For a file in the root the slash is at 0 and the cut would leave an empty name.
  return slash == 0 ? "/" : full.substr(0, slash);
}

void Quieten() {
  if (Launcher.QuietMemorySwap) SetSwapMessages(0);
}

bool ReserveEms() {
  // The block is compared in whole KB: an image of 4096 bytes needs 4, so a largest block of 3
  // does not count.
  bool xms_holds_it = Launcher.XmsDriver && pc::xms::LargestFreeKb() >= CeilDiv(Launcher.SwapBytes, 1024);
  if (!Launcher.UseEms || !pc::ems::Present() || (!Launcher.EmsFirst && xms_holds_it)) return false;
  Launcher.EmsFrame = pc::ems::PageFrame();
  if (Launcher.EmsFrame == 0) return false;
  Launcher.SwapHandle = pc::ems::Allocate(CeilDiv(Launcher.SwapBytes, pc::ems::kPageBytes));
  if (Launcher.SwapHandle == 0) return false;
  // Target is set after the last check has passed; a refusal leaves it at kNone and the next kind
  // of memory can be tried.
  Launcher.Target = SwapTarget::kEms;
  Quieten();
  return true;
}

bool ReserveXms() {
  if (!Launcher.UseXms || !Launcher.XmsDriver) return false;
  Launcher.SwapHandle = pc::xms::Allocate(CeilDiv(Launcher.SwapBytes, 1024));
  if (Launcher.SwapHandle == 0) return false;
  Launcher.Target = SwapTarget::kXms;
  Quieten();
  return true;
}

// The drive is the file system of the file's directory.
bool ReserveFile(const std::string& name) {
  if (name.empty()) return false;
  std::string directory = DirectoryOf(name);
  if (!Launcher.FloppySwapAllowed && IsFloppyKind(pc::drives::DriveKind(directory))) return false;
  // Equal is not enough: 5000 bytes free refuse an image of 5000, and 5001 take it.
  if (pc::drives::DriveFree(directory) <= static_cast<std::int64_t>(Launcher.SwapBytes)) return false;
  Launcher.SwapFilePath = name;
  // Held first: a signal while it exists removes it.
  Launcher.SwapFileToken = pc::HoldTempPath(pc::dos::FullPath(name), false);
  Launcher.SwapFileHandle = pc::swapfile::Create(name);
  if (Launcher.SwapFileHandle < 0) {
    pc::DropTempPath(std::exchange(Launcher.SwapFileToken, -1));
    return false;
  }
  Launcher.Target = SwapTarget::kFile;
  return true;
}

// Words of a command tail; "/C command" is the shell's -c and the command whole.
std::vector<std::string> Arguments(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  tail.remove_prefix(start);
  // Tested before the words are split, so "/C ls -l | wc" keeps "ls -l | wc" as one argument for
  // the shell to parse.
  if (tail.size() >= 3 && (tail.starts_with("/C ") || tail.starts_with("/c ")))
    return {"-c", std::string(tail.substr(3))};
  std::vector<std::string> words;
  for (std::size_t at = 0; at < tail.size();) {
    std::size_t end = tail.find(' ', at);
    if (end == std::string_view::npos) end = tail.size();
    // Two blanks in a row give end == at, which adds no empty word.
    if (end > at) words.emplace_back(tail.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

// Releases the reservation however the run ends (also at once, with exit code 1).
struct Reservation {
  ~Reservation() { ReleaseSwapSpace(); }
};

}  // namespace

void ResetLauncher() {
  Launcher = LauncherState{};
  Launcher.XmsDriver = pc::xms::Present();
  pc::AddExitHandler([] {
    if (Launcher.Target != SwapTarget::kNone) ReleaseSwapSpace();
  });
}

void SetSwapMessages(std::uint8_t on) { Launcher.SwapMessages = on; }

void SetLauncherLineWriter(void (*write_line)(std::string_view line)) { Launcher.WriteLine = write_line; }

bool ReserveSwapSpace(const std::string& swap_file) {
  // A second reservation would overwrite the handle of the first, which could then not be
  // released.
  if (Launcher.Target != SwapTarget::kNone) return false;
  Launcher.SwapBytes = static_cast<std::uint32_t>(pc::heap::Used());
  if (Launcher.SwapBytes == 0) return false;
  return ReserveEms() || ReserveXms() || ReserveFile(swap_file);
}

void ReleaseSwapSpace() {
  switch (Launcher.Target) {
    case SwapTarget::kNone: return;
    case SwapTarget::kEms: pc::ems::Free(Launcher.SwapHandle); break;
    case SwapTarget::kXms:
      if (!pc::xms::Free(Launcher.SwapHandle)) return;  // still held: later runs find no room
      break;
    case SwapTarget::kFile:
      pc::swapfile::Close(std::exchange(Launcher.SwapFileHandle, -1));
      pc::swapfile::Delete(Launcher.SwapFilePath);
      pc::DropTempPath(std::exchange(Launcher.SwapFileToken, -1));
      break;
  }
  Launcher.Target = SwapTarget::kNone;
}

std::int16_t RunSwapped(std::string_view command, bool use_shell, const SwapStatusProc& status,
                        std::string_view swap_file) {
  std::string whole_command(command);
  std::string file(swap_file.substr(0, kSwapFileNameCut));
  if (!ReserveSwapSpace(file)) return kNoSwapSpace;
  // Declared after the check above, so a refused run does not release a reservation that someone
  // else holds.
  Reservation reservation;
  if (whole_command.empty()) use_shell = true;

  std::string program, parameters;
  if (use_shell) {
    program = CommandProcessor();
    if (!whole_command.empty()) parameters = "/C " + whole_command;
  } else {
    auto blank = whole_command.find(' ');
    program = whole_command.substr(0, blank);
    if (blank != std::string::npos) parameters = whole_command.substr(blank);
  }
  program = program.substr(0, kProgramCut);
  // The cut counts the "/C " too, which leaves 123 characters for a shell command.
  parameters = parameters.substr(0, kParametersCut).substr(0, kTailCut);

  pc::process::ChildRequest request{program, Arguments(parameters), pc::dos::Environment()};
  // Lives to the end of the function, and so outlasts the child that uses the hooks.
  std::unique_ptr<ShellHooks> hooks;
  if (use_shell && whole_command.empty()) {
    hooks = AddShellHooks(request);
    // The shell runs all the same; the title screen says what it lacks.
    if (!hooks && Launcher.WriteLine) Launcher.WriteLine(kNoHooksLine);
  }

  if (status) {
    status(0, 0);
    if (whole_command.empty()) {
      std::size_t paragraphs = (pc::heap::Used() + pc::heap::MaxAvail()) / 16;
      // With 641 paragraphs this gives 400 / 64 = 6. Up to 241 the value is 0, which also keeps
      // the unsigned subtraction from wrapping.
      status(1, static_cast<std::uint16_t>(paragraphs > 241 ? (paragraphs - 1 - 240) / 64 : 0));
    }
  }
  SwapAndExec(request);
  if (status) {
    // A plain shell that ran well skips stage 2; a command, or a failed start, reports it.
    if (!whole_command.empty() || Launcher.LaunchResult != 0) status(2, 0);
    status(3, 0);
  }
  return Launcher.LaunchResult;
}
