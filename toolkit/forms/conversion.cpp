#include "toolkit/forms/conversion.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "platform/dos.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/text_utils.h"

namespace {

constexpr std::size_t kMaxRealText = 30;

struct LanguageRow {
  char no_char;
  char yes_char;
  std::string_view true_letters;
  std::string_view false_letters;
  std::string_view logical_letters;
  char decimal_char;
};

// Row 1 is never used: code 1 reads as 0. Row 8 holds code page 866 bytes.
constexpr std::array<LanguageRow, 9> kLanguageTable = {{
    {'N', 'Y', "TY", " FN", "FNTYfnty", '.'},
    {'N', 'Y', "TY", " FN", "FNTYfnty", '.'},
    {'N', 'Y', "TY", " FN", "FNTYfnty", '.'},
    {'N', 'S', "SV", " IN", "INSVinsv", ','},
    {'N', 'O', "OV", " IN", "INOVinov", ','},
    {'N', 'J', "JR", " FN", "FJNRfjnr", ','},
    {'N', 'S', "SV", " FN", "FNSVfnsv", ','},
    {'N', 'O', "OV", " IN", "INOVinov", ','},
    {'\x8D', '\x84', "X\x84", " \x8D", " Xx\x84\x8D\xA4\xAD", '.'},
}};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The characters from 1-based position `from`, at most `count` of them;
// empty past the end, as a date text may be shorter than it should be.
std::string Copy(std::string_view s, std::size_t from, std::size_t count) {
  if (from < 1 || from > s.size()) return {};
  return std::string(s.substr(from - 1, count));
}

void EraseLeading(std::string& t, std::string_view chars) {
  t.erase(0, std::min(t.size(), t.find_first_not_of(chars)));
}

void CutAtBlank(std::string& t) {
  const std::size_t blank = t.find(' ');
  if (blank != std::string::npos) t.resize(blank);
}

// A whole-text integer: an optional "-" and at least one digit. Values past
// what 32 bits hold are kept at the nearest 32-bit bound.
bool ReadInteger(std::string_view t, std::int64_t& value) {
  const bool negative = !t.empty() && t[0] == '-';
  if (negative) t.remove_prefix(1);
  if (t.empty() || !std::all_of(t.begin(), t.end(), IsDigit)) return false;
  std::int64_t v = 0;
  for (char c : t) v = std::min<std::int64_t>(v * 10 + (c - '0'), 2147483648LL);
  value = negative ? -v : std::min<std::int64_t>(v, 2147483647LL);
  return true;
}

// The number conversions need no maths library: the integer conversion
// truncates, and rounding to a few decimals scales by an exact power of ten.
std::int32_t ClampToLong(double v) {
  if (v != v) return 0;  // not a number
  return static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

// 10^0 to 10^15, each exact in a double.
constexpr std::array<double, 16> kPowersOfTen = [] {
  std::array<double, 16> powers{};
  double p = 1;
  for (double& power : powers) {
    power = p;
    p *= 10;
  }
  return powers;
}();

// A non-negative v rounded half away from zero. From 2^52 up every double is
// whole already (as are infinity and, for this purpose, NaN).
double RoundHalfUp(double v) {
  if (!(v < 4503599627370496.0)) return v;
  const double whole = static_cast<double>(static_cast<std::int64_t>(v));
  return v - whole >= 0.5 ? whole + 1 : whole;  // the difference is exact
}

// The C library's decimal point: the program leaves the numeric locale alone,
// but a caller that set one must not change what a number reads as.
char LibraryPoint() {
  const char* point = std::localeconv()->decimal_point;
  return point && point[0] != '\0' && point[1] == '\0' ? point[0] : '.';
}

// v with d decimals, rounded half away from zero, without padding.
std::string FixedText(double v, int d) {
  const double scaled =
      d < 16 ? RoundHalfUp((v < 0 ? -v : v) * kPowersOfTen[static_cast<std::size_t>(d)]) : 0;
  if (d <= 15 && scaled < 9007199254740992.0) {  // exact as an integer
    std::string digits = std::to_string(static_cast<std::int64_t>(scaled));
    const auto decimals = static_cast<std::size_t>(d);
    if (decimals > 0) {
      if (digits.size() <= decimals) digits.insert(0, decimals + 1 - digits.size(), '0');
      digits.insert(digits.size() - decimals, ".");
    }
    if (v < 0 && scaled != 0) digits.insert(0, "-");
    return digits;
  }
  // Beyond that the exact decimal expansion, correctly rounded (half to even).
  std::array<char, 1024> buffer{};
  const int length = std::snprintf(buffer.data(), buffer.size(), "%.*f", d, v);
  std::string text(buffer.data(), static_cast<std::size_t>(std::clamp<int>(length, 0, buffer.size() - 1)));
  std::replace(text.begin(), text.end(), LibraryPoint(), '.');
  return text;
}

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string_view Head(std::string_view text, std::size_t count) {
  return text.substr(0, std::min(text.size(), count));
}

std::string Sized(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The variable's characters with the template's literals laid over them,
// cut to the field's width.
std::string StringValue(const GetRecord& field) {
  std::string text = Sized(std::string(field.VarPtr.Text()), kMaxText);
  if (field.HasPicture() && field.PicFunction != 'M') {
    const std::string_view picture = field.Picture.view();
    for (std::size_t i = 0; i < picture.size() && i < text.size(); ++i) {
      if (!IsPlaceholder(picture[i])) text[i] = picture[i];
    }
  }
  text.resize(std::min<std::size_t>(field.Width, text.size()));
  return text;
}

// The value before any asterisks, masking or blanking; numbers right-aligned
// to number_width.
std::string BaseText(const GetRecord& field, std::size_t number_width) {
  const auto width = static_cast<std::uint8_t>(std::min<std::size_t>(number_width, 255));
  switch (field.FieldType) {
    case kLogicalField:
      return std::string(1, field.VarPtr.Number() == 0 ? Language.NoChar : Language.YesChar);
    case kCharField: {
      const std::string_view c = field.VarPtr.Text();
      return std::string(1, c.empty() ? ' ' : c[0]);
    }
    case kRealField:
      return RealToText(field.VarPtr.Number(), width,
                        static_cast<std::uint8_t>(std::max<int>(field.Decimals, 0)));
    case kByteField:
    case kWordField:
    case kIntegerField:
    case kShortIntField:
    case kLongIntField: return IntToText(ClampToLong(field.VarPtr.Number()), width);
    case kDateField:
    case kTimeField:
    case kStringField:
    case kSayOnlyField:
    case kPasswordField: return StringValue(field);
    default: return {};
  }
}

// A number too wide for its field shows as asterisks. They hold no value:
// blanking them as a zero, or storing them back when the field is passed,
// would lose the number the variable holds.
bool IsOverflowMark(std::string_view text) {
  const char mark_chars[] = {'*', ' ', Language.DecimalChar, '\0'};
  return text.find('*') != std::string_view::npos &&
         text.find_first_not_of(mark_chars) == std::string_view::npos;
}

bool BlankWhenZero(const GetRecord& field, std::string_view text) {
  return IsNumericType(field.FieldType) && field.PicFunction == 'Z' && !IsOverflowMark(text) &&
         TextToReal(text) == 0;
}

bool Contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// A logical field's first character: the upper-cased letter decides; when it
// is in neither set the letter as typed is tried too, because in language 8
// the letters are code page 866 and the upper-casing maps them elsewhere.
void StoreLogical(const FieldVar& var, std::string_view text) {
  const char typed = text.empty() ? ' ' : text[0];
  for (const char c : {ToolkitUpcase(typed), typed}) {
    const bool is_false = Contains(Language.FalseLetters, c);
    if (is_false || Contains(Language.TrueLetters, c)) {
      var.SetNumber(is_false ? 0 : 1);
      return;
    }
  }
}

// The runtime's reading of an integer text: leading blanks are skipped.
// Returns 0 on success, else the 1-based position of the first character
// that spoils it. An empty text reads as 0.
std::size_t ReadNumber(std::string_view text, int& value) {
  value = 0;
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  const bool minus = text[i] == '-';
  if (minus || text[i] == '+') ++i;
  if (i == text.size()) return i + 1;
  for (; i < text.size(); ++i) {
    if (!IsDigit(text[i])) return i + 1;
    value = std::min(value * 10 + (text[i] - '0'), 1000000);
  }
  if (minus) value = -value;
  return 0;
}

// Wildcard digits of a date read as "1", and a "00" as "11".
std::string Tame(std::string t) {
  std::replace(t.begin(), t.end(), '?', '1');
  return t == "00" ? std::string("11") : t;
}

bool IsBlank(std::string_view t) { return t.find_first_not_of(' ') == std::string_view::npos; }

std::string TwoDigits(int n) {
  return std::string{static_cast<char>('0' + n / 10 % 10), static_cast<char>('0' + n % 10)};
}

}  // namespace

void SetLanguage(std::uint8_t code) {
  if (code == 1 || code > 8) code = 0;
  const LanguageRow& row = kLanguageTable[code];
  Language.LanguageCode = code;
  Language.DateFormat = code;
  Language.TrueLetters = row.true_letters;
  Language.FalseLetters = row.false_letters;
  Language.NoChar = row.no_char;
  Language.YesChar = row.yes_char;
  Language.LogicalLetters = row.logical_letters;
  Language.DecimalChar = row.decimal_char;
}

std::int16_t TextToInteger(std::string_view s) {
  std::string t(Head(s, kMaxText));
  if (t.empty()) return 0;
  EraseLeading(t, " ");
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  EraseLeading(t, " ");
  std::erase(t, Language.DecimalChar == '.' ? ',' : '.');
  const std::size_t dollar = t.find('$');
  if (dollar != std::string::npos) t.erase(dollar, 1);
  CutAtBlank(t);
  const auto run = std::find_if(t.begin(), t.end(), [](char c) { return !IsDigit(c) && c != '-'; });
  t.erase(run, t.end());
  std::int64_t value = 0;
  if (!ReadInteger(t, value)) return 0;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, -32768, 32767));
}

double TextToReal(std::string_view s) {
  const char decimal = Language.DecimalChar;
  std::string t(Head(s, kMaxText));
  if (t.empty()) return 0;
  std::erase(t, '$');
  EraseLeading(t, " +");
  if (!t.empty() && t[0] == '-') {
    EraseLeading(t, " +-");
    if (t.empty()) return 0;
    if (t[0] == decimal) t.insert(0, "0");
    t.insert(0, "-");
  }
  if (decimal == '.') {
    std::erase(t, ',');
  } else {
    std::erase(t, '.');
    const std::size_t point = t.find(decimal);
    if (point != std::string::npos) t[point] = '.';
  }
  if (t.empty()) return 0;
  if (t[0] == '.') t.insert(0, "0");
  CutAtBlank(t);
  if (t.empty()) return 0;
  std::size_t run = 0;
  while (run < t.size() && (IsDigit(t[run]) || t[run] == '.' || (t[run] == '-' && run == 0))) ++run;
  t.resize(run);
  if (!t.empty() && t.back() == '.') t.pop_back();
  if (std::count(t.begin(), t.end(), '.') > 1 || std::none_of(t.begin(), t.end(), IsDigit)) return 0;
  // Only digits, one point and a leading minus are left: the C library's
  // reading is the correctly rounded one.
  std::replace(t.begin(), t.end(), '.', LibraryPoint());
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(t.c_str(), &end);
  if (errno == ERANGE || end != t.c_str() + t.size()) return 0;
  return value + 0.0;  // no negative zero
}

std::int32_t TextToLongint(std::string_view s) { return ClampToLong(TextToReal(s)); }

std::string IntToText(std::int32_t v, std::uint8_t w) { return PadLeft(std::to_string(v), w); }

std::string RealToText(double v, std::uint8_t w, std::uint8_t d) {
  // Cutting the text at 30 would leave only blanks of a wide padding, or a
  // different number; so the limit holds the padding and digits stay whole.
  std::string text = PadLeft(FixedText(v, d), std::min<std::size_t>(w, kMaxRealText));
  if (text.size() > kMaxText) text.resize(kMaxText);
  if (d > 0 && Language.DecimalChar != '.') std::replace(text.begin(), text.end(), '.', Language.DecimalChar);
  return text;
}

std::string ValueText(const GetRecord& field) {
  const std::size_t width = field.Width;
  std::string text = BaseText(field, width);
  if (text.size() > width) text.assign(width, '*');
  if (field.FieldType == kPasswordField) {
    const std::size_t used = TrimRight(text).size();
    text = std::string(used, '*') + std::string(width - used, ' ');
  }
  if (BlankWhenZero(field, text)) text.assign(width, ' ');
  return text;
}

std::string EditText(const GetRecord& field) {
  const std::size_t width = field.Width;
  // The number stands right-aligned in the input area; an area wider than
  // the edit text would push its last digits off the end, so it counts as
  // no wider than Width.
  const std::size_t area =
      field.FieldType == kLongIntField
          ? width
          : static_cast<std::size_t>(std::clamp<int>(field.AreaWidth(), 0, static_cast<int>(width)));
  std::string text = BaseText(field, area);
  const bool numeric = IsNumericType(field.FieldType);
  if (numeric && text.size() > area) text.assign(area, '*');
  if (field.FieldType == kRealField && field.Decimals > 0) {
    const int point = static_cast<int>(width) - field.Decimals;  // 1-based
    if (point >= 1 && static_cast<std::size_t>(point) <= text.size()) {
      text[static_cast<std::size_t>(point) - 1] = Language.DecimalChar;
    }
  }
  text = Sized(std::move(text), width);
  if (BlankWhenZero(field, text)) text.assign(width, ' ');
  return text;
}

void StoreText(const GetRecord& field, std::string_view text) {
  const FieldVar& var = field.VarPtr;
  if (IsNumericType(field.FieldType) && IsOverflowMark(text)) return;
  switch (field.FieldType) {
    case kLogicalField: StoreLogical(var, text); break;
    case kByteField: var.SetNumber(std::clamp<int>(TextToInteger(text), 0, 255)); break;
    case kCharField: var.SetText(std::string(1, text.empty() ? ' ' : text[0])); break;
    case kStringField:
      if (field.Decimals != 0) {
        // Stored without the blanks around it, as the field asks.
        const std::string trimmed = Trim(text);
        var.SetText(Head(trimmed, field.Width));
        break;
      }
      [[fallthrough]];
    case kDateField:
    case kTimeField:
    case kPasswordField: var.SetText(Sized(std::string(Head(text, field.Width)), field.Width)); break;
    case kRealField: var.SetNumber(TextToReal(text)); break;
    case kWordField:
      var.SetNumber(static_cast<std::uint16_t>(TextToLongint(text)));  // the low 16 bits
      break;
    case kIntegerField: var.SetNumber(TextToInteger(text)); break;
    case kShortIntField: var.SetNumber(std::clamp<std::int32_t>(TextToLongint(text), -128, 127)); break;
    case kLongIntField: var.SetNumber(TextToLongint(text)); break;
    default:  // say-only fields are never stored
      break;
  }
}

std::string ZeroPad(std::string_view s) {
  const std::string_view cut = Head(s, 10);
  std::string t = Trim(cut);
  t.insert(0, cut.size() - t.size(), '0');
  return t;
}

std::string DateToUSOrder(std::string_view s) {
  if (Language.DateFormat == 0) return std::string(s);
  return Copy(s, 4, 2) + "/" + Copy(s, 1, 2) + "/" + Copy(s, 7, 2);
}

std::string DateFromUSOrder(std::string_view s) {
  if (Language.DateFormat == 0) return std::string(s);
  // Swapping day and month undoes itself; only the separators differ.
  std::string t = DateToUSOrder(s);
  char separator = '/';
  switch (Language.DateFormat) {
    case 3: separator = '-'; break;
    case 4:
    case 5:
    case 6:
    case 8: separator = '.'; break;
    default: break;
  }
  for (std::size_t at : {2u, 5u}) {
    if (at < t.size()) t[at] = separator;
  }
  return t;
}

bool DateValid(String255& s, std::int8_t decimals) {
  const std::string us = DateToUSOrder(s.view());
  if (us == "  /  /  ") {
    s = DateFromUSOrder(us);
    return true;
  }
  std::string year = Copy(us, 7, kMaxText);
  std::string month = ZeroPad(Copy(us, 1, 2));
  std::string day = ZeroPad(Copy(us, 4, 2));
  const bool wildcards = Contains(us, '?') || (decimals == 64 && us.find("00") != std::string::npos);

  int y = 0;
  const std::size_t spoiled = ReadNumber(TrimRight(year), y);
  if (spoiled != 0) y = 0;
  if (spoiled != 0 && wildcards) {
    year.resize(spoiled - 1);
    if (year.size() < 2) year.resize(2, '?');
  }
  if (!wildcards && IsBlank(year)) {
    y = pc::dos::GetDate().year % 100;
    year = TwoDigits(y);
  }
  s = DateFromUSOrder(month + "/" + day + "/" + year);

  const bool leap = y % 400 == 0 || (y % 4 == 0 && y % 100 != 0);
  if (wildcards) {
    year = Tame(year);
    month = Tame(month);
    day = day == "3?" ? std::string("30") : Tame(day);
  }
  const bool invalid = year == "  " || month < "01" || month > "12" || day < "01" || day > "31" ||
                       (month == "02" && day > "29") ||
                       (day > "30" && (month == "04" || month == "06" || month == "09" || month == "11")) ||
                       (!leap && month == "02" && day > "28");
  if (invalid) ErrorBeep();
  return !invalid;
}

bool TimeValid(String255& s, bool hours_first) {
  std::string t = s.str();
  std::replace(t.begin(), t.end(), ' ', '0');
  s = t;
  if (t.size() == 5) {
    if (Copy(t, 4, 2) > "59") return false;
    return hours_first || Copy(t, 1, 2) <= "59";
  }
  return Copy(t, 4, 2) <= "59" && Copy(t, 7, 2) <= "59";
}

double DateToNumber(std::string_view s) {
  const bool month_first = Language.DateFormat == 0;
  const std::string month = Copy(s, month_first ? 1 : 4, 2);
  const std::string day = Copy(s, month_first ? 4 : 1, 2);
  return TextToReal(Copy(s, 7, 2) + month + day);
}
