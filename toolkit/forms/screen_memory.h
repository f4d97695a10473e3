// Direct access to text-screen memory, cell by cell, with the mouse pointer
// hidden while the cells move.
#pragma once

#include <cstdint>
#include <string_view>

struct ScreenMemoryState {
  // 0xB000 in video mode 7, 0xB800 otherwise (or a multitasker's buffer).
  std::uint16_t VideoSegment = 0xB800;
  // A CGA: cells move only during display retrace. Never on this display.
  bool SnowCheck = false;
};
extern ScreenMemoryState ScreenMem;

void ResetScreenMem();

// Byte offset of the cell (row, column), both from 1, in screen memory; a
// column above 80 falls on the following rows.
constexpr int ScreenOffset(int row, int column) { return (row - 1) * 160 + (column - 1) * 2; }

// Rows and columns are absolute screen positions. Cells that would fall
// outside screen memory are not written.
// At most 255 characters, each in its own cell with `attr`.
void WriteCells(std::string_view text, int row, int column, std::uint8_t attr);
void WriteAttrs(int count, int row, int column, std::uint8_t attr);
// `source`/`dest` offsets are screen-memory addresses (see ScreenOffset);
// buffers hold count * 2 bytes.
void SaveCells(int source, std::uint8_t* dest, int count);
void RestoreCells(const std::uint8_t* source, int dest, int count);

bool HasEgaOrBetter();
int CurrentVideoMode();
