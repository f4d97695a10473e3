// One declared field as the GET table, PICTURE, conversion and the READ all
// see it: the record, the texts it keeps on the heap, the field type codes
// and the template characters that stand for typed ones. Apart from the
// table so that the code working on a single field needs no more than this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/heap.h"
#include "toolkit/core/counted_string.h"
#include "toolkit/forms/field_var.h"

// A procedure the READ calls (a field's WhenProc, a hot-key procedure);
// empty means none.
using GetProc = std::function<void()>;

// Field type codes.
enum GetFieldType : std::uint8_t {
  kUndefinedField = 0,
  kLogicalField = 1,
  kByteField = 2,
  kCharField = 3,
  kDateField = 4,
  kTimeField = 5,
  kRealField = 6,
  kStringField = 7,
  kWordField = 8,
  kIntegerField = 9,
  kShortIntField = 10,
  kLongIntField = 11,
  kMemoField = 12,
  kSayOnlyField = 13,
  kPasswordField = 14,
};

// Byte, real, word, integer, short-int and long-int fields.
bool IsNumericType(std::uint8_t field_type);

// The template characters that stand for a typed character; every other
// template character is a literal.
constexpr std::string_view PlaceholderChars = "!#9ALXYax";

bool IsPlaceholder(char template_char);

// PicFunction of a field without a picture function.
constexpr std::uint8_t kNoPicFunction = 0xFF;

// A counted string kept in a heap block of its own, so that it is charged to
// the PC's heap like the record it belongs to. Empty (!Ok) when there is none.
class HeapText {
 public:
  HeapText() = default;
  // Reserves capacity + 1 bytes; !Ok() when the heap cannot give them.
  explicit HeapText(std::size_t capacity);
  bool Ok() const { return block_.Ok(); }
  std::size_t capacity() const { return block_.Ok() ? block_.size() - 1 : 0; }
  // Keeps the first capacity() characters.
  void assign(std::string_view text);
  std::string_view view() const;
  std::size_t size() const { return view().size(); }
  bool empty() const { return view().empty(); }
  char operator[](std::size_t index) const { return view()[index]; }
  operator std::string_view() const { return view(); }  // NOLINT

 private:
  pc::heap::Block block_;
};

// One declared field. Positions are relative to the current text window.
struct GetRecord {
  HeapText Label;
  HeapText Picture;  // the template (or choice list for "M"); !Ok when none
  std::uint16_t PictureSize = 0;
  std::uint8_t PicFunction = kNoPicFunction;
  std::uint8_t SayColor = 0;
  std::uint8_t GetColor = 0;
  std::uint8_t Row = 0;
  std::uint8_t LabelCol = 0;
  // 16-bit so that a long label cannot wrap the input area round to the left.
  std::uint16_t FirstCol = 0;
  FieldVar VarPtr;
  std::int16_t LastCol = 0;
  std::int8_t Decimals = 0;
  bool Required = false;
  bool RangeOn = false;
  bool ClearOnKey = false;
  CountedString<14> RangeLow;
  CountedString<14> RangeHigh;
  std::uint8_t FieldType = kUndefinedField;
  GetProc WhenProc;
  std::uint8_t GetNumber = 0;
  std::uint8_t Width = 0;

  bool HasPicture() const { return Picture.Ok(); }
  // LastCol - FirstCol + 1: the input area as the template shapes it.
  int AreaWidth() const { return LastCol - FirstCol + 1; }

  // The record's own bytes on the heap (the layout above as stored).
  pc::heap::Block Charge;
};
// Bytes of one GetRecord as the heap counts them.
constexpr std::size_t kGetRecordBytes = 63;
