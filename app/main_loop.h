// Where the program spends its life after start-up.
#pragma once

// Never returns: the program ends from inside it.
[[noreturn]] void MainLoop();

// The first pass's loading: both files are read, and a pass that had to
// create a file is repeated so its values are loaded before anything else.
void ReadConfigFiles();
