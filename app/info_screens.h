// The About box, the list of the files being edited, and the full-screen
// help and notice screens of the screen library.
#pragma once

#include <string_view>

// The program's name and purpose until a key is pressed, in the About
// colours; the dialog colours are the start-up ones afterwards.
void ShowAbout();
// The full names of both configuration files for three seconds. Keys typed
// meanwhile stay in the buffer for the main menu.
void ShowFileList();
// A library screen until a key is pressed; the keys waiting are discarded.
void ShowHelpScreen(std::string_view name);
// The help on external programs over whatever is on the screen, which comes
// back afterwards (the F1 key of the external programs form).
void ShowExternalHelp();
