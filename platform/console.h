// The runtime's console text output: a text window, a text attribute, and
// text written at the cursor with wrap and scroll inside the window.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc::con {

// The current text window, 0-based inclusive corners (as the runtime stores
// them: left, top, right, bottom).
struct Rect {
  std::uint8_t left = 0, top = 0, right = 79, bottom = 24;
};
Rect WindowRect();
// Sets the window from 1-based inclusive corners; ignored when invalid.
// Moves the cursor to the window's top-left corner.
void Window(int x1, int y1, int x2, int y2);

// The attribute ordinary text output writes with.
std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attr);

// Writes at the cursor: 7 rings the bell, 8 backs up, 10 moves down (scrolling
// the window at its bottom), 13 returns to the window's left column; other
// characters are stored with TextAttr and advance, wrapping at the window's
// right edge.
void Write(std::string_view text);
void WriteLn(std::string_view text = {});
void ClrScr();  // the window filled with blanks in TextAttr, cursor home

// Cursor within the window, 1-based.
void GotoXY(int x, int y);
int WhereX();
int WhereY();

// A text-mode switch gives the runtime a full-screen window again (the video
// adapter calls this whenever the mode or the row count changes).
void FitWindowToScreen();

// The start-up state: full 80 x rows window, attribute 0x07.
void ResetConsole();

}  // namespace pc::con
