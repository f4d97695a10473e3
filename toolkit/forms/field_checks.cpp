// The checks a field passes when it is left: required, date and time, range,
// and the range message that keeps the user in the field.
#include <algorithm>
#include <string>

#include "platform/video.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/forms/field_editor.h"
#include "toolkit/forms/read_levels.h"
#include "toolkit/forms/screen_memory.h"

namespace field_edit {

namespace {

// Joins the pairs at 0, 3 and 6 without their separators, so "23:45" compares as 2345 and
// "23:45:10" as 234510. Value and limits need the same number of pairs to compare rightly.
double TimeNumber(std::string_view text) {
  std::string digits;
  for (std::size_t at : {0u, 3u, 6u}) {
    if (at < text.size()) digits += text.substr(at, 2);
  }
  return TextToReal(digits);
}

}  // namespace

// The check also rewrites the text (zero-padded date, blanks as "0" in a time).
bool FieldEditor::DateOrTimeValid() {
  String255 text = c_.EditBuffer;
  const bool valid =
      f_.FieldType == kDateField ? DateValid(text, f_.Decimals) : TimeValid(text, f_.Decimals == 1);
  SetText(text.str());
  return valid;
}

bool FieldEditor::RequiredOk() {
  std::string text = Text();
  const auto blank_in_width = [&] { return text.substr(0, f_.Width).find(' ') != std::string::npos; };
  switch (f_.FieldType) {
    case kLogicalField:
    case kCharField: return !text.empty() && text[0] != ' ';
    case kDateField:
    case kTimeField: {
      const bool valid = DateOrTimeValid();
      // A blank date is valid but still holds spaces, so the rewritten text is read again and a
      // required date fails here.
      text = Text();
      return valid && !blank_in_width();
    }
    case kByteField:
    case kRealField:
    case kStringField:
    case kWordField:
    case kIntegerField:
    case kShortIntField:
    case kLongIntField:
    case kPasswordField: {
      int filled =
          static_cast<int>(std::count_if(text.begin(), text.end(), [](char ch) { return ch != ' '; }));
      // Literals of the picture stand in the text without being typed. With two of them and
      // nothing typed, filled goes from 2 to 0 and the field counts as blank.
      if (filled > 0 && HasPictureText()) {
        for (char t : f_.Picture.view()) {
          if (!IsPlaceholder(t) && t != ' ') --filled;
        }
      }
      return filled > 0;
    }
    default: return true;
  }
}

// Numbers, dates and times may equal either limit. For the other types RangeLow lists the allowed
// first characters: with "YN" an x fails, and an empty text is looked up as a space.
bool FieldEditor::RangeOk() const {
  const std::string_view text = c_.EditBuffer.view();
  const std::string_view low = f_.RangeLow.view();
  const std::string_view high = f_.RangeHigh.view();
  double value = 0, lo = 0, hi = 0;
  switch (f_.FieldType) {
    case kDateField:
      value = DateToNumber(text);
      lo = DateToNumber(low);
      hi = DateToNumber(high);
      break;
    case kTimeField:
      value = TimeNumber(text);
      lo = TimeNumber(low);
      hi = TimeNumber(high);
      break;
    case kByteField:
    case kRealField:
    case kWordField:
    case kIntegerField:
    case kShortIntField:
    case kLongIntField:
      value = TextToReal(text);
      lo = TextToReal(low);
      hi = TextToReal(high);
      break;
    default: {
      const char first = text.empty() ? ' ' : text[0];
      return low.find(first) != std::string_view::npos;
    }
  }
  return lo <= value && value <= hi;
}

// The range goes on row 1 until the user presses a key.
void FieldEditor::ShowRangeMessage() const {
  std::string message = "Range = " + f_.RangeLow.str();
  if (f_.FieldType != kCharField) message += " to " + f_.RangeHigh.str();
  message += "   Press any key...";
  std::uint8_t saved[pc::kRowBytes];
  SaveCells(ScreenOffset(1, 1), saved, pc::kColumns);
  WriteCells(std::string(pc::kColumns, ' '), 1, 1, Colors.SayAttr);
  WriteCells(message, 1, 19, Colors.SayAttr);
  RefreshShadowBuffer();
  // Positions count from 0 and the message starts in column 19, so 18 plus its length is the cell
  // after it, held to the last column for a long range.
  pc::SetCursorPosition(0, std::min<int>(18 + static_cast<int>(message.size()), pc::kColumns - 1));
  // Keys typed ahead are dropped with the answer, so they do not reach the field.
  GetKey();
  while (KeyAvailable()) GetKey();
  RestoreCells(saved, ScreenOffset(1, 1), pc::kColumns);
  RefreshShadowBuffer();
}

// A refused leave keeps the user here, whatever key or click tried to go.
void FieldEditor::Refuse() {
  // A leftover target or jump would send a later leave to the wrong field. exit_save_ is not
  // reset, so a refused exit with save takes effect at the next accepted leave.
  cursor_ = First();
  c_.current = c_.entered;
  leave_ = false;
  Reads.JumpRequest = false;
  Gets.SGNextField = 0;
  c_.click_col = 0;
}

// The validity check comes first because it may rewrite the text that Draw shows and RangeOk
// reads.
Next FieldEditor::Checks() {
  const bool date_or_time = f_.FieldType == kDateField || f_.FieldType == kTimeField;
  bool ok = true;
  if (f_.Required) {
    ok = RequiredOk();
  } else if (date_or_time) {
    ok = DateOrTimeValid();
  }
  Draw();
  if (f_.RangeOn && !RangeOk()) {
    ErrorBeep();
    Refuse();
    ShowRangeMessage();
    return Next::kWait;
  }
  // An invalid date or time that is not required holds the user only when one of these shows a
  // real move away.
  const bool leaving = !Inside(cursor_) || c_.current != c_.entered || Reads.JumpRequest;
  if ((f_.Required && !ok) || (date_or_time && !ok && leaving)) {
    ErrorBeep();
    Refuse();
    return Next::kWait;
  }
  return EndOrJump();
}

}  // namespace field_edit
