/*
 * Edits one field of a READ, from entering it until its text is back in the variable. Edit()
 * enters the field and then loops: a pass waits for one event, a key becomes an edit code, Act()
 * applies it and AfterKey() decides whether the field is being left. The Next values steer that
 * loop, and the shared ReadContext carries the edit text and the current field number, which
 * Store() settles last. Cursor positions are columns of the field's row and index the edit text
 * after First() is taken off, so the text must keep its full edit length. Procedures run through
 * RunFieldProc(), one get level deeper, and leave their requests in Reads and Gets.
 */
#include "toolkit/forms/field_editor.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/key_codes.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/field_paste.h"
#include "toolkit/forms/read_levels.h"
#include "toolkit/forms/real_field.h"
#include "toolkit/forms/screen_memory.h"

namespace field_edit {

namespace {

// The READ whose field RunFieldProc() shows to procedures. ActiveReadScope sets it and puts the
// outer one back, so nested READs form a stack.
ReadContext* active_read = nullptr;

// LastKey after End, PgDn and PgUp, apart from the control characters they
// translate to.
constexpr std::uint8_t kLastKeyEnd = 240, kLastKeyPgDn = 241, kLastKeyPgUp = 242;

// An extended key's edit code and the LastKey it leaves.
struct ScanRule {
  std::uint8_t scan;
  std::uint8_t code;
  // Differs from code for End, PgDn and PgUp, so a caller can tell those keys from Ctrl-O, Ctrl-N
  // and Ctrl-P.
  std::uint8_t last_key;
};

constexpr std::array kScanRules{
    ScanRule{kScanShiftTab, kCtrlE, kCtrlE},   ScanRule{kScanUp, kCtrlE, kCtrlE},
    ScanRule{kScanRight, kCtrlD, kCtrlD},      ScanRule{kScanDown, kCtrlX, kCtrlX},
    ScanRule{kScanLeft, kCtrlS, kCtrlS},       ScanRule{kScanIns, kCtrlV, kCtrlV},
    ScanRule{kScanDel, kCtrlG, kCtrlG},        ScanRule{kScanHome, kCtrlK, kCtrlK},
    ScanRule{kScanEnd, kCtrlO, kLastKeyEnd},   ScanRule{kScanPgUp, kCtrlP, kLastKeyPgUp},
    ScanRule{kScanPgDn, kCtrlN, kLastKeyPgDn}, ScanRule{kScanCtrlEnd, kCtrlW, kCtrlW},
    ScanRule{kScanCtrlLeft, kCtrlZ, kCtrlZ},   ScanRule{kScanCtrlRight, kCtrlB, kCtrlB},
    ScanRule{kScanCtrlHome, kCtrlL, kCtrlL},
};

// Outside the table a hot-key scan code keeps its value and every other
// extended key is ignored (code 0).
ScanRule TranslateScan(std::uint8_t scan) {
  const auto rule =
      std::find_if(kScanRules.begin(), kScanRules.end(), [&](const ScanRule& r) { return r.scan == scan; });
  if (rule != kScanRules.end()) return *rule;
  const std::uint8_t code = scan >= kFirstHotKeyScan && scan <= kLastHotKeyScan ? scan : 0;
  return {scan, code, code};
}

// The set is indexed by key code 0..255, and the range check keeps the index inside it. Extended
// keys are looked up a second time as scan code + 128, see HandleKey().
bool IsTerminateKey(int code) {
  return code >= 0 && code < 256 && Reads.TerminateKeys.test(static_cast<std::size_t>(code));
}

// A terminate key ends the READ without checking the field.
Next EndByTerminateKey() {
  Reads.EndReadRequest = true;
  return Next::kEndRequest;
}

// Ctrl-T goes by letters and digits, while Ctrl-F and Ctrl-A go by blanks. A hyphen therefore ends
// a word for deleting but not for moving.
bool IsWordChar(char ch) { return IsLetter(ch) || (ch >= '0' && ch <= '9'); }

}  // namespace

void FieldEditor::Draw() const {
  std::string shown = Text();
  if (f_.FieldType == kPasswordField) {
    // Asterisks run up to the last nonblank character, so a blank inside a password is masked too:
    // "a b  " is drawn as "***  ".
    const std::size_t used = TrimRight(shown).size();
    for (std::size_t i = 0; i < shown.size(); ++i) shown[i] = i < used ? '*' : ' ';
  }
  const pc::con::Rect window = pc::con::WindowRect();
  WriteCells(shown, window.top + f_.Row, window.left + First(), DrawAttr());
  RefreshShadowBuffer();
}

void FieldEditor::LoadAndDraw() {
  SetText(EditText(f_));
  Draw();
}

// A field longer than its row goes on at the start of the next rows.
void FieldEditor::PlaceCursor() const {
  const pc::con::Rect window = pc::con::WindowRect();
  // Zero-based, hence the - 1. A field from column 70 with the cursor at 85 in a full-screen
  // window gives 84, which is the next row and its fifth column. The max keeps a cursor left of
  // the screen from giving a negative column.
  const int column0 = window.left + cursor_ - 1;
  const int row0 = window.top + f_.Row - 1 + std::max(column0, 0) / pc::kColumns;
  pc::SetCursorPosition(row0, std::max(column0, 0) % pc::kColumns);
}

// Last column that a deletion at pos may shift. Beyond it stands a template literal or the end of
// the field.
int FieldEditor::SegmentEnd(int pos) const { return First() + ::SegmentEnd(f_, pos - First()); }

void FieldEditor::DeleteAtCursor() {
  if (!Inside(cursor_) || Literal(cursor_)) return;
  std::string text = Text();
  const auto from = static_cast<std::size_t>(cursor_ - First());
  // Taken before the erase, so that the blank lands on the segment's last position and everything
  // behind it stays put. In "12/34" with the cursor on the 1, from is 0 and end is 1: the text
  // becomes "2/34", then "2 /34".
  const auto end = static_cast<std::size_t>(SegmentEnd(cursor_) - First());
  text.erase(from, 1);
  text.insert(end, 1, ' ');
  SetText(std::move(text));
  Draw();
}

void FieldEditor::PutTemplateLiterals() {
  // A choice field's picture text is its list of choices and holds no literals to put back.
  if (!IsChoice()) PutLiterals(f_, c_.EditBuffer);
}

// Entering the field. False when the field is left at once (a WhenProc
// asked to end the READ or to jump elsewhere).
bool FieldEditor::Enter() {
  // The edit text must be loaded before WhenProc runs, because the procedure can reach it. It is
  // loaded again afterwards, as the procedure may have changed the variable.
  LoadAndDraw();
  Gets.CurrentEditBuffer = &c_.EditBuffer;
  cursor_ = First();
  // The column of the click that led here counts only when the field has text; a blank field
  // starts at its first position.
  if (c_.click_col != 0 && !AllBlank()) cursor_ = c_.click_col;
  c_.click_col = 0;
  Reads.JumpRequest = false;
  Gets.CurrentGetNumber = f_.GetNumber;
  if (f_.WhenProc) {
    const GetProc proc = f_.WhenProc;
    RunFieldProc(proc);
    if (Reads.EndReadRequest) {
      // A number past the last field, which Store() turns into -1.
      c_.current = c_.count + 1;
      Reads.ReadResult = -1;
      return false;
    }
    if (Reads.JumpRequest) {
      cursor_ = Last() + 1;
      // Without a target of the procedure's own the jump goes to the neighbouring field, backwards
      // after Ctrl-E or Up and forwards otherwise. A target past the last field becomes 0 below,
      // since Store() raises an error for one above count.
      if (Gets.SGNextField == 0) {
        Gets.SGNextField = Reads.LastKey == kCtrlE ? c_.current - 1 : c_.current + 1;
      }
      if (Gets.SGNextField > c_.count) Gets.SGNextField = 0;
      return false;
    }
    LoadAndDraw();
  }
  first_key_ = true;
  if (f_.PicFunction == 'E') MoveToEnd();
  return true;
}

void FieldEditor::Edit() {
  // A field that is left at once still goes through Store(), which works out the next field number
  // and resets SGNextField.
  if (!Enter()) {
    Store();
    return;
  }
  Next next = Next::kWait;
  while (next != Next::kStore) {
    next = WaitPass();
    // The order of these two tests lets a request that comes out of Checks() reach EndOrJump() in
    // the same pass.
    if (next == Next::kChecks) next = Checks();
    if (next == Next::kEndRequest) next = EndOrJump();
  }
  Store();
}

Next FieldEditor::WaitPass() {
  // A cursor on a template literal moves right to the next position that can be typed into, so
  // "(999)" starts on its first digit. The search stops at Last() even when that is a literal.
  if (HasPictureText() && !IsChoice()) {
    while (Literal(cursor_) && cursor_ < Last()) ++cursor_;
  }
  PlaceCursor();
  Gets.CurrentGetNumber = f_.GetNumber;
  InputEvent event{};
  ReadEvent(event, PasteUse::kTake);
  if (event.Kind == kMouseEvent) return HandleMouse(event);
  if (event.Kind == kPasteEvent) return HandlePaste();
  return HandleKey(event.Char, event.Code);
}

// Text, never keys: the field takes what it can and the cursor stays in it.
Next FieldEditor::HandlePaste() {
  if (f_.FieldType == kSayOnlyField || !Inside(cursor_)) return Next::kWait;
  // Passed in and read back: the paste starts at this index or choice and leaves the new one here.
  PastePlace place{cursor_ - First(), choice_, ClearsOnFirstKey(), Colors.InsertMode};
  const PasteOutcome outcome = PasteIntoField(f_, Keyboard.Pasted, place, c_.EditBuffer);
  if (outcome.bell) ErrorBeep();
  if (!outcome.changed) return Next::kWait;
  // Not a no-op: SetText() brings the pasted text back to the exact edit length.
  SetText(Text());
  Draw();
  choice_ = place.choice;
  if (!IsChoice()) {
    cursor_ = First() + place.index;
    typed_ = true;
    stopped_at_end_ = outcome.at_end;
  }
  first_key_ = false;
  // Forgets a movement key pressed before the paste; EnterRule() would otherwise take it for a
  // move made after the number was entered.
  prev_key_ = 0;
  return Next::kWait;
}

Next FieldEditor::HandleMouse(const InputEvent& event) {
  // Field n has mouse zone -n, so the range test below also sorts out zones that belong to no
  // field.
  const int zone_field = -event.ZoneId;
  const int column = event.WindowCol;
  if (zone_field == c_.current && event.DoubleClick != 0) return Next::kWait;
  if (event.Buttons == kLeftReleased && zone_field >= 1 && zone_field <= c_.count &&
      zone_field != c_.current) {
    const GetRecord* target = GetField(zone_field);
    Gets.SGNextField = zone_field;
    c_.click_col = column >= target->FirstCol && column <= target->LastCol ? column : target->FirstCol;
    // Set before the checks so that EndOrJump() finds a jump to carry out once they let the field
    // go.
    Reads.JumpRequest = true;
    leave_ = true;
    return Next::kChecks;
  }
  if (event.Buttons == kRightReleased && event.ZoneId == kScreenZone) {
    // The right button goes through the key path as Esc, so LastKey, the terminate keys and
    // EscapeEnabled apply to it as well.
    return HandleKey(kEsc, 1);
  }
  cursor_ = Inside(column) && event.WindowRow == f_.Row ? column : First();
  // A click counts as the first key: typing after it overwrites single characters even in a field
  // that a first key would clear.
  first_key_ = false;
  return Next::kWait;
}

bool FieldEditor::DropRealKey(std::uint8_t ch) const {
  return RealCharDropped(f_, c_.EditBuffer.view(), cursor_ - First(), static_cast<char>(ch));
}

Next FieldEditor::HandleKey(std::uint8_t ch, std::uint8_t scan) {
  // Set before any return, so that the caller sees the key even when it ends the READ or is
  // dropped.
  Reads.LastKey = ch;
  if (IsTerminateKey(ch)) return EndByTerminateKey();
  const bool extended = ch == 0;
  // Tab acts like Ctrl-X, but LastKey stays Tab.
  int code = ch == kTab ? static_cast<int>(kCtrlX) : ch;
  if (f_.FieldType == kRealField && !extended && DropRealKey(ch)) return Next::kWait;
  if (extended) {
    // The bound keeps the sum within a byte: scan code 59 is looked up as 187.
    if (scan < 128 && IsTerminateKey(scan + 128)) {
      Reads.LastKey = static_cast<std::uint8_t>(scan + 128);
      return EndByTerminateKey();
    }
    const ScanRule rule = TranslateScan(scan);
    code = rule.code;
    Reads.LastKey = rule.last_key;
  }
  // Third look, now at the translated code: with Ctrl-E as a terminate key, the Up key ends the
  // READ too.
  if (IsTerminateKey(code)) return EndByTerminateKey();
  if (IsChoice() && !extended) {
    if (code == kSpace) {
      NextChoice(f_, choice_, c_.EditBuffer);
      SetText(Text());
      Draw();
      return Next::kWait;
    }
    // The plain keys that may leave a choice field; the rest are ignored. Extended keys do not
    // pass this filter, so Act() has to protect the choice text from them itself.
    static constexpr int kPassed[] = {kCtrlE, kEnter, kCtrlN, kCtrlP, kCtrlW, kCtrlX, kEsc};
    if (std::find(std::begin(kPassed), std::end(kPassed), code) == std::end(kPassed)) {
      return Next::kWait;
    }
  }
  // Kept from before the key acts, because Enter moves the cursor past Last() and EnterRule()
  // needs the column where typing stopped.
  const int key_col = cursor_;
  const Next next = Act(code, extended, ch);
  if (next != Next::kAfterKey) return next;
  return AfterKey(ch, extended, key_col);
}

Next FieldEditor::Act(int code, bool extended, std::uint8_t ch) {
  const bool say_only = f_.FieldType == kSayOnlyField;
  // A hot key's code is its raw scan code, whose number may also be that of a typed character. The
  // extended flag tells them apart.
  if (extended && code >= kFirstHotKeyScan && code <= kLastHotKeyScan) return HotKey(code);
  switch (code) {
    case kBackspace:
      // The loop stops at First() even on a literal, and DeleteAtCursor() then refuses, so
      // Backspace on the first digit of "(123)" changes nothing.
      if (cursor_ > First()) {
        --cursor_;
        while (cursor_ > First() && Literal(cursor_)) --cursor_;
        if (!say_only) DeleteAtCursor();
      }
      break;
    case kCtrlS: MoveLeft(); break;
    case kCtrlD: MoveRight(); break;
    case kCtrlE:
      // One column before First() means going back, one after Last() means going on; Store() reads
      // the direction from this.
      cursor_ = First() - 1;
      if (c_.current == 1) Reads.ReadResult = -2;
      break;
    case kCtrlX:
    case kEnter:
    case kCtrlJ: cursor_ = Last() + 1; break;
    case kCtrlK: cursor_ = First(); break;
    case kCtrlO: MoveToEnd(); break;
    case kCtrlR:
      // Store() takes one off for a cursor before First(): 2 - 1 gives field 1. Ctrl-C works the
      // other way round: of 5 fields it sets 4, and one is added.
      c_.current = 2;
      cursor_ = First() - 1;
      leave_ = true;
      break;
    case kCtrlC:
      c_.current = c_.count - 1;
      cursor_ = Last() + 1;
      leave_ = true;
      break;
    case kCtrlW:
    case kCtrlN:
    case kCtrlP:
      exit_save_ = true;
      leave_ = true;
      c_.current = c_.count + 1;
      Reads.ReadResult = static_cast<std::int8_t>(code == kCtrlW ? 0 : code == kCtrlN ? -1 : -2);
      break;
    case kCtrlQ:
      c_.current = c_.count + 1;
      Reads.ReadResult = 1;
      // Goes straight to Store(), past Checks(), as Esc does. Ctrl-W, Ctrl-N and Ctrl-P leave
      // through the checks instead.
      return Next::kStore;
    case kEsc:
      if (!Colors.EscapeEnabled) break;
      c_.current = c_.count + 1;
      Reads.ReadResult = 2;
      return Next::kStore;
    case kCtrlG:
      // Del reaches a choice field as an extended key, but a choice's text
      // is one of its choices or the value read, never a part of one.
      if (!say_only && !IsChoice()) DeleteAtCursor();
      break;
    case kCtrlY:
      if (!say_only && Inside(cursor_)) {
        std::string text = Text();
        // Blanks the literals along with the rest, which is why they are put back before drawing.
        std::fill(text.begin() + (cursor_ - First()), text.begin() + (Last() - First() + 1), ' ');
        SetText(std::move(text));
        PutTemplateLiterals();
        Draw();
      }
      break;
    case kCtrlT:
      if (!say_only) DeleteWord();
      break;
    case kCtrlV:
      // Shared by all fields, so the mode stays on after this field is left.
      Colors.InsertMode = !Colors.InsertMode;
      EditCursor();
      break;
    case kCtrlU:
      // The variable keeps its old value until Store(), so loading it again undoes the edits made
      // since entering.
      LoadAndDraw();
      cursor_ = First();
      break;
    case kCtrlF:
      if (!say_only) WordRight();
      break;
    case kCtrlA:
      if (!say_only) WordLeft();
      break;
    case 0:
    case kCtrlB:
    case kCtrlL:
    case kCtrlZ: break;
    default:
      if (!say_only) EnterChar(static_cast<char>(ch));
      break;
  }
  return Next::kAfterKey;
}

void FieldEditor::MoveLeft() {
  // Runs past a leading literal and out of the field: Left on the first digit of "(999)" ends at
  // First() - 1 and leaves backwards.
  --cursor_;
  while (cursor_ >= First() && Literal(cursor_)) --cursor_;
  if (cursor_ < First() && c_.current == 1) Reads.ReadResult = -2;
}

void FieldEditor::MoveRight() {
  ++cursor_;
  while (cursor_ <= Last() && Literal(cursor_)) ++cursor_;
}

// End of the text; a blank field puts the cursor on its first position.
// The cursor stays in the field even when its first position is a literal.
void FieldEditor::MoveToEnd() {
  // Walks back to the blank behind the last character; a full field keeps the cursor on Last(). In
  // "(123)" the closing literal then moves it back to the 3.
  cursor_ = Last();
  while (cursor_ > First() && At(cursor_ - 1) == ' ') --cursor_;
  if (HasPictureText()) {
    while (cursor_ > First() && Literal(cursor_)) --cursor_;
  }
}

void FieldEditor::WordRight() {
  if (cursor_ == Last()) return;
  const int n = Last() - First() + 1;
  int k = cursor_ - First() + 1;
  const auto char_at = [&](int index) { return At(First() + index - 1); };
  while (k <= n && char_at(k) != ' ') ++k;
  while (k <= n && char_at(k) == ' ') ++k;
  cursor_ = k <= n ? First() + k - 1 : Last();
  // No further word: the cursor goes to the last character of the text, so from the start of "abc"
  // it lands on the c.
  if (At(cursor_) == ' ') {
    const std::size_t used = TrimRight(Text().substr(0, static_cast<std::size_t>(std::max(n, 0)))).size();
    cursor_ = used == 0 ? First() : First() + static_cast<int>(used) - 1;
  }
  while (cursor_ < Last() && Literal(cursor_)) ++cursor_;
}

void FieldEditor::WordLeft() {
  if (cursor_ == First()) return;
  // Leaves the current word, skips blanks, then runs to the start of the word before. From the end
  // of "abc def ghi" k goes 11, 8, 7, 4 and is then raised to 5, the d.
  int k = cursor_ - First() + 1;
  const auto char_at = [&](int index) { return At(First() + index - 1); };
  while (k > 1 && char_at(k) != ' ') --k;
  while (k > 1 && char_at(k) == ' ') --k;
  while (k > 1 && char_at(k) != ' ') --k;
  if (char_at(k) == ' ') ++k;
  cursor_ = First() + k - 1;
  while (cursor_ < Last() && Literal(cursor_)) ++cursor_;
}

void FieldEditor::DeleteWord() {
  if (!Inside(cursor_)) return;
  if (At(cursor_) == ' ') {
    while (At(cursor_) == ' ') {
      const std::string before = Text();
      DeleteAtCursor();
      // Once only blanks are left to pull in, a deletion changes nothing; without this test the
      // loop would never end.
      if (Text() == before) break;
    }
    return;
  }
  std::string before;
  // The first character goes whatever it is, so a punctuation mark under the cursor can be deleted
  // too.
  do {
    before = Text();
    DeleteAtCursor();
  } while (IsWordChar(At(cursor_)) && Text() != before);
}

void FieldEditor::EnterChar(char ch) {
  if (ClearsOnFirstKey()) {
    SetText(std::string());
    PutTemplateLiterals();
    Draw();
  }
  char stored = ch;
  // AcceptChar() may put a changed character into stored, such as the upper-case letter, and that
  // one goes into the text.
  if (!Inside(cursor_) || !AcceptChar(f_, cursor_ - First(), ch, &stored)) {
    ErrorBeep();
    return;
  }
  typed_ = true;
  std::string text = Text();
  PutCharAt(f_, text, cursor_ - First(), stored, Colors.InsertMode);
  SetText(std::move(text));
  Draw();
  // Draw() takes trailing blanks as unused, so a blank typed at the end of a password needs its
  // asterisk written here.
  if (f_.FieldType == kPasswordField) {
    const pc::con::Rect window = pc::con::WindowRect();
    WriteCells("*", window.top + f_.Row, window.left + cursor_, DrawAttr());
  }
  if (cursor_ == Last() && Colors.ConfirmMode) ErrorBeep();
  ++cursor_;
  // A cursor past Last() would make AfterKey() leave the field; ConfirmMode holds it on the last
  // position until another key leaves.
  if (Colors.ConfirmMode && cursor_ > Last()) {
    cursor_ = Last();
    stopped_at_end_ = true;
  } else {
    stopped_at_end_ = false;
  }
  while (cursor_ <= Last() && Literal(cursor_)) ++cursor_;
}

Next FieldEditor::HotKey(int code) {
  const GetProc* registered = HotKeyProc(code);
  if (registered == nullptr) return Next::kAfterKey;
  const GetProc proc = *registered;  // the procedure may register another
  RunFieldProc(proc);
  // The procedure can change the edit text through CurrentEditBuffer, so the literals are restored
  // and the field is drawn again.
  PutTemplateLiterals();
  Draw();
  EditCursor();
  if (Reads.EndReadRequest || Reads.JumpRequest) return EndOrJump();
  return Next::kAfterKey;
}

void FieldEditor::DecimalPointRule() {
  std::string text = Text();
  cursor_ = First() + ::DecimalPointRule(f_, text);
  SetText(std::move(text));
  Draw();
}

// Enter in a numeric field takes the number typed left of the cursor.
void FieldEditor::EnterRule(int key_col) {
  std::string text = Text();
  const bool moved = prev_key_ == kCtrlD || prev_key_ == kBackspace || prev_key_ == kCtrlK ||
                     prev_key_ == kCtrlO || prev_key_ == kCtrlS;
  // Only ConfirmMode or a paste that filled the field keeps the cursor there.
  const bool stopped = key_col == Last() && stopped_at_end_;
  // Typing 5 over "   10" gives "5  10", and Enter takes the "5". After a movement key, or with
  // the cursor stopped on the last position, the whole text counts: 1 over " 9999", then Right,
  // gives 19999.
  if (!moved && !stopped) {
    const auto left =
        static_cast<std::size_t>(std::clamp(key_col - First(), 0, static_cast<int>(text.size())));
    text = Trim(std::string_view(text).substr(0, left));
  }
  const std::string formatted = NumberText(TextToReal(text));
  if (formatted.size() == EditLength()) SetText(formatted);
  Draw();
}

Next FieldEditor::AfterKey(std::uint8_t ch, bool extended, int key_col) {
  first_key_ = false;
  if (f_.FieldType == kRealField && !extended && static_cast<char>(ch) == Language.DecimalChar) {
    DecimalPointRule();
  }
  // Tests the raw key, so leaving with Tab or Down does not cut the number at the cursor.
  if (IsNumericType(f_.FieldType) && typed_ && !extended && ch == kEnter && c_.EditBuffer.size() > 1) {
    EnterRule(key_col);
  }
  // Must follow EnterRule(), which needs the key before this one.
  prev_key_ = Reads.LastKey;
  if (cursor_ < First() || cursor_ > Last() || c_.current > c_.count) leave_ = true;
  return leave_ ? Next::kChecks : Next::kWait;
}

Next FieldEditor::EndOrJump() {
  if (Reads.EndReadRequest) {
    c_.current = c_.count + 1;
    Reads.ReadResult = -1;
    return Next::kStore;
  }
  if (Reads.JumpRequest) {
    // Puts the cursor behind the field, so that Store() steps forwards when no target field was
    // named.
    if (Inside(cursor_)) cursor_ = Last() + 1;
    return Next::kStore;
  }
  return leave_ ? Next::kStore : Next::kWait;
}

void FieldEditor::Store() {
  StoreText(f_, c_.EditBuffer.view());
  if (exit_save_) c_.current = c_.count + 2;
  ShowGet(f_.GetNumber, true, false);
  // The cursor's side of the field gives the direction. Stepping off either end yields -1, but a
  // valid SGNextField below overrides whatever came out here.
  if (c_.current >= 1 && c_.current <= c_.count) c_.current += cursor_ > Last() ? 1 : -1;
  if (c_.current < 1 || c_.current > c_.count) c_.current = -1;
  if (Gets.SGNextField > c_.count) {
    RaiseError(212, "SGNextField = " + std::to_string(Gets.SGNextField) + "\r\nValid Range = 1.." +
                        std::to_string(c_.count) + " [ReadGets]");
  } else if (Gets.SGNextField > 0) {
    c_.current = Gets.SGNextField;
  }
  Gets.SGNextField = 0;
}

// Scopes must end in the reverse order of their start, or the pointer would be left on the wrong
// READ.
ActiveReadScope::ActiveReadScope(ReadContext* ctx) : outer_(active_read) { active_read = ctx; }
ActiveReadScope::~ActiveReadScope() { active_read = outer_; }

}  // namespace field_edit

void RunFieldProc(const GetProc& proc) {
  // Cleared first, so that a request the caller finds afterwards comes from this procedure.
  Reads.EndReadRequest = false;
  Reads.JumpRequest = false;
  field_edit::ReadContext* ctx = field_edit::active_read;
  if (ctx != nullptr) {
    Gets.CurrentGetNumber = ctx->field->GetNumber;
    Gets.CurrentEditBuffer = &ctx->EditBuffer;
    // Has to precede PushGetLevel(), since the entry belongs to the READ's own level.
    Gets.EditBufferPtr[Gets.GetLevel] = &ctx->EditBuffer;
    Gets.CurrentGetType = ctx->field->FieldType;
  }
  const int level = Gets.GetLevel;
  PushGetLevel();
  // No procedure runs when the next level could not be opened.
  if (Gets.GetLevel == level) return;
  // A READ run by the procedure sets its own result, which must not replace the outer one.
  const std::int8_t saved_result = Reads.ReadResult;
  PushMouse();
  if (proc) proc();
  PopMouse();
  // Drops the fields the procedure left on its level before that level is closed.
  ClearGets();
  Reads.ReadResult = saved_result;
  PopGetLevel();
  if (ctx != nullptr) {
    Gets.CurrentGetType = ctx->field->FieldType;
    Gets.CurrentGetNumber = ctx->field->GetNumber;
    // The procedure may have left a text of any length; the READ edits
    // exactly the field's width.
    std::string text = ctx->EditBuffer.str();
    text.resize(field_edit::EditTextLength(*ctx->field), ' ');
    ctx->EditBuffer = text;
  }
}
