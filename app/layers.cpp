#include "app/layers.h"

#include "platform/halt.h"

PrinterState Printer;

void ResetPrinter() {
  Printer = PrinterState{};
  Printer.ChannelOpen = true;
  pc::AddExitHandler([] { Printer.ChannelOpen = false; });
}

void InitDatabase() {
  // No work area is ever opened here; the exit step still holds its place
  // in the chain, between the launcher's and the printer's.
  pc::AddExitHandler([] {});
}
