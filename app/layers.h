// The printer and database layers. The program prints nothing and opens no
// data file; only their start-up runs, which puts their exit steps into the
// chain in the order the program's end relies on.
#pragma once

struct PrinterState {
  bool ChannelOpen = false;  // the printer output channel
};
extern PrinterState Printer;

void ResetPrinter();
void InitDatabase();
