#include "app/dos_shell.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/program_state.h"
#include "launcher/launcher.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/device.h"
#include "platform/environment_block.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "toolkit/screen/menu.h"

namespace {

constexpr std::size_t kAssignmentRoom = 256;
constexpr std::string_view kPromptName = "PROMPT=";
constexpr std::string_view kSwapFileName = "$TCFGSWP.$$$";
constexpr unsigned kMessageMs = 2000;
constexpr std::int16_t kDosItem = 6;

// Lives until the program ends; the block it replaced is not freed.
struct DosShellState {
  pc::heap::Block ChildEnvironment;
};
DosShellState DosShellData;
// ... and of the PC: the next one starts without it.
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc([] { DosShellData = DosShellState{}; });

// Where the list's terminating empty string lies in an environment block.
std::size_t ListEnd(const std::vector<std::uint8_t>& block) {
  std::size_t at = 0;
  while (at < block.size() && block[at] != 0)
    at += std::strlen(reinterpret_cast<const char*>(&block[at])) + 1;
  return at;
}

// Before any screen, and left on the terminal when the program has ended.
[[noreturn]] void InsufficientMemory() {
  pc::con::WriteLn("Insufficient memory");
  pc::CurrentDevice().Suspend();
  pc::Halt(0);
}

}  // namespace

void BuildChildEnvironment(std::string_view assignment) {
  std::vector<std::uint8_t> current = pc::dos::EnvironmentBlock();
  std::size_t size = current.size();
  if (pc::heap::MaxAvail() < size + kAssignmentRoom) InsufficientMemory();
  pc::heap::Block block(size + kAssignmentRoom);
  std::uint8_t* out = block.data();
  std::memset(out, 0, block.size());
  std::memcpy(out, assignment.data(), assignment.size());
  out += assignment.size() + 1;
  std::size_t list_end = ListEnd(current);
  for (std::size_t at = 0; at < list_end;) {
    const char* entry = reinterpret_cast<const char*>(&current[at]);
    std::size_t length = std::strlen(entry);
    if (!std::string_view(entry, length).starts_with(kPromptName)) {
      std::memcpy(out, entry, length + 1);  // with its terminating zero
      out += length + 1;
    }
    at += length + 1;
  }
  out += 1;  // the empty string that ends the list
  std::copy(current.begin() + static_cast<std::ptrdiff_t>(list_end + 1), current.end(), out);
  pc::dos::InstallEnvironmentBlock(block.data(), block.size());
  DosShellData.ChildEnvironment = std::move(block);
}

void WriteDosLine(std::string_view line) { pc::con::WriteLn(line); }

void DosShell() {
  pc::con::SetTextAttr(Program.StartTextAttr);
  pc::con::ClrScr();
  tovecfg::CursorOn();
  WriteDosLine("\xAE TOVE Config - Dos Shell \xAF");
  std::int16_t result = RunSwapped("", true, nullptr, kSwapFileName);
  if (result != 0) {
    if (result == -5)
      WriteDosLine("Unable to allocate memory!");
    else if (result == 15)
      WriteDosLine("Command.Com not found");
    else
      WriteDosLine("Dos Error: " + std::to_string(result));
    pc::Delay(kMessageMs);
  }
  tovecfg::CursorOff();
  Menu.MenuStartItem = kDosItem;
}
