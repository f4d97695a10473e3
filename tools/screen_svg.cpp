/*
 * Turns a copy of text video memory into SVG markup. ScreenSvg writes the header, then the
 * background rectangles of all rows, then the text of all rows. Both passes walk a row from left
 * to right and join neighbouring cells of one colour into a run, which keeps the picture small.
 * Cell positions become pixels by multiplying with the fixed cell size, so 80 by 25 cells give 720
 * by 400 pixels.
 */
#include "tools/screen_svg.h"

#include <array>
#include <cstddef>
#include <string>

#include "platform/cp437.h"
#include "platform/video.h"

namespace {

constexpr int kRows = 25;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
// Where a glyph's baseline sits in its cell, for a 15-pixel monospace font.
constexpr int kBaseline = 12;

// Indexed by the colour number in an attribute. Foregrounds use all 16 entries, backgrounds the
// first 8.
constexpr std::array<const char*, 16> kPalette = {
    "#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa", "#aa5500", "#aaaaaa",
    "#555555", "#5555ff", "#55ff55", "#55ffff", "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
};

// Row and column count from 0, and the span must reach the cell's second byte, since nothing here
// checks its length.
Cell CellAt(std::span<const std::uint8_t> cells, int row, int column) {
  const auto at = static_cast<std::size_t>(row * pc::kRowBytes + column * 2);
  return {cells[at], cells[at + 1]};
}

// Attribute 0x9F gives background 1 and foreground 15. The mask 7 drops the top bit, which is the
// blink bit.
int Background(std::uint8_t attr) { return (attr >> 4) & 7; }
int Foreground(std::uint8_t attr) { return attr & 15; }
bool Blank(std::uint8_t ch) { return ch == 0 || ch == ' ' || ch == 0xFF; }

void AppendGlyph(std::string& out, std::uint8_t ch) {
  // Bytes 0 and 0xFF become spaces, so a blank inside a run still takes up its cell and no zero
  // byte gets into the XML.
  if (Blank(ch)) ch = ' ';
  switch (ch) {
    case '&': out += "&amp;"; break;
    case '<': out += "&lt;"; break;
    case '>': out += "&gt;"; break;
    default: out += pc::Cp437ToUtf8(std::string(1, static_cast<char>(ch)));
  }
}

// One rectangle for each run of cells that share a background colour.
void AppendBackgrounds(std::string& out, std::span<const std::uint8_t> cells, int row) {
  for (int column = 0; column < pc::kColumns;) {
    const int color = Background(CellAt(cells, row, column).attr);
    int end = column + 1;
    while (end < pc::kColumns && Background(CellAt(cells, row, end).attr) == color) ++end;
    // A run over columns 10 to 14 of row 2 gives x 90, y 32 and width 45.
    out += "<rect x=\"" + std::to_string(column * kCellWidth) + "\" y=\"" +
           std::to_string(row * kCellHeight) + "\" width=\"" + std::to_string((end - column) * kCellWidth) +
           "\" height=\"" + std::to_string(kCellHeight) + "\" fill=\"" +
           kPalette[static_cast<std::size_t>(color)] + "\"/>\n";
    column = end;
  }
}

// One text for each run of cells that share a foreground colour, blank ones
// at its ends left out. Its length is the cells' width, so that a font whose
// advance is not the cell's cannot move the glyphs off their cells.
void AppendGlyphs(std::string& out, std::span<const std::uint8_t> cells, int row) {
  for (int column = 0; column < pc::kColumns;) {
    const int color = Foreground(CellAt(cells, row, column).attr);
    int end = column + 1;
    while (end < pc::kColumns && Foreground(CellAt(cells, row, end).attr) == color) ++end;
    // If that run has glyphs in columns 11 to 13 alone, the text starts at x 99, y 44 and is 27
    // pixels long.
    int first = column;
    int last = end;
    while (first < last && Blank(CellAt(cells, row, first).ch)) ++first;
    while (last > first && Blank(CellAt(cells, row, last - 1).ch)) --last;
    // Must come before the skip below, or a run of blanks would be read again without end.
    column = end;
    if (first == last) continue;
    std::string glyphs;
    for (int c = first; c < last; ++c) AppendGlyph(glyphs, CellAt(cells, row, c).ch);
    out += "<text x=\"" + std::to_string(first * kCellWidth) + "\" y=\"" +
           std::to_string(row * kCellHeight + kBaseline) + "\" textLength=\"" +
           std::to_string((last - first) * kCellWidth) + "\" lengthAdjust=\"spacingAndGlyphs\" fill=\"" +
           kPalette[static_cast<std::size_t>(color)] + "\">" + glyphs + "</text>\n";
  }
}

}  // namespace

std::string ScreenSvg(std::span<const std::uint8_t> cells) {
  const std::string width = std::to_string(pc::kColumns * kCellWidth);
  const std::string height = std::to_string(kRows * kCellHeight);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" + height +
                    "\" viewBox=\"0 0 " + width + " " + height +
                    "\" font-family=\"'DejaVu Sans Mono', 'Liberation Mono', monospace\" font-size=\"15\"" +
                    " xml:space=\"preserve\">\n";
  // SVG paints in document order. With all backgrounds first, the next row's rectangle cannot
  // cover a glyph that reaches below its cell.
  for (int row = 0; row < kRows; ++row) AppendBackgrounds(out, cells, row);
  for (int row = 0; row < kRows; ++row) AppendGlyphs(out, cells, row);
  out += "</svg>\n";
  return out;
}
