#include "toolkit/screen/video_state.h"

#include "platform/video.h"
#include "toolkit/core/mouse.h"
#include "toolkit/core/text_screen.h"
#include "toolkit/forms/screen_memory.h"

VideoStateRecord VideoState;

namespace {

constexpr std::uint16_t kHiddenCursor = 0x2020;

}  // namespace

void ResetVideoState() {
  VideoState = VideoStateRecord{};
  VideoState.StartMode = pc::VideoMode();
  const bool mono = VideoState.StartMode == 7;
  VideoState.VideoBaseSegment = mono ? 0xB000 : 0xB800;
  VideoState.RetraceWait = (DetectAdapter() >> 8) == (kAdapterCga >> 8);
  VideoState.SavedCursorShape = pc::CursorShape();
  // No multitasker on this PC: the video BIOS hands back the address it was
  // given, so the base and the retrace wait stay as found.
  VideoState.MultitaskerBuffer = false;
  VideoState.EnhancedKeyboard = (pc::KeyboardFlags96() & 0x10) != 0;
}

// The display-combination service always answers on this VGA, so the EGA,
// CGA and monochrome probes that follow it on older adapters never run.
std::uint16_t DetectAdapter() {
  switch (pc::DisplayCode()) {
    case 0x0C: return kAdapterMcgaColor;
    case 0x0B: return kAdapterMcgaMono;
    case 0x07: return kAdapterVgaMono;
    case 0x08:  // VGA with a colour display
    default: return kAdapterVgaColor;
  }
}

bool IsColorDisplay() {
  if (pc::VideoMode() == 7) return false;
  switch (DetectAdapter()) {
    case kAdapterCga:
    case kAdapterEgaColor:
    case kAdapterVgaColor:
    case kAdapterMcgaColor: return true;
    default: return false;
  }
}

void SetLineMode(int lines) {
  if (lines == 0) return;
  if (lines == 25) {
    SetTextMode(VideoState.StartMode);
  } else {
    SetTextMode(pc::VideoMode());
    pc::LoadFont8x8();
    // The pointer's range follows the rows the font gives.
    MouseInit();
  }
  if (pc::CursorShape() == kHiddenCursor) pc::SetCursorShape(kHiddenCursor);
}

// A VGA keeps its blink setting whatever is asked; the mode-control ports of
// the older adapters do not exist here.
void SetBlinkMode(std::uint8_t /*value*/) {}

void HideCursor() {
  const std::uint16_t shape = pc::CursorShape();
  if (shape != kHiddenCursor) VideoState.SavedCursorShape = shape;
  pc::SetCursorShape(kHiddenCursor);
}

void RestoreCursor() {
  std::uint16_t shape = VideoState.SavedCursorShape;
  // Mode 7 draws its underline on lines 12-13 of a 14-line cell.
  if (pc::VideoMode() == 7 && shape == 0x0607) shape = 0x0C0D;
  pc::SetCursorShape(shape);
}

// RetraceWait is never set on this display, so each run moves as one block.
void CopyCellsFromScreen(int source, std::uint8_t* dest, int count) { SaveCells(source, dest, count); }

void CopyCellsToScreen(const std::uint8_t* source, int dest, int count) { RestoreCells(source, dest, count); }

void SetCellAttributes(int count, int row, int column, std::uint8_t attr) {
  WriteAttrs(count, row, column, attr);
}
