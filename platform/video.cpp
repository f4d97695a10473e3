/*
 * Keeps one text adapter's state in a single static object that the functions here read or change.
 * Changes that matter to the picture also raise a generation counter, so a display can tell that
 * nothing happened by comparing two numbers. A mode or font change first stores the new state,
 * then calls the rows hook, then raises the counter. VideoFrame() gathers the state for drawing,
 * and the cursor helpers at the end work on such a frame alone.
 */
#include "platform/video.h"

#include <algorithm>
#include <array>

namespace pc {
namespace {

struct VideoAdapter {
  std::array<std::uint8_t, kVideoRamBytes> ram{};
  int mode = 3;
  bool color = true;
  std::uint8_t rows_minus_one = 24;
  std::uint16_t cursor_shape = 0x0607;
  int cursor_row = 0;
  int cursor_column = 0;
  Focus focus;
  std::uint8_t border = 0;
  // Starts above the 0 of a default Frame, so the first real frame already differs from an empty
  // one.
  std::uint64_t generation = 1;
  void (*rows_changed)() = nullptr;
};

VideoAdapter& Adapter() {
  static VideoAdapter adapter;
  return adapter;
}

void ClearRam() {
  auto& ram = Adapter().ram;
  // Blanks all 50 rows, not just the 25 shown, so rows that a later LoadFont8x8() uncovers hold no
  // old text.
  for (std::size_t i = 0; i < ram.size(); i += 2) {
    ram[i] = ' ';
    ram[i + 1] = 0x07;
  }
}

// Row 2, column 3 gives 160 + 4 = 164. Column 81 of row 1 gives 160, the first cell of row 2: at()
// in the callers checks the buffer's ends, not the row's.
std::size_t CellOffset(int row, int column) {
  return static_cast<std::size_t>((row - 1) * kRowBytes + (column - 1) * 2);
}

// What stands on the screen keeps to its new size (the console's window).
void RowsChanged() {
  if (Adapter().rows_changed != nullptr) Adapter().rows_changed();
}

}  // namespace

void SetRowsChangedHook(void (*hook)()) { Adapter().rows_changed = hook; }

std::uint8_t* VideoRam() {
  // Counts when the pointer is handed out, not when bytes are written; writing later through a
  // kept pointer needs its own TouchVideo().
  TouchVideo();
  return Adapter().ram.data();
}
const std::uint8_t* VideoRamView() { return Adapter().ram.data(); }

std::uint8_t CharAt(int row, int column) { return Adapter().ram.at(CellOffset(row, column)); }
std::uint8_t AttrAt(int row, int column) { return Adapter().ram.at(CellOffset(row, column) + 1); }

int VideoMode() { return Adapter().mode; }

void SetVideoMode(int mode) {
  VideoAdapter& a = Adapter();
  // A colour adapter cannot show mode 7 and a monochrome display shows only 7.
  a.mode = a.color ? (mode == 7 ? 3 : mode) : 7;
  a.rows_minus_one = 24;
  a.cursor_shape = 0x0607;
  a.cursor_row = a.cursor_column = 0;
  a.focus = {};  // what it pointed at is gone
  ClearRam();
  RowsChanged();
  TouchVideo();
}

void LoadFont8x8() {
  Adapter().rows_minus_one = kMaxRows - 1;
  RowsChanged();
  TouchVideo();
}

std::uint8_t BiosRowsMinusOne() { return Adapter().rows_minus_one; }
void SetBiosRowsMinusOne(std::uint8_t value) { Adapter().rows_minus_one = value; }
std::uint8_t BiosColumns() { return kColumns; }

// The sum is an int, so a stored 255 gives 256 and is cut to 50 instead of wrapping; 0 gives 25.
int ScreenRowsShown() { return std::clamp(BiosRowsMinusOne() + 1, 25, kMaxRows); }

std::uint16_t CursorShape() { return Adapter().cursor_shape; }
void SetCursorShape(std::uint16_t shape) {
  Adapter().cursor_shape = shape;
  TouchVideo();
}
bool CursorHidden() { return (CursorShape() & 0x2000) != 0; }

int CursorRow() { return Adapter().cursor_row; }
int CursorColumn() { return Adapter().cursor_column; }
void SetCursorPosition(int row0, int column0) {
  Adapter().cursor_row = row0;
  Adapter().cursor_column = column0;
  TouchVideo();
}

Focus CurrentFocus() { return Adapter().focus; }
void SetFocus(int row0, int column0) { RestoreFocus({.set = true, .row = row0, .column = column0}); }
void RestoreFocus(Focus focus) {
  // Setting the same focus again leaves the generation alone, so no redraw is prompted.
  if (Adapter().focus == focus) return;
  Adapter().focus = focus;
  TouchVideo();
}

std::uint8_t DisplayCode() { return Adapter().color ? 0x08 : 0x07; }
bool EgaInfoAnswers() { return true; }
void SetBorder(std::uint8_t color) { Adapter().border = color; }

std::uint8_t KeyboardFlags96() { return 0x10; }

std::uint64_t VideoGeneration() { return Adapter().generation; }
void TouchVideo() { ++Adapter().generation; }

Frame VideoFrame() {
  const VideoAdapter& a = Adapter();
  // Points into the live text memory, while the other fields are copies: later writes show through
  // an older frame.
  return {.cells = a.ram.data(),
          .rows = ScreenRowsShown(),
          .cursor_row = a.cursor_row,
          .cursor_column = a.cursor_column,
          .cursor_shape = a.cursor_shape,
          .cursor_hidden = CursorHidden(),
          .focus = a.focus,
          .mono = a.mode == 7,
          .generation = a.generation};
}

namespace {

bool Shown(int row, int column, int rows, int columns) {
  return row >= 0 && row < rows && column >= 0 && column < columns;
}

}  // namespace

bool CursorShows(const Frame& frame, int rows, int columns) {
  return !frame.cursor_hidden && Shown(frame.cursor_row, frame.cursor_column, rows, columns);
}

Focus HiddenCursorCell(const Frame& frame, int rows, int columns) {
  if (CursorShows(frame, rows, columns)) return {};
  const Focus cell = frame.focus.set ? frame.focus : Focus{true, frame.cursor_row, frame.cursor_column};
  return {.set = Shown(cell.row, cell.column, rows, columns), .row = cell.row, .column = cell.column};
}

void ResetVideo(bool color) {
  VideoAdapter& a = Adapter();
  // Must come before SetVideoMode(), which picks the mode by it.
  a.color = color;
  a.border = 0;
  SetVideoMode(color ? 3 : 7);
}

}  // namespace pc
