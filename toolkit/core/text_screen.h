// The two screen operations that keep the mouse in step: a text-mode switch
// detects the mouse again (the pointer's range follows the rows), and a clear
// keeps the pointer out of the way. Apart from direct output, which the
// mouse itself uses for the screen's rows.
#pragma once

// Switches the text mode and detects the mouse again.
void SetTextMode(int mode);
// Clears the current text window with the mouse pointer out of the way.
void ClearScreen();
