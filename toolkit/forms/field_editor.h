// The READ's editor of one field, shared by the READ's loop, the editor's
// keys and the checks made when a field is left. Private to the forms floor.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/core/input_event.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/picture.h"
#include "toolkit/forms/text_utils.h"

namespace field_edit {

// Mouse zone of the whole screen, for the right button.
constexpr std::int16_t kScreenZone = static_cast<std::int16_t>(0x8001);

// What follows a key, a click or a step of the field's editing.
enum class Next { kWait, kAfterKey, kChecks, kEndRequest, kStore };

// The edit text is as long as the declared width, and never shorter than
// the area the template gives the field, so every position has a character.
inline std::size_t EditTextLength(const GetRecord& field) {
  return static_cast<std::size_t>(std::max<int>(field.Width, std::max(field.AreaWidth(), 0)));
}

// The state of one READ, and of the field it is editing.
struct ReadContext {
  int count = 0;
  int current = 0;
  int entered = 0;
  int click_col = 0;  // pending click column for the next field, 0 = none
  String255 EditBuffer;
  GetRecord* field = nullptr;
};

class FieldEditor {
 public:
  explicit FieldEditor(ReadContext& ctx) : c_(ctx), f_(*ctx.field) {}

  void Edit();

 private:
  // Positions along the field's row, FirstCol..LastCol.
  int First() const { return f_.FirstCol; }
  int Last() const { return f_.LastCol; }
  bool Inside(int pos) const { return pos >= First() && pos <= Last(); }
  std::size_t EditLength() const { return EditTextLength(f_); }
  bool HasPictureText() const { return f_.HasPicture() && !f_.Picture.empty(); }
  bool IsChoice() const { return f_.PicFunction == 'M'; }
  bool Literal(int pos) const { return Inside(pos) && IsLiteralAt(f_, pos - First()); }
  char At(int pos) const {
    const std::string_view text = c_.EditBuffer.view();
    const int index = pos - First();
    return index >= 0 && static_cast<std::size_t>(index) < text.size() ? text[static_cast<std::size_t>(index)]
                                                                       : ' ';
  }
  std::string Text() const { return c_.EditBuffer.str(); }
  void SetText(std::string text) {
    text.resize(EditLength(), ' ');
    c_.EditBuffer = text;
  }
  // Right-aligned with the field's decimals; kept only when it fills the edit
  // text exactly (a number too wide, or a padding beyond 30, does not).
  std::string NumberText(double value) const {
    return RealToText(value, static_cast<std::uint8_t>(EditLength()),
                      static_cast<std::uint8_t>(std::max<int>(f_.Decimals, 0)));
  }
  // The field's first key (or paste) replaces its text.
  bool ClearsOnFirstKey() const { return first_key_ && (f_.PicFunction == 'K' || f_.ClearOnKey); }
  bool AllBlank() const { return TrimRight(c_.EditBuffer.view()).empty(); }
  std::uint8_t DrawAttr() const { return Colors.ActiveAttr != 0 ? Colors.ActiveAttr : f_.GetColor; }

  void Draw() const;
  void LoadAndDraw();
  void PlaceCursor() const;
  int SegmentEnd(int pos) const;
  void DeleteAtCursor();
  void PutTemplateLiterals();

  bool Enter();
  Next WaitPass();
  Next HandleMouse(const InputEvent& event);
  Next HandlePaste();
  Next HandleKey(std::uint8_t ch, std::uint8_t scan);
  Next Act(int code, bool extended, std::uint8_t ch);
  Next AfterKey(std::uint8_t ch, bool extended, int key_col);
  Next Checks();
  Next EndOrJump();
  void Refuse();
  void Store();

  void EnterChar(char ch);
  void MoveLeft();
  void MoveRight();
  void MoveToEnd();
  void WordRight();
  void WordLeft();
  void DeleteWord();
  Next HotKey(int code);
  bool DropRealKey(std::uint8_t ch) const;
  void DecimalPointRule();
  void EnterRule(int key_col);
  bool DateOrTimeValid();
  bool RequiredOk();
  bool RangeOk() const;
  void ShowRangeMessage() const;

  ReadContext& c_;
  GetRecord& f_;
  // The field's own state, fresh each time it is entered.
  int cursor_ = 0;  // a column along the field's row; may run past 80
  bool first_key_ = false;
  bool typed_ = false;
  bool stopped_at_end_ = false;  // ConfirmMode or a paste kept the cursor on LastCol
  bool leave_ = false;
  bool exit_save_ = false;  // Ctrl-W, PgDn or PgUp was pressed here
  int choice_ = 0;          // of a multiple-choice field
  int prev_key_ = 0;
};

// Makes a nested READ the active one, whose field the procedures called from
// it see, for as long as it runs.
class ActiveReadScope {
 public:
  explicit ActiveReadScope(ReadContext* ctx);
  ~ActiveReadScope();
  ActiveReadScope(const ActiveReadScope&) = delete;
  ActiveReadScope& operator=(const ActiveReadScope&) = delete;

 private:
  ReadContext* outer_;
};

}  // namespace field_edit

// Calls a procedure one level deeper from inside the READ.
void RunFieldProc(const GetProc& proc);
