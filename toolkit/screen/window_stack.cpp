#include "toolkit/screen/window_stack.h"

#include "platform/console.h"
#include "platform/machine.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/screen/video_state.h"

WindowStackState Windows;

namespace {

// The rectangles saved on a PC go with it (a standing notice's too).
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc(ResetWindows);

// The rectangle and its buffer size; false when no buffer could hold it (an
// inverted rectangle or more than a 16-bit size).
bool FillWindow(WindowRecord& record, int left, int top, int right, int bottom) {
  if (left == kTextWindow || top == kTextWindow || right == kTextWindow || bottom == kTextWindow) {
    const pc::con::Rect window = pc::con::WindowRect();
    left = window.left + 1;
    top = window.top + 1;
    right = window.right + 1;
    bottom = window.bottom + 1;
  }
  record.left = static_cast<std::uint8_t>(left);
  record.top = static_cast<std::uint8_t>(top);
  record.right = static_cast<std::uint8_t>(right);
  record.bottom = static_cast<std::uint8_t>(bottom);
  const long size = (right - left + 1) * 2L * (bottom - top + 1);
  if (right < left || bottom < top || size > 0xFFFF ||
      pc::heap::MaxAvail() < static_cast<std::size_t>(size)) {
    return false;
  }
  record.size = static_cast<std::uint16_t>(size);
  record.cells = pc::heap::Block(record.size);
  return record.cells.Ok();
}

int RowCells(const WindowRecord& record) { return record.right - record.left + 1; }

}  // namespace

void ResetWindows() {
  // Records left over belong to an earlier run whose heap is gone: dropping
  // them must not give bytes back to this one. Unlinked one by one so a deep
  // stack cannot exhaust the call stack.
  const std::size_t used = pc::heap::Used();
  while (Windows.WindowStack) Windows.WindowStack = std::move(Windows.WindowStack->next);
  pc::heap::Take(used - pc::heap::Used());
}

void PushWindow(int left, int top, int right, int bottom) {
  if (pc::heap::MaxAvail() < kWindowRecordBytes) {
    RaiseError(217, "Insufficient Memory [PushWindow]");
    return;
  }
  auto record = std::make_unique<WindowRecord>();
  record->charge = pc::heap::Block(kWindowRecordBytes);
  if (!FillWindow(*record, left, top, right, bottom)) {
    // The record is dropped before the report so nothing half-made stays.
    record.reset();
    RaiseError(217, "Insufficient Memory  [PushWindow/FillWindow]");
    return;
  }
  const int cells = RowCells(*record);
  HidePointer();
  for (int row = record->top; row <= record->bottom; ++row) {
    CopyCellsFromScreen(ScreenOffset(row, record->left),
                        record->cells.data() + (row - record->top) * cells * 2, cells);
  }
  ShowPointer();
  record->focus = pc::CurrentFocus();
  record->next = std::move(Windows.WindowStack);
  Windows.WindowStack = std::move(record);
}

void PopWindow() {
  if (!Windows.WindowStack) {
    RaiseError(218, "Empty Window Stack [PopWindow]");
    return;
  }
  std::unique_ptr<WindowRecord> top = std::move(Windows.WindowStack);
  if (top->size != 0) {
    const int cells = RowCells(*top);
    for (int row = top->top; row <= top->bottom; ++row) {
      CopyCellsToScreen(top->cells.data() + (row - top->top) * cells * 2, ScreenOffset(row, top->left),
                        cells);
    }
  }
  pc::RestoreFocus(top->focus);
  Windows.WindowStack = std::move(top->next);
}
