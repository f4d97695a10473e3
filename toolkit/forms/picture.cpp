/*
 * Decides which characters a field position takes and shapes the text by the field's picture.
 * PICTURE runs after the field is declared and sets the template, the function letter and LastCol
 * in its record; the editing helpers then work from that record. AcceptChar combines the rule of
 * the field type with that of the template character, IsLiteralAt and SegmentEnd keep editing off
 * the fixed characters, and NextChoice steps through the list that an 'M' field keeps in Picture
 * instead of a template.
 */
#include "toolkit/forms/picture.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/text_utils.h"

namespace {

bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

bool IsLogicalLetter(char ch) { return Language.LogicalLetters.find(ch) != std::string_view::npos; }

// The rule of the field type alone.
bool TypeAccepts(std::uint8_t field_type, char ch) {
  // Types without a case, such as text and dates, take anything here and are held only by their
  // template.
  switch (field_type) {
    case kLogicalField: return IsLogicalLetter(ch);
    case kByteField:
    case kWordField: return IsDigit(ch) || ch == ' ';
    case kIntegerField:
    case kShortIntField:
    case kLongIntField: return IsDigit(ch) || ch == ' ' || ch == '-';
    case kRealField: return IsDigit(ch) || ch == ' ' || ch == '-' || ch == Language.DecimalChar;
    default: return true;
  }
}

// The template's rule; `upper` tells whether the position stores upper case.
bool TemplateAccepts(const GetRecord& field, char template_char, char ch, bool* upper) {
  *upper = false;
  switch (template_char) {
    case '9':
      return IsDigit(ch) || ch == ' ' || (ch == '?' && field.FieldType == kDateField && field.Decimals == 64);
    case '#': return IsDigit(ch) || ch == ' ' || ch == '-' || ch == Language.DecimalChar;
    case 'A': *upper = true; return IsLetter(ch);
    case 'a': return IsLetter(ch);
    case 'L': return IsLogicalLetter(ch);
    case 'Y':
      *upper = true;
      return ToolkitUpcase(ch) == ToolkitUpcase(Language.NoChar) ||
             ToolkitUpcase(ch) == ToolkitUpcase(Language.YesChar);
    case '!': *upper = true; return true;
    case 'X':
    case 'x': return true;
    default: return false;
  }
}

bool IsChoiceField(const GetRecord& field) { return field.PicFunction == 'M'; }

// The template character at area position `index`, or 0 when the field has
// no template there.
char TemplateCharAt(const GetRecord& field, int index) {
  // The Picture of a choice field is a list; read as a template, its separators would count as
  // literals.
  if (!field.HasPicture() || IsChoiceField(field) || index < 0) return 0;
  const std::string_view text = field.Picture.view();
  return static_cast<std::size_t>(index) < text.size() ? text[static_cast<std::size_t>(index)] : '\0';
}

bool IsFunctionLetter(char upper) {
  return upper == 'E' || upper == 'K' || upper == 'M' || upper == 'R' || upper == 'Z';
}

// Date, time and real fields keep the template SayGet gave them.
void ApplyToOwnTemplate(GetRecord& field, std::string_view picture) {
  if (field.FieldType == kTimeField && !picture.empty() && ToolkitUpcase(picture[0]) == 'H') {
    field.Decimals = 1;
  }
  if (field.FieldType == kRealField && picture.size() >= 2 && ToolkitUpcase(picture[1]) == 'Z') {
    field.PicFunction = 'Z';
  }
}

void SetLastCol(GetRecord& field, std::size_t template_length) {
  // LastCol is inclusive: FirstCol 10 and six characters give 15, from which AreaWidth gets 6
  // again.
  field.LastCol = static_cast<std::int16_t>(field.FirstCol + static_cast<int>(template_length) - 1);
}

void AttachTemplate(GetRecord& field, std::string picture) {
  const bool function_form = !picture.empty() && picture[0] == '@';
  std::size_t space;
  if (function_form) {
    if (picture.size() >= 2 && ToolkitUpcase(picture[1]) == 'M') {
      picture[1] = 'M';
      // The closing ';' lets the last choice be found and counted like the others: "@M Yes;No"
      // becomes "@M Yes;No;".
      picture = std::string(TrimRight(picture)) + ";";
    }
    // Leaves out the three characters before the template and adds the one byte HeapText reserves
    // beyond its capacity: "@M Yes;No;" has 10, so 8 bytes hold the 7 of "Yes;No;". Without a
    // template there must be room for Width characters.
    space = picture.size() > 2 ? picture.size() - 3 + 1 : field.Width + 1u;
  } else {
    space = picture.size() + 1;
  }
  space = std::min<std::size_t>(space, 256);
  field.Picture = HeapText(space - 1);
  if (!field.Picture.Ok()) {
    field.PictureSize = 0;
    pc::con::GotoXY(field.LabelCol, field.Row);
    RaiseError(217, "[PICTURE]");
    return;
  }
  field.PictureSize = static_cast<std::uint16_t>(space);

  if (!function_form) {
    field.Picture.assign(picture);
    SetLastCol(field, field.Picture.size());
    return;
  }
  // A lone "@" names no function.
  if (field.FieldType == kMemoField || picture.size() < 2) return;
  const char letter = picture[1];
  if (!IsFunctionLetter(ToolkitUpcase(letter))) {
    // A letter that is no function stands for every position: "@9" on a field of width 5 becomes
    // "99999".
    field.Picture.assign(std::string(field.Width, letter));
    SetLastCol(field, field.Picture.size());
  }
  field.PicFunction = static_cast<std::uint8_t>(letter);
  if (ToolkitUpcase(letter) == 'R') field.Required = true;
  if (picture.size() > 2) {
    field.Picture.assign(std::string_view(picture).substr(3));
    // A choice list does not shape the input area, so LastCol stays as it was.
    if (!IsChoiceField(field)) SetLastCol(field, field.Picture.size());
  }
}

}  // namespace

bool IsLetter(char ch) {
  // char may be signed, and bytes from 0x80 up would then compare as negative.
  const auto byte = static_cast<std::uint8_t>(ch);
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= 0x80 && byte <= 0x9A) ||
         (byte >= 0xA0 && byte <= 0xA7);
}

void PICTURE(std::string_view picture) {
  GetRecord* field = LastGetField();
  if (field == nullptr) return;
  if (field->FieldType == kDateField || field->FieldType == kTimeField || field->FieldType == kRealField) {
    ApplyToOwnTemplate(*field, picture);
  } else {
    field->Picture = HeapText();
    field->PictureSize = 0;
    AttachTemplate(*field, std::string(picture));
  }
  if (field->PicFunction == 'Z') ShowGet(field->GetNumber, false, false);
}

bool IsLiteralAt(const GetRecord& field, int index) {
  const char template_char = TemplateCharAt(field, index);
  return template_char != 0 && !IsPlaceholder(template_char);
}

// Type and template must both agree: '-' passes the type rule of an integer field but fails on a
// '9'. Upper-casing comes after the tests, and *stored is left alone on refusal.
bool AcceptChar(const GetRecord& field, int index, char ch, char* stored) {
  if (!TypeAccepts(field.FieldType, ch)) return false;
  bool upper = false;
  const char template_char = TemplateCharAt(field, index);
  if (template_char != 0 && !TemplateAccepts(field, template_char, ch, &upper)) return false;
  if (upper || field.PicFunction == '!') ch = ToolkitUpcase(ch);
  *stored = ch;
  return true;
}

void PutLiterals(const GetRecord& field, String255& text) {
  std::string chars = text.str();
  // Only positions the text already has are filled; it is never lengthened.
  for (std::size_t i = 0; i < chars.size(); ++i) {
    if (IsLiteralAt(field, static_cast<int>(i))) chars[i] = TemplateCharAt(field, static_cast<int>(i));
  }
  text = chars;
}

void NextChoice(const GetRecord& field, int& choice, String255& text) {
  const std::string_view choices = field.Picture.view();
  const auto count = static_cast<int>(std::count(choices.begin(), choices.end(), ';'));
  // 0 means the choice is not known yet and is looked up from the text. In ";Yes;No;" the text
  // "No" matches at 4, and the separators up to there number 2, which is its choice number.
  if (choice == 0) {
    const std::string current(TrimRight(text.view()));
    // Whole choices only: a value read that is no choice ("es") must not
    // be taken for the one it is the end of ("Yes").
    const std::string delimited = ";" + std::string(choices);
    const std::size_t found = current.empty() ? std::string::npos : delimited.find(";" + current + ";");
    if (found != std::string::npos) {
      choice = static_cast<int>(
          std::count(delimited.begin(), delimited.begin() + static_cast<std::ptrdiff_t>(found) + 1, ';'));
    }
  }
  // Wraps from the last choice to the first; a text that matched nothing left 0 and so starts at
  // the first too.
  if (++choice > count) choice = 1;

  std::size_t start = 0;
  for (int skipped = 1; skipped < choice; ++skipped) start = choices.find(';', start) + 1;
  std::string_view piece = choices.substr(std::min(start, choices.size()));
  piece = piece.substr(0, piece.find(';'));
  text = ChoiceShown(field, piece);
}

std::string ChoiceShown(const GetRecord& field, std::string_view choice) {
  const auto width = static_cast<std::size_t>(std::max(field.AreaWidth(), 0));
  std::string shown(choice.substr(0, width));
  shown.resize(width, ' ');
  return shown;
}

void PutCharAt(const GetRecord& field, std::string& text, int index, char stored, bool insert) {
  const auto at = static_cast<std::size_t>(index);
  if (insert) {
    // Erasing at the segment's end before inserting keeps the length, and the literals behind the
    // segment, in place: 'A' at 1 in "hello " drops the blank at 5 and gives "hAello".
    text.erase(static_cast<std::size_t>(SegmentEnd(field, index)), 1);
    text.insert(at, 1, stored);
  } else {
    text[at] = stored;
  }
}

// Finds the last position before the next literal, or else of the area: in "99/99" index 0 gives 1
// and index 3 gives 4.
int SegmentEnd(const GetRecord& field, int index) {
  const int area = std::max(field.AreaWidth(), 0);
  for (int i = index + 1; i < area; ++i) {
    if (IsLiteralAt(field, i)) return i - 1;
  }
  return area - 1;
}
