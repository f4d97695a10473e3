#include "platform/locale_text.h"

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "platform/cp437.h"
#include "platform/quoted_text.h"

// The wide characters of the C library are Unicode code points.
static_assert(__STDC_ISO_10646__ >= 200009L);

namespace pc {
namespace {

constexpr const char* kUtf8StandIn = "C.UTF-8";

struct LocaleState {
  CharacterLocale in_use;
};
LocaleState& State() {
  static LocaleState state;
  return state;
}

// The name the C library takes for the character type, in its order.
std::string NamedLocale() {
  // An empty variable counts as unset, so the search goes on to the next one.
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// "xx_XX.UTF-8", "xx_XX.utf8@euro" ...: the encoding between '.' and '@'.
bool NameSaysUtf8(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  // In "de_DE.utf8@euro" the dot is at 5 and the '@' at 10, so 4 characters are taken. Without an
  // '@' the count stays huge and substr stops at the end of the name.
  std::string codeset(name.substr(dot + 1, name.find('@', dot) - dot - 1));
  for (char& c : codeset) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return codeset == "utf-8" || codeset == "utf8";
}

// Asks about the locale in force, not the name in the environment, so the answer also holds after
// a fallback.
bool CodesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && std::string_view(codeset) == "UTF-8";
}

// The C library's names for plain ASCII (the first is glibc's, for C and
// POSIX).
bool CodesetIsAscii() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return true;
  std::string_view name = codeset;
  return name == "ANSI_X3.4-1968" || name == "ASCII" || name == "US-ASCII";
}

// A name from the environment, fit for the terminal.
// A locale's name comes from the environment: quoted, as every echo is.
std::string Shown(std::string_view name) { return "\"" + QuotedText(name) + "\""; }

std::string MissingLocale(const CharacterLocale& locale) {
  std::string text = "the locale " + Shown(locale.named) + " is not installed";
  if (NameSaysUtf8(locale.named)) text += std::string(", nor is ") + kUtf8StandIn;
  return text;
}

TypedChar Char(std::uint8_t cp437, std::size_t length) { return {TypedChar::Status::kChar, cp437, length}; }
TypedChar Refused(std::size_t length) { return {TypedChar::Status::kRefused, 0, length}; }
TypedChar NeedMore() { return {}; }

// A code point as the locale spells it; none where the locale lacks it.
std::optional<std::string> Spelled(char32_t code_point) {
  std::mbstate_t state{};
  char spelled[MB_LEN_MAX];
  std::size_t length = std::wcrtomb(spelled, static_cast<wchar_t>(code_point), &state);
  if (length == static_cast<std::size_t>(-1)) return std::nullopt;
  return std::string(spelled, length);
}

}  // namespace

CharacterLocale UseCharacterLocale() {
  CharacterLocale locale;
  locale.named = NamedLocale();
  if (std::setlocale(LC_CTYPE, "") == nullptr) {
    if (NameSaysUtf8(locale.named) && std::setlocale(LC_CTYPE, kUtf8StandIn) != nullptr) {
      locale.choice = CharacterLocale::Choice::kCUtf8;
    } else {
      std::setlocale(LC_CTYPE, "C");
      locale.choice = CharacterLocale::Choice::kAsciiOnly;
    }
  }
  locale.utf8 = CodesetIsUtf8();
  locale.ascii_only = CodesetIsAscii();
  State().in_use = locale;
  return locale;
}

// The reference is to the shared state, so a later UseCharacterLocale or ResetCharacterLocale
// changes what it shows.
const CharacterLocale& CharacterLocaleInUse() { return State().in_use; }

void ResetCharacterLocale() {
  std::setlocale(LC_CTYPE, "C");
  State() = LocaleState{};
}

std::string LimitedTextNotice(const CharacterLocale& locale) {
  if (!locale.ascii_only) return {};
  std::string cause;
  if (locale.choice == CharacterLocale::Choice::kAsciiOnly) {
    cause = MissingLocale(locale);
  } else if (locale.named.empty()) {
    cause = "no locale is set (LC_ALL, LC_CTYPE, LANG)";
  } else {
    cause = "the locale " + Shown(locale.named) + " is ASCII only";
  }
  return "TOVECFG: " + cause +
         ": characters beyond ASCII cannot be typed, and the screen shows ASCII look-alikes for them.\n";
}

std::string UnreadableTextReason(const CharacterLocale& locale) {
  if (locale.choice == CharacterLocale::Choice::kAsciiOnly)
    return "is not readable: " + MissingLocale(locale);
  return "is not readable in the locale's character set (" + LocaleCharacterSet() + ")";
}

TypedChar DecodeTypedChar(std::string_view bytes, bool at_end, bool utf8) {
  auto lead = static_cast<std::uint8_t>(bytes[0]);
  if (lead < 0x80) return lead >= 0x20 && lead < 0x7F ? Char(lead, 1) : Refused(1);
  char32_t cp = 0;
  std::size_t length = 0;
  if (utf8) {
    Utf8 u = DecodeUtf8(bytes);
    if (u.status == Utf8::kShort) return at_end ? Refused(bytes.size()) : NeedMore();
    if (u.status == Utf8::kBad) return Refused(1);
    cp = u.cp;
    length = u.length;
  } else {
    wchar_t wide = 0;
    std::mbstate_t state{};
    length = std::mbrtowc(&wide, bytes.data(), bytes.size(), &state);
    if (length == static_cast<std::size_t>(-2)) return at_end ? Refused(bytes.size()) : NeedMore();
    if (length == static_cast<std::size_t>(-1) || length == 0) {
      // Terminals send UTF-8 whatever the locale says: such a character is
      // refused whole, with one bell rather than one for each byte.
      Utf8 u = DecodeUtf8(bytes);
      return Refused(u.status == Utf8::kOk ? u.length : 1);
    }
    cp = static_cast<char32_t>(wide);
  }
  const std::optional<std::uint8_t> ch = Cp437ByteOf(cp);
  if (!ch || IsCp437ControlCode(*ch)) return Refused(length);
  return Char(*ch, length);
}

std::string Cp437ToLocale(std::string_view cp437) {
  std::string text;
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    text += SpelledInLocale(Cp437ToUnicode(byte), std::string(1, Cp437ToAscii(byte)));
  }
  return text;
}

LocaleText Cp437InLocale(std::string_view cp437) {
  LocaleText spelled;
  for (char c : cp437) {
    auto byte = static_cast<std::uint8_t>(c);
    std::optional<std::string> character = Spelled(Cp437ToUnicode(byte));
    if (!character) return {{}, byte};
    spelled.text += *character;
  }
  return spelled;
}

std::string SpelledInLocale(char32_t code_point, std::string_view otherwise) {
  return Spelled(code_point).value_or(std::string(otherwise));
}

std::size_t CharactersPrefix(std::string_view text, std::size_t count) {
  std::size_t taken = 0;
  std::mbstate_t state{};
  for (; count > 0 && taken < text.size(); --count) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, text.data() + taken, text.size() - taken, &state);
    if (length == 0 || length > text.size() - taken) {
      state = std::mbstate_t{};
      length = 1;
    }
    taken += length;
  }
  return taken;
}

std::string LocaleCharacterSet() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr ? codeset : "?";
}

Cp437Text LocaleToCp437(std::string_view text) {
  Cp437Text converted;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t wide = 0;
    std::size_t length = std::mbrtowc(&wide, text.data(), text.size(), &state);
    if (length == 0) length = 1;  // a zero byte: U+0000
    // Malformed or cut short: the byte where reading failed.
    if (length > text.size()) return {Cp437Text::Fault::kUnreadable, {}, std::string(text.substr(0, 1))};
    auto cp = static_cast<char32_t>(wide);
    std::string character(text.substr(0, length));
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return {Cp437Text::Fault::kControl, {}, character, cp};
    const std::optional<std::uint8_t> byte = Cp437ByteOf(cp);
    if (!byte) return {Cp437Text::Fault::kNotInCodePage, {}, character, cp};
    converted.cp437 += static_cast<char>(*byte);
    text.remove_prefix(length);
  }
  return converted;
}

}  // namespace pc
