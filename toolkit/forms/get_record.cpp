/*
 * Keeps a field's text in a heap block as a length byte followed by the characters; without a
 * block it reads as empty and ignores assignments.
 */
#include "toolkit/forms/get_record.h"

#include <algorithm>

bool IsNumericType(std::uint8_t field_type) {
  switch (field_type) {
    case kByteField:
    case kRealField:
    case kWordField:
    case kIntegerField:
    case kShortIntField:
    case kLongIntField: return true;
    default: return false;
  }
}

// A counted string holds at most 255 characters.
HeapText::HeapText(std::size_t capacity) : block_(std::min<std::size_t>(capacity, 255) + 1) {
  // A zero length makes the new text read as empty, whatever bytes the block came with.
  if (block_.Ok()) block_.data()[0] = 0;
}

void HeapText::assign(std::string_view text) {
  if (!block_.Ok()) return;
  // Since the capacity is at most 255, the length fits its single byte.
  const std::size_t length = std::min(text.size(), capacity());
  block_.data()[0] = static_cast<std::uint8_t>(length);
  std::copy_n(text.data(), length, block_.data() + 1);
}

std::string_view HeapText::view() const {
  if (!block_.Ok()) return {};
  return {reinterpret_cast<const char*>(block_.data() + 1), block_.data()[0]};
}

bool IsPlaceholder(char template_char) {
  return PlaceholderChars.find(template_char) != std::string_view::npos;
}
