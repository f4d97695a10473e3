// The mouse driver (interrupt 33h). The pointer is the terminal's own; the
// driver never draws into video memory. Coordinates are in the driver's
// virtual pixels: x = (column - 1) * 8, y = (row - 1) * 8.
#pragma once

#include <cstdint>

namespace pc {

// Called by the driver "from its interrupt routine": event mask (bit 0 moved,
// 1 left down, 2 left up, 3 right down, 4 right up, 5 middle down, 6 middle
// up), button state (bit 0 left, 1 right, 2 middle), x and y.
using MouseHandler = void (*)(std::uint16_t events, std::uint16_t buttons, std::uint16_t x, std::uint16_t y);

// Function 0: reset; answers the number of buttons, 0 when no driver.
int MouseReset();
void MouseShowPointer();  // function 1
void MouseHidePointer();  // function 2
bool MousePointerShown();
// Function 3: position and buttons.
void MouseGetState(std::uint16_t* x, std::uint16_t* y, std::uint16_t* buttons);
void MouseSetPosition(std::uint16_t x, std::uint16_t y);         // function 4
void MouseSetVerticalRange(std::uint16_t lo, std::uint16_t hi);  // function 8
// Function 14h: exchange the event handler and mask; gives the old ones back.
void MouseSwapHandler(MouseHandler handler, std::uint16_t mask, MouseHandler* old_handler,
                      std::uint16_t* old_mask);

// For devices: whether a mouse is attached, and one report from it: the
// buttons held now at a 1-based cell. The driver works out the event bits
// against the previous report and calls the handler if its mask wants them.
void MouseAttach(bool present);
void MouseReport(std::uint16_t buttons, int column, int row);
// A report arrived since the last WaitInput; cleared by the waiter.
bool MouseReportArrived();
void ClearMouseReportArrived();

void ResetMouseDriver();

}  // namespace pc
