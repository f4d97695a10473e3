/*
 * Puts pasted text into a field without going through keystrokes. A choice field goes to
 * PasteChoice, which compares the whole paste with each entry of the list; other fields are filled
 * one character at a time, with AcceptChar deciding and PutCharAt storing. Both build the result
 * aside and write the caller's text and place only once something was taken, so a refused paste
 * changes neither.
 */
#include "toolkit/forms/field_paste.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "toolkit/core/language_settings.h"
#include "toolkit/forms/picture.h"
#include "toolkit/forms/real_field.h"
#include "toolkit/forms/text_utils.h"

namespace {

int AreaOf(const GetRecord& field) { return std::max(field.AreaWidth(), 0); }

int SkipLiterals(const GetRecord& field, int index) {
  while (index < AreaOf(field) && IsLiteralAt(field, index)) ++index;
  return index;
}

PasteOutcome PasteChoice(const GetRecord& field, const pc::Paste& paste, PastePlace& place, String255& text) {
  const std::string wanted = UpperCase(Trim(paste.text));
  const std::string_view choices = field.Picture.view();
  // AttachTemplate ends the list with ';', so the separators count the choices and each find below
  // succeeds: "Yes;No;" gives 2.
  const auto count = static_cast<int>(std::count(choices.begin(), choices.end(), ';'));
  std::size_t start = 0;
  for (int n = 1; n <= count && !wanted.empty(); ++n) {
    const std::size_t end = choices.find(';', start);
    const std::string_view piece = choices.substr(start, end - start);
    start = end + 1;
    if (UpperCase(Trim(piece)) != wanted) continue;
    const std::size_t length = text.view().size();
    std::string chosen = ChoiceShown(field, piece);
    // Blanks keep the edit text at least as long as it was.
    chosen.resize(std::max(length, chosen.size()), ' ');
    text = chosen;
    place.choice = n;
    return {true, false, paste.lost};
  }
  return {false, false, true};
}

}  // namespace

PasteOutcome PasteIntoField(const GetRecord& field, const pc::Paste& paste, PastePlace& place,
                            String255& text) {
  if (paste.text.empty()) return {false, false, paste.lost};
  if (field.PicFunction == 'M') return PasteChoice(field, paste, place, text);

  String255 work = text;
  if (place.clear_first) {
    work = std::string(text.view().size(), ' ');
    PutLiterals(field, work);
  }
  std::string chars = work.str();
  const int area = AreaOf(field);
  const bool real = field.FieldType == kRealField;
  int index = place.index;
  bool changed = false;
  bool refused = paste.lost;
  for (const char ch : paste.text) {
    // Done before each character: pasting "1234" into "99/99", the '3' steps from index 2 over the
    // '/' to 3.
    index = SkipLiterals(field, index);
    if (index < 0 || index >= area) {
      refused = true;  // the rest does not fit
      break;
    }
    if (real && RealCharDropped(field, chars, index, ch)) {
      refused = true;
      continue;
    }
    char stored = ch;
    if (AcceptChar(field, index, ch, &stored)) {
      PutCharAt(field, chars, index, stored, place.insert);
      changed = true;
      ++index;
    } else {
      refused = true;
    }
    // As typed: the separator puts the integer part in place, taken or not.
    if (real && ch == Language.DecimalChar) {
      index = DecimalPointRule(field, chars);
      changed = true;
    }
  }
  if (!changed) return {false, false, true};
  index = SkipLiterals(field, index);
  const bool at_end = index >= area;
  // A full field of six ends with index 6, which is no position, so the cursor goes back to 5.
  place.index = at_end ? area - 1 : index;
  text = chars;
  return {true, at_end, refused};
}
