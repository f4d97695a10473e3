/*
 * Keeps the declared GET fields, one table for each nesting level, and draws them. SayGet builds a
 * record, gives it the width, range and template of its type, charges it to the heap, stores it in
 * the current level's table and shows it. The SetGet functions then refine the last field of that
 * level, so they belong right after its SayGet. All of this works on the global Gets, where
 * GetLevel selects the table. The tables own the records, so a pointer from GetField is good only
 * until ClearGets or ResetGets.
 */
#include "toolkit/forms/get_table.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/machine.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/screen_memory.h"

GetTableState Gets;

namespace {

// The tables and their fields hold heap blocks of the PC they were made on;
// a fresh start makes its first table itself (ResetGets).
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc([] { Gets = GetTableState{}; });

// Null both for a level outside 1..kMaxGetLevels and for a level whose table has not been made
// yet.
GetTable* CurrentTable() {
  if (Gets.GetLevel < 1 || Gets.GetLevel > kMaxGetLevels) return nullptr;
  return Gets.Tables[Gets.GetLevel].get();
}

// The date template of the current date format.
std::string_view DateTemplate() {
  switch (Language.DateFormat) {
    case 3: return "99-99-99";
    case 4:
    case 5:
    case 6:
    case 8: return "99.99.99";
    default: return "99/99/99";
  }
}

std::string RealTemplate(int width, int decimals) {
  std::string text(static_cast<std::size_t>(width), '#');
  // The point takes one of the width's positions: width 8 with 2 decimals gives five #, the point
  // and two #. When the decimals leave no room for it, as with width 2 and 2 decimals, the
  // template stays all #.
  if (decimals > 0 && width - decimals >= 1) {
    text[static_cast<std::size_t>(width - decimals - 1)] = Language.DecimalChar;
  }
  return text;
}

// The template SayGet gives a date, time or real field; empty for the others.
std::string OwnTemplate(const GetRecord& field) {
  switch (field.FieldType) {
    case kDateField: return std::string(DateTemplate());
    case kTimeField: return field.Width == 5 ? "99:99" : "99:99:99";
    case kRealField: return RealTemplate(field.Width, field.Decimals);
    default: return {};
  }
}

void SetRange(GetRecord& field, std::string_view low, std::string_view high) {
  field.RangeOn = true;
  field.RangeLow = low;
  field.RangeHigh = high;
}

// The range an integer field of its width gets unless it is given one.
void ApplyDefaultRange(GetRecord& field) {
  // A width not listed here leaves the field without a range, as with a word field one wide.
  switch (field.FieldType) {
    case kByteField:
      if (field.Width == 2) SetRange(field, "0", "99");
      if (field.Width >= 3) SetRange(field, "0", "255");
      break;
    case kWordField:
      if (field.Width >= 2 && field.Width <= 4) {
        SetRange(field, "0", std::string(field.Width, '9'));
      }
      if (field.Width >= 5) SetRange(field, "0", "65535");
      break;
    case kIntegerField:
      // The minus sign takes a position, so five columns reach down to -9999 only, yet up to the
      // full 32767.
      if (field.Width == 5) SetRange(field, "-9999", "32767");
      if (field.Width >= 6) SetRange(field, "-32768", "32767");
      break;
    case kShortIntField:
      if (field.Width == 3) SetRange(field, "-99", "127");
      if (field.Width >= 4) SetRange(field, "-128", "127");
      break;
    case kLongIntField:
      if (field.Width == 10) SetRange(field, "-999999999", "2147483647");
      if (field.Width >= 11) SetRange(field, "-2147483648", "2147483647");
      break;
    default: break;
  }
}

// Width and default range by the field type.
void ApplyTypeRules(GetRecord& field, std::uint8_t width) {
  switch (field.FieldType) {
    case kLogicalField:
    case kCharField: field.Width = 1; break;
    case kDateField: field.Width = 8; break;
    case kTimeField:
      field.Width = width == 5 ? 5 : 8;
      field.Decimals = 0;
      break;
    case kRealField: field.Width = width; break;
    case kStringField:
    case kSayOnlyField:
    case kPasswordField:
      // A zero width takes the string's present length, not its capacity: a string of 20 that
      // holds 5 characters gets a field of 5.
      field.Width = width != 0 ? width : static_cast<std::uint8_t>(field.VarPtr.StringLength());
      break;
    case kByteField:
    case kShortIntField: field.Width = width == 0 ? 3 : width; break;
    case kWordField: field.Width = width == 0 ? 5 : width; break;
    case kIntegerField: field.Width = width == 0 ? 6 : width; break;
    case kLongIntField: field.Width = width == 0 ? 11 : width; break;
    default: break;
  }
  // Must follow the switch, since the range depends on the final width: a word field declared with
  // 0 has become 5 wide and gets 0..65535.
  ApplyDefaultRange(field);
}

// Bounds that an integer variable can hold, with the texts that replace
// bounds beyond them.
struct Limits {
  double low, high;
  std::string_view low_text, high_text;
};

const Limits* IntegerLimits(std::uint8_t field_type) {
  static constexpr Limits kByte{0, 255, "0", "255"};
  static constexpr Limits kWord{0, 65535, "0", "65535"};
  static constexpr Limits kInteger{-32768, 32767, "-32768", "32767"};
  static constexpr Limits kShortInt{-128, 127, "-128", "127"};
  // With its commas the low text is exactly 14 characters, the most that RangeLow holds.
  static constexpr Limits kLongInt{-2147483648.0, 2147483647.0, "-2,147,483,648", "2,147,483,647"};
  switch (field_type) {
    case kByteField: return &kByte;
    case kWordField: return &kWord;
    case kIntegerField: return &kInteger;
    case kShortIntField: return &kShortInt;
    case kLongIntField: return &kLongInt;
    default: return nullptr;
  }
}

void WriteInWindow(std::string_view text, int row, int column, std::uint8_t attr) {
  // The window is looked up at each write, so a field is placed by the window in force when it is
  // drawn, not the one in which it was declared.
  const pc::con::Rect window = pc::con::WindowRect();
  WriteCells(text, window.top + row, window.left + column, attr);
}

}  // namespace

// Replacing the whole state frees the old tables with their records. Only level 1 gets a table
// here; SayGet makes the deeper ones when first needed.
void ResetGets() {
  Gets = GetTableState{};
  Gets.Tables[1] = std::make_unique<GetTable>();
}

void ClearAllGetLevels() {
  // GetLevel can stand above the limit when nesting went too deep, so the walk starts at the last
  // level that has a slot. ClearGets works on the current level, hence the assignment in the loop,
  // which also leaves GetLevel at 1.
  for (int level = std::min(Gets.GetLevel, kMaxGetLevels); level >= 1; --level) {
    Gets.GetLevel = level;
    ClearGets();
  }
}

// Fields are numbered from 1 within the current level; a number outside 1..GetCount gives null.
GetRecord* GetField(int n) {
  GetTable* table = CurrentTable();
  if (table == nullptr || n < 1 || n > Gets.GetCount[Gets.GetLevel]) return nullptr;
  return table->Fields[n - 1].get();
}

GetRecord* LastGetField() {
  // The level has to be checked before it is used as an index into GetCount.
  if (Gets.GetLevel < 1 || Gets.GetLevel > kMaxGetLevels) return nullptr;
  return GetField(Gets.GetCount[Gets.GetLevel]);
}

void SayGet(int x, int y, std::string_view label, FieldVar var, std::uint8_t field_type, std::uint8_t width,
            std::int8_t decimals) {
  // Cut before FirstCol is worked out from the label's size, so that the input area starts right
  // after the label as it is stored.
  label = label.substr(0, 255);
  if (Gets.GetLevel > kMaxGetLevels) {
    SayAt(x, y, "SayGet nesting limit exceeded");
    return;
  }
  int& count = Gets.GetCount[Gets.GetLevel];
  if (count >= kMaxGets) {
    SayAt(x, y, "Too many GETs");
    return;
  }
  if (field_type == kMemoField && !Gets.MemoHook) {
    RaiseError(220, "Memo unit not linked into program. [SayGet]");
    return;
  }
  // Codes beyond the table name no variable layout the conversions know.
  if (field_type == kUndefinedField || field_type > kPasswordField) {
    RaiseError(220, "\"_UNDEFINED\" field type specified [SayGet]");
    return;
  }
  if (!Gets.Tables[Gets.GetLevel]) Gets.Tables[Gets.GetLevel] = std::make_unique<GetTable>();

  auto field = std::make_unique<GetRecord>();
  field->Row = static_cast<std::uint8_t>(y);
  field->LabelCol = static_cast<std::uint8_t>(x);
  field->FieldType = field_type;
  field->VarPtr = var;
  // The colours are copied, so a later change to Colors does not alter fields already declared.
  field->SayColor = Colors.SayAttr;
  field->GetColor = Colors.GetAttr;
  field->FirstCol = static_cast<std::uint16_t>(x + static_cast<int>(label.size()));
  field->Decimals = decimals;
  field->Width = 1;
  field->GetNumber = static_cast<std::uint8_t>(count + 1);
  ApplyTypeRules(*field, width);
  // Needs the width that ApplyTypeRules has just settled: a time field 5 wide gets 99:99,
  // otherwise 99:99:99.
  const std::string own_template = OwnTemplate(*field);

  // Each block is asked for only if the one before was granted. Nothing has entered the table or
  // the count yet, so a failure at any step is undone by dropping the record.
  field->Charge = pc::heap::Block(kGetRecordBytes);
  bool ok = field->Charge.Ok();
  if (ok) {
    field->Label = HeapText(label.size());
    ok = field->Label.Ok();
  }
  // Relies on date, time and real having the adjoining codes 4 to 6, the types for which
  // OwnTemplate gives a text.
  if (ok && field_type >= kDateField && field_type <= kRealField) {
    field->Picture = HeapText(own_template.size());
    ok = field->Picture.Ok();
  }
  if (!ok) {
    field.reset();  // gives back what this call took
    pc::con::GotoXY(x, y);
    RaiseError(217, "[SayGet]");
    return;
  }
  field->Label.assign(label);
  if (field->HasPicture()) {
    field->Picture.assign(own_template);
    field->PictureSize = static_cast<std::uint16_t>(own_template.size() + 1);
  }
  // The last column is inclusive: at x = 1 the label "Lines " puts FirstCol at 7, and a width of 5
  // ends at 11.
  field->LastCol = static_cast<std::int16_t>(field->FirstCol + field->Width - 1);

  // ShowGet finds the field through GetField, so the count must be raised and the record stored
  // before it is called. The last column is saved first because the move empties the local
  // pointer.
  const int number = ++count;
  const int last_col = field->LastCol;
  Gets.Tables[Gets.GetLevel]->Fields[number - 1] = std::move(field);
  ShowGet(number, false, false);
  if (last_col < 80) pc::con::GotoXY(last_col + 2, y);
}

void SetGetRange(std::string_view low, std::string_view high) {
  GetRecord* field = LastGetField();
  // The codes from byte to long-int also take in character, date, time, real and string fields;
  // logical, memo, say-only and password fields get no range.
  if (field == nullptr || field->FieldType < kByteField || field->FieldType > kLongIntField) {
    return;
  }
  SetRange(*field, low.substr(0, 14), high.substr(0, 14));
  // Integer bounds are pulled back to what the variable can hold: a byte field given "0" and "300"
  // ends up with "0" and "255". Other types have no limits here and keep their texts as given.
  const Limits* limits = IntegerLimits(field->FieldType);
  if (limits == nullptr) return;
  if (TextToReal(field->RangeLow.view()) < limits->low) field->RangeLow = limits->low_text;
  if (TextToReal(field->RangeHigh.view()) > limits->high) field->RangeHigh = limits->high_text;
}

// Like the other SetGet functions, does nothing when the current level has no field.
void SetGetRequired() {
  if (GetRecord* field = LastGetField()) field->Required = true;
}

void SetGetClearOnKey() {
  if (GetRecord* field = LastGetField()) field->ClearOnKey = true;
}

void SetGetWhen(GetProc proc) {
  if (GetRecord* field = LastGetField()) field->WhenProc = std::move(proc);
}

// An empty procedure clears the key, as HotKeyProc then gives null; scan codes outside the hot-key
// range are ignored.
void SetHotKey(std::uint8_t scan_code, GetProc proc) {
  if (scan_code < kFirstHotKeyScan || scan_code > kLastHotKeyScan) return;
  Gets.HotKeyProcs[scan_code - kFirstHotKeyScan] = std::move(proc);
}

const GetProc* HotKeyProc(int scan_code) {
  if (scan_code < kFirstHotKeyScan || scan_code > kLastHotKeyScan) return nullptr;
  const GetProc& proc = Gets.HotKeyProcs[scan_code - kFirstHotKeyScan];
  // Points at the slot itself, not a copy, so a later SetHotKey for the same key changes what the
  // caller holds.
  return proc ? &proc : nullptr;
}

void ShowGet(int n, bool as_input, bool active) {
  const GetRecord* field = GetField(n);
  if (field == nullptr) return;
  const std::string value = ValueText(*field);
  if (as_input) {
    // An ActiveAttr of 0, which ToolkitInit sets, means no separate colour for the active field,
    // so it keeps its GetColor.
    const std::uint8_t attr = active && Colors.ActiveAttr != 0 ? Colors.ActiveAttr : field->GetColor;
    WriteInWindow(value, field->Row, field->FirstCol, attr);
  } else {
    if (!field->Label.empty()) {
      WriteInWindow(field->Label.view(), field->Row, field->LabelCol, field->SayColor);
    }
    WriteInWindow(value, field->Row, field->FirstCol, field->SayColor);
  }
  RefreshShadowBuffer();
}

void ShowAllGets() {
  for (int n = 1; n <= Gets.GetCount[Gets.GetLevel]; ++n) ShowGet(n, true, false);
}

void ClearGets() {
  GetTable* table = CurrentTable();
  if (table == nullptr) {
    // The level is valid but never got a table, so there are no records to free and only the count
    // is set.
    if (Gets.GetLevel >= 1 && Gets.GetLevel <= kMaxGetLevels) Gets.GetCount[Gets.GetLevel] = 0;
    return;
  }
  // Frees the records with their heap blocks but keeps the table, which the next SayGet at this
  // level fills again from number 1.
  for (int n = Gets.GetCount[Gets.GetLevel]; n >= 1; --n) table->Fields[n - 1].reset();
  Gets.GetCount[Gets.GetLevel] = 0;
}
