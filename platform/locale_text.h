// Text between code page 437 and the encoding of the C library's current
// character-type locale (see setlocale): which locale that is, the
// characters typed into the PC, and output that is not the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// The character-type locale the program reads and writes text in.
struct CharacterLocale {
  enum class Choice {
    kNamed,      // the one the environment names (the C locale when it names none)
    kCUtf8,      // the named one is missing and says UTF-8: C.UTF-8 reads the same bytes
    kAsciiOnly,  // the named one is missing (and so is C.UTF-8 where it stood in): the C locale
  };
  Choice choice = Choice::kNamed;
  std::string named;        // as LC_ALL, else LC_CTYPE, else LANG gives it
  bool utf8 = false;        // the locale's encoding is UTF-8
  bool ascii_only = false;  // its encoding is ASCII (C, POSIX, or a missing one)
};

// Sets the C library's character-type locale from the environment, with
// C.UTF-8 in place of a missing UTF-8 locale, and remembers the choice: the
// program makes it once, at its start, and the terminal device reads it.
CharacterLocale UseCharacterLocale();
// The last choice UseCharacterLocale made (kNamed, no name, before any).
const CharacterLocale& CharacterLocaleInUse();
// Back to the C locale, with no choice made (for tests).
void ResetCharacterLocale();
// Why characters beyond ASCII can be neither typed nor shown, as one line
// for standard error; empty when they can.
std::string LimitedTextNotice(const CharacterLocale& locale);
// Why a text's bytes are no characters in `locale`, the one in use (for a
// refusal after the bytes at fault).
std::string UnreadableTextReason(const CharacterLocale& locale);

// One character typed (or pasted) at the front of `bytes`, which is not
// empty: its code page 437 byte, or refused (the bell, nothing stored) when
// the bytes are no character in the encoding, the code page lacks it, or it
// is a control character or one of the control range's glyphs. kNeedMore
// when the bytes end inside the character and `at_end` is false. `utf8`:
// the bytes are UTF-8; otherwise they are read in the current locale.
struct TypedChar {
  enum class Status { kChar, kRefused, kNeedMore };
  Status status = Status::kNeedMore;
  std::uint8_t cp437 = 0;
  std::size_t length = 0;  // bytes the character took
};
TypedChar DecodeTypedChar(std::string_view bytes, bool at_end, bool utf8);

// Each character as the locale spells it; one the locale lacks becomes its
// ASCII look-alike, as on a terminal without UTF-8.
std::string Cp437ToLocale(std::string_view cp437);
// Each character as the locale spells it, for output that must give back
// the very bytes: else the first byte whose character the locale lacks.
struct LocaleText {
  std::string text;  // when every character was spelled
  std::optional<std::uint8_t> unspellable;
};
LocaleText Cp437InLocale(std::string_view cp437);
// One code point as the locale spells it, else `otherwise`.
std::string SpelledInLocale(char32_t code_point, std::string_view otherwise);
// How many of `text`'s bytes its first `count` characters take (a byte
// that is no character counts as one).
std::size_t CharactersPrefix(std::string_view text, std::size_t count);
// The name of the locale's character set ("UTF-8", "ANSI_X3.4-1968" ...).
std::string LocaleCharacterSet();

// The code page 437 bytes of a locale text, or why there are none: then
// the first character at fault, as the text spells it.
struct Cp437Text {
  enum class Fault {
    kNone,
    kUnreadable,     // bytes that are no character in the locale
    kControl,        // a control character (U+0000 to U+001F, U+007F to U+009F)
    kNotInCodePage,  // a character code page 437 lacks
  };
  Fault fault = Fault::kNone;
  std::string cp437;        // when kNone
  std::string character;    // the character (or the byte) at fault
  char32_t code_point = 0;  // its code point, unless kUnreadable
};
Cp437Text LocaleToCp437(std::string_view text);

}  // namespace pc
