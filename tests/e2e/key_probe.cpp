// A probe for the end-to-end key checks: reads keys from the real terminal
// and appends each one, as "scan character" in decimal (what ReadEvent
// gives), to the file named by its argument, until the key '~' arrives.
#include <cstdio>

#include "platform/halt.h"
#include "platform/locale_text.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/keyboard.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  pc::UseCharacterLocale();
  auto device = pc::MakeTerminalDevice();
  if (!device) return 1;
  pc::Boot(std::move(device));
  InitCore();
  WriteAt("key probe: ~ ends", 1, 1, 0x07);
  for (;;) {
    InputEvent event;
    ReadEvent(event);
    if (event.Kind != 1) continue;
    if (event.Char == '~') break;
    std::fprintf(out, "%d %d\n", event.Code, event.Char);
    std::fflush(out);
  }
  pc::RunUntilHalt([] { pc::Halt(0); });
  pc::Shutdown();
  return std::fclose(out) == 0 ? 0 : 1;
}
