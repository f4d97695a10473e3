#include "toolkit/forms/screen_memory.h"

#include <algorithm>

#include "platform/video.h"
#include "toolkit/core/mouse.h"

ScreenMemoryState ScreenMem;

namespace {

// Hides a shown mouse pointer while screen memory is touched, so that a
// driver drawing into text memory cannot leave its pointer in saved cells.
class PointerHidden {
 public:
  PointerHidden() : hidden_(Mouse.MousePresent && Mouse.PointerVisible) {
    if (hidden_) HidePointer();
  }
  ~PointerHidden() {
    if (hidden_) ShowPointer();
  }
  PointerHidden(const PointerHidden&) = delete;
  PointerHidden& operator=(const PointerHidden&) = delete;

 private:
  bool hidden_;
};

// The cells of a run that lie inside screen memory: the first cell's index
// within the run and how many follow. Runs may start before the first cell
// (a column 0) or end past the last row; those cells are skipped.
struct CellSpan {
  int first = 0;
  int count = 0;
};

CellSpan InsideScreen(int offset, int count) {
  constexpr int kCells = pc::kVideoRamBytes / 2;
  if (count <= 0 || offset % 2 != 0) return {};
  const int start_cell = offset / 2;
  const int first = std::max(0, -start_cell);
  const int last = std::min(count, kCells - start_cell);  // one past
  if (last <= first) return {};
  return {first, last - first};
}

}  // namespace

void ResetScreenMem() { ScreenMem = ScreenMemoryState{}; }

// SnowCheck is never set on this display (an EGA-class adapter always
// answers), so every run moves as one block.
void WriteCells(std::string_view text, int row, int column, std::uint8_t attr) {
  text = text.substr(0, 255);
  const int offset = ScreenOffset(row, column);
  const CellSpan span = InsideScreen(offset, static_cast<int>(text.size()));
  if (span.count == 0) return;
  PointerHidden pointer;
  std::uint8_t* cell = pc::VideoRam() + offset + span.first * 2;
  for (int i = span.first; i < span.first + span.count; ++i) {
    *cell++ = static_cast<std::uint8_t>(text[i]);
    *cell++ = attr;
  }
}

void WriteAttrs(int count, int row, int column, std::uint8_t attr) {
  const int offset = ScreenOffset(row, column);
  const CellSpan span = InsideScreen(offset, count);
  if (span.count == 0) return;
  PointerHidden pointer;
  std::uint8_t* cell = pc::VideoRam() + offset + span.first * 2;
  for (int i = 0; i < span.count; ++i, cell += 2) cell[1] = attr;
}

void SaveCells(int source, std::uint8_t* dest, int count) {
  const CellSpan span = InsideScreen(source, count);
  if (span.count == 0) return;
  PointerHidden pointer;
  const std::uint8_t* from = pc::VideoRamView() + source + span.first * 2;
  std::copy_n(from, span.count * 2, dest + span.first * 2);
}

void RestoreCells(const std::uint8_t* source, int dest, int count) {
  const CellSpan span = InsideScreen(dest, count);
  if (span.count == 0) return;
  PointerHidden pointer;
  std::copy_n(source + span.first * 2, span.count * 2, pc::VideoRam() + dest + span.first * 2);
}

bool HasEgaOrBetter() { return pc::EgaInfoAnswers(); }

int CurrentVideoMode() { return pc::VideoMode(); }
