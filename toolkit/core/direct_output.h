// Straight-to-screen-memory text output and the facts it needs: the screen's
// columns and rows and where text memory starts.
#pragma once

#include <cstdint>
#include <string_view>

struct DirectOutputState {
  std::uint8_t ScreenColumns = 80;  // from the BIOS data, read at start-up
  // Segment of text memory for the start-up mode: B000h in monochrome mode 7.
  // Both name the same text memory on this PC.
  std::uint16_t VideoBase = 0xB800;
};
extern DirectOutputState DirectOutput;

// Reads the columns and the text memory's start (the core's first start-up step).
void ResetDirectOutput();
// The BIOS rows-minus-one byte + 1; 25 when the byte is below 25 (old adapters).
int ScreenRows();
// Writes the text's characters with `attr` from (column, row), both from 1;
// no clipping: a text past the last column goes on in the next row.
void WriteAt(std::string_view text, int column, int row, std::uint8_t attr);
