// The GET table: fields declared for a READ, one table per nesting level,
// and the READ hot keys shared by every level.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/heap.h"
#include "toolkit/core/counted_string.h"
#include "toolkit/core/key_codes.h"
#include "toolkit/forms/get_record.h"

constexpr int kMaxGetLevels = 6;
constexpr int kMaxGets = 128;
// One table is 128 field references of four bytes.
constexpr std::size_t kGetTableBytes = kMaxGets * 4;
constexpr int kFirstHotKeyScan = kScanF1;
constexpr int kLastHotKeyScan = kScanAltF10;
constexpr int kHotKeyCount = kLastHotKeyScan - kFirstHotKeyScan + 1;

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
void ResetGets();
// Program end: for each level from GetLevel down to 1, make it current and
// release its fields.
void ClearAllGetLevels();

// The field numbered n (1-based) at the current level, or nullptr.
GetRecord* GetField(int n);
// The last declared field of the current level, or nullptr.
GetRecord* LastGetField();

void SayGet(int x, int y, std::string_view label, FieldVar var, std::uint8_t field_type, std::uint8_t width,
            std::int8_t decimals);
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
