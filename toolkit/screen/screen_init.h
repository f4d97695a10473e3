// Start-up of the screen toolkit: the one place that resets its modules. It
// comes in two steps because the program starts the printer and database
// layers between them: first the display and what lies on it, then the
// menus and dialogs.
#pragma once

// The video state, the window stack and the screen library.
void InitScreenToolkit();
// The menu engine, the popup settings and the dialogs (which note the cursor
// shape of this moment).
void InitMenusAndDialogs();
