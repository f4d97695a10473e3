// Where the program spends its life after start-up: the start-up screens and
// the loading of both files once, then the main screen with its menu bar,
// over and over, and the action of the chosen item.
#pragma once

// Never returns: the program ends from inside it.
[[noreturn]] void MainLoop();

// The first pass's loading: both files are read, and a pass that had to
// create a file is repeated so its values are loaded before anything else.
// False when the user gave up at a busy lock on a file to be created.
bool ReadConfigFiles();

// The action of a main-bar item by its hot key; a blank (Esc, the idle
// time-out) does nothing.
void DispatchMainMenu(char hot_key);

// The main bar's help line for MenuChoice.
void MainMenuHelpLine();
