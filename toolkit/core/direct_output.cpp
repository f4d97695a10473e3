/*
 * Writes characters and attributes directly into text memory, bypassing the console's cursor and
 * window. WriteAt takes its row length from the shared state that ResetDirectOutput fills from the
 * BIOS.
 */
#include "toolkit/core/direct_output.h"

#include "platform/video.h"

DirectOutputState DirectOutput;

namespace {
constexpr int kMonochromeMode = 7;
constexpr int kFewestRows = 25;
}  // namespace

void ResetDirectOutput() {
  DirectOutput = DirectOutputState{};
  DirectOutput.ScreenColumns = pc::BiosColumns();
  DirectOutput.VideoBase = pc::VideoMode() == kMonochromeMode ? 0xB000 : 0xB800;
}

int ScreenRows() {
  const int rows_minus_one = pc::BiosRowsMinusOne();
  return rows_minus_one >= kFewestRows ? rows_minus_one + 1 : kFewestRows;
}

void WriteAt(std::string_view text, int column, int row, std::uint8_t attr) {
  std::uint8_t* const base = pc::VideoRam();
  // Counts cells, not bytes: column 78 of row 2 on 80 columns is 77 + 80 = 157, at byte 314.
  long index = (column - 1) + static_cast<long>(DirectOutput.ScreenColumns) * (row - 1);
  for (const char ch : text) {
    // Past either end of text memory there is nothing of ours to write to.
    if (index < 0 || index >= pc::kVideoRamBytes / 2) return;
    base[2 * index] = static_cast<std::uint8_t>(ch);
    base[2 * index + 1] = attr;
    ++index;
  }
}
