// The GET table: fields declared for a READ, one table per nesting level,
// and the READ hot keys shared by every level.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/heap.h"
#include "toolkit/core/counted_string.h"
#include "toolkit/forms/field_var.h"

// A procedure the READ calls (a field's WhenProc, a hot-key procedure);
// empty means none.
using GetProc = std::function<void()>;

constexpr int kMaxGetLevels = 6;
constexpr int kMaxGets = 128;
// One table is 128 field references of four bytes.
constexpr std::size_t kGetTableBytes = kMaxGets * 4;
constexpr int kFirstHotKeyScan = 59;  // F1
constexpr int kLastHotKeyScan = 113;  // Alt-F10
constexpr int kHotKeyCount = kLastHotKeyScan - kFirstHotKeyScan + 1;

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

// The fields of one nesting level: entry n - 1 holds the field numbered n.
struct GetTable {
  std::array<std::unique_ptr<GetRecord>, kMaxGets> Fields;
  pc::heap::Block Charge{kGetTableBytes};  // the table's 512 bytes
};

// State of the GET engine.
struct GetTableState {
  int GetLevel = 1;
  // Index 0..6; a level's table exists only while the level is open.
  std::array<int, kMaxGetLevels + 1> GetCount{};
  std::array<std::unique_ptr<GetTable>, kMaxGetLevels + 1> Tables;
  std::array<GetProc, kHotKeyCount> HotKeyProcs;
  int SGNextField = 0;
  int CurrentGetNumber = 0;
  int CurrentGetType = 0;
  String255* CurrentEditBuffer = nullptr;
  std::array<String255*, kMaxGetLevels + 1> EditBufferPtr{};
  GetProc MemoHook;  // no memo editor in this program: always empty
};
extern GetTableState Gets;

// Start-up: forgets every level and hot key, opens level 1 with a fresh
// table. The caller has checked that 512 bytes are free.
void ResetGetLevels();
// Program end: for each level from GetLevel down to 1, make it current and
// release its fields.
void ClearAllGetLevels();

// The field numbered n (1-based) at the current level, or nullptr.
GetRecord* GetField(int n);
// The last declared field of the current level, or nullptr.
GetRecord* LastGetField();

void SayGet(int x, int y, std::string_view label, FieldVar var,
            std::uint8_t field_type, std::uint8_t width, std::int8_t decimals);
void SetGetRange(std::string_view low, std::string_view high);
void SetGetRequired();
void SetGetClearOnKey();
void SetGetWhen(GetProc proc);
// Only scan codes 59 to 113 are kept; an empty proc removes the key.
void SetHotKey(std::uint8_t scan_code, GetProc proc);
// The procedure for an extended-key code, or nullptr.
const GetProc* HotKeyProc(int scan_code);
void ShowGet(int n, bool as_input, bool active);
void ShowAllGets();
void ClearGets();
