// A probe for the end-to-end mouse check: declares one mouse zone on the real
// terminal, waits for two mouse events on it, and writes them to the file
// named by its argument after the terminal is handed back.
#include <cstdio>
#include <string>

#include "platform/halt.h"
#include "platform/locale_text.h"
#include "platform/machine.h"
#include "platform/terminal.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/core/mouse.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  pc::UseCharacterLocale();
  auto device = pc::MakeTerminalDevice();
  if (!device) return 1;
  pc::Boot(std::move(device));
  InitCore();
  WriteAt("[ zone 42: columns 10-20, rows 5-7 ]", 10, 4, 0x1E);
  AddZone(10, 5, 20, 7, 42, kLeftDown | kLeftReleased);
  ZonesOn();
  std::string report;
  for (int i = 0; i < 2; ++i) {
    InputEvent event;
    ReadEvent(event);
    report += "kind=" + std::to_string(event.Kind) + " column=" + std::to_string(event.Code) +
              " row=" + std::to_string(event.Char) + " buttons=" + std::to_string(event.Buttons) +
              " zone=" + std::to_string(event.ZoneId) + "\n";
  }
  pc::RunUntilHalt([] { pc::Halt(0); });
  pc::Shutdown();
  std::FILE* out = std::fopen(argv[1], "w");
  if (!out) return 1;
  std::fputs(report.c_str(), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
