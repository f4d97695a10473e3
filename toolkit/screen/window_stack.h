// The window stack: a screen rectangle is saved before something is drawn
// over it, and the newest saved rectangle is put back.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/heap.h"
#include "platform/video.h"

// 255 in any corner of PushWindow means the current text window.
constexpr int kTextWindow = 255;
// Bytes the heap counts for one record.
constexpr std::size_t kWindowRecordBytes = 15;

struct WindowRecord {
  std::uint8_t left = 0, top = 0, right = 0, bottom = 0;  // 1-based, inclusive
  pc::heap::Block cells;                                  // the saved cells, row after row; owned
  std::uint16_t size = 0;                                 // bytes in cells
  pc::Focus focus;                                        // the one before: what is drawn over owns the next
  std::unique_ptr<WindowRecord> next;                     // pushed before this one
  pc::heap::Block charge;                                 // the record's own bytes
};

struct WindowStackState {
  std::unique_ptr<WindowRecord> WindowStack;  // newest record
};
extern WindowStackState Windows;

// Start-up: forgets the rectangles of an earlier run without crediting this
// run's heap.
void ResetWindows();
// Error 217 "Insufficient Memory [PushWindow]" without 15 free bytes for the
// record, "Insufficient Memory  [PushWindow/FillWindow]" without room for
// the cells.
void PushWindow(int left, int top, int right, int bottom);
// Error 218 "Empty Window Stack [PopWindow]" when nothing is saved. The
// focus set since the push goes with the window: the one before is back.
void PopWindow();
