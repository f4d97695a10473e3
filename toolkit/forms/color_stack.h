// The colour stack: menus and dialogs leave the colours as they found them.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/heap.h"

// One entry: the three data-entry colours and the console's text attribute.
struct ColorSet {
  std::uint8_t SayAttr = 0;
  std::uint8_t GetAttr = 0;
  std::uint8_t ActiveAttr = 0;
  std::uint8_t TextAttr = 0;
  std::unique_ptr<ColorSet> Below;
  pc::heap::Block Charge;  // the entry's 8 bytes on the PC's heap
};
constexpr std::size_t kColorSetBytes = 8;

struct ColorStackState {
  std::unique_ptr<ColorSet> ColorStackTop;
};
extern ColorStackState ColorStack;

// Start-up: forgets the entries of an earlier run without crediting this
// run's heap.
void ResetColorStack();
// Error 217 "[PushColors]" when the heap has no more than 8 bytes free.
void PushColors();
// Error 228 "Empty Colors Stack [PopColors]" on an empty stack.
void PopColors();
