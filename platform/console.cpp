/*
 * Writes text straight into video memory, two bytes a cell (character, then attribute), inside a
 * window. The window and the attribute live in one static Console; the cursor is not kept here but
 * read from and set through the video layer. Write works on a local row and column and sets the
 * cursor once at its end.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/bios.h"
#include "platform/video.h"

namespace pc::con {
namespace {

struct Console {
  Rect window;
  std::uint8_t attr = 0x07;
};

Console& State() {
  static Console console;
  return console;
}

void PutCell(int row0, int column0, std::uint8_t ch, std::uint8_t attr) {
  std::uint8_t* cell = VideoRam() + row0 * kRowBytes + column0 * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void FillRow(int row0, int from0, int to0) {
  for (int c = from0; c <= to0; ++c) PutCell(row0, c, ' ', State().attr);
}

// Moves the window's rows up by one and blanks its bottom row.
void ScrollUp() {
  const Rect& w = State().window;
  std::uint8_t* ram = VideoRam();
  std::size_t bytes = static_cast<std::size_t>(w.right - w.left + 1) * 2;
  // Goes from the top down, so each row is copied before it is overwritten. A window of one row
  // copies nothing and is only blanked.
  for (int r = w.top; r < w.bottom; ++r)
    std::memmove(ram + r * kRowBytes + w.left * 2, ram + (r + 1) * kRowBytes + w.left * 2, bytes);
  FillRow(w.bottom, w.left, w.right);
}

void LineFeed(int& row) {
  if (row < State().window.bottom) {
    ++row;
  } else {
    ScrollUp();
  }
}

}  // namespace

Rect WindowRect() { return State().window; }

void Window(int x1, int y1, int x2, int y2) {
  int rows = ScreenRowsShown();
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > kColumns || y2 > rows) return;
  State().window = Rect{static_cast<std::uint8_t>(x1 - 1), static_cast<std::uint8_t>(y1 - 1),
                        static_cast<std::uint8_t>(x2 - 1), static_cast<std::uint8_t>(y2 - 1)};
  // Must follow the store above, since GotoXY counts from the window's corner.
  GotoXY(1, 1);
}

std::uint8_t TextAttr() { return State().attr; }
void SetTextAttr(std::uint8_t attr) { State().attr = attr; }

void Write(std::string_view text) {
  const Rect& w = State().window;
  // A cursor left outside the window is pulled to the nearest cell inside; otherwise PutCell could
  // write beyond the window's edges.
  int row = std::clamp(CursorRow(), static_cast<int>(w.top), static_cast<int>(w.bottom));
  int column = std::clamp(CursorColumn(), static_cast<int>(w.left), static_cast<int>(w.right));
  for (char c : text) {
    auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case 7: Beep(); break;
      case 8:
        if (column > w.left) --column;
        break;
      case 10: LineFeed(row); break;
      case 13: column = w.left; break;
      default:
        PutCell(row, column, ch, State().attr);
        // The wrap comes as soon as the last column is filled, so text exactly as wide as the
        // window already moves to the next row, and scrolls if that was the bottom one.
        if (++column > w.right) {
          column = w.left;
          LineFeed(row);
        }
    }
  }
  SetCursorPosition(row, column);
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ClrScr() {
  const Rect& w = State().window;
  for (int r = w.top; r <= w.bottom; ++r) FillRow(r, w.left, w.right);
  SetCursorPosition(w.top, w.left);
}

void GotoXY(int x, int y) {
  const Rect& w = State().window;
  int column = w.left + x - 1, row = w.top + y - 1;
  if (x < 1 || y < 1 || column > w.right || row > w.bottom) return;
  SetCursorPosition(row, column);
}

// Falls below 1 when the cursor stands left of the window.
int WhereX() { return CursorColumn() - State().window.left + 1; }
int WhereY() { return CursorRow() - State().window.top + 1; }

void FitWindowToScreen() {
  State().window = Rect{};
  State().window.bottom = static_cast<std::uint8_t>(ScreenRowsShown() - 1);
}

void ResetConsole() {
  State() = Console{};
  FitWindowToScreen();
}

}  // namespace pc::con
