// What an xterm-like terminal shows after the bytes it was sent (the subset
// of sequences the measured programs use), and the fewest bytes an update
// from one picture to the next needs with xterm-256color's strings: each
// changed cell's glyph, one rendition change where the next cell needs
// another, the cheapest way to the next changed cell (the unchanged cells
// between, a relative, return or absolute move), an erase for a blank rest
// of a row, and the cursor's final move, hidden or shown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench {

struct Pen {
  int fg = -1, bg = -1;  // -1: the terminal's own
  bool bold = false, blink = false, underline = false, reverse = false;
  bool operator==(const Pen&) const = default;
};

struct Cell {
  std::string glyph = " ";  // its bytes (UTF-8), line-drawing ones marked with a leading 0x0E
  Pen pen;
  bool operator==(const Cell&) const = default;
};

struct Picture {
  int rows = 0, columns = 0;
  std::vector<Cell> cells;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_shown = true;
  Pen pen;  // the terminal's current rendition
  const Cell& at(int row, int column) const {
    return cells[static_cast<std::size_t>(row * columns + column)];
  }
};

class ScreenModel {
 public:
  ScreenModel(int rows, int columns);
  void Feed(std::string_view bytes);
  const Picture& picture() const { return shown_; }

 private:
  void Control(char byte);
  void Escape(char final);
  void Csi(char final, const std::string& params);
  void Sgr(const std::vector<int>& params);
  void Print(const std::string& glyph);
  void EraseCells(int row, int from, int to);
  Cell& at(int row, int column);

  Picture shown_;
  Picture saved_main_;  // the normal screen while the alternate one shows
  bool alternate_ = false;
  int top_ = 0, bottom_ = 0;  // the scrolling region
  bool wrap_pending_ = false;
  bool line_set_g0_ = false, line_set_g1_ = false, shifted_out_ = false;
  int saved_row_ = 0, saved_column_ = 0;
  std::string pending_;  // an unfinished sequence or character
  std::string last_glyph_ = " ";
};

// The fewest bytes that take a terminal from `before` to `after`.
long MinimumBytes(const Picture& before, const Picture& after);
// Cells that differ between two pictures of one size.
int ChangedCells(const Picture& before, const Picture& after);

}  // namespace bench
