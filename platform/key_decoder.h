// Decodes the bytes a terminal sends into PC keyboard words and mouse
// reports. Pure: bytes in, events out, no terminal needed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/bios.h"

namespace pc {

// Sequences that mean different keys on different terminals.
enum class TerminalFlavour {
  kXterm,  // xterm and its followers: function keys with ;N modifiers
  kRxvt,   // rxvt: Shift-F1..F10 as 23~..34~, Ctrl/Shift as ^ and $ finals
  kLinux,  // the Linux console: F1-F5 as ESC [ [ A..E, Shift-F1..F8 as 25~..34~
};

// Shift-flag bits (0040:0017) a sequence tells.
constexpr std::uint8_t kShiftBit = 0x02, kCtrlBit = 0x04, kAltBit = 0x08;

struct DecodedInput {
  enum class Kind {
    kNeedMore,    // the bytes so far begin a sequence; nothing consumed
    kKey,         // `key` with `modifiers`
    kMouse,       // `buttons` held (bit 0 left, 1 right, 2 middle) at `column`, `row`
    kSkip,        // `consumed` bytes mean nothing to the PC (unknown or unmappable)
    kRefused,     // `consumed` bytes are a character the PC cannot take: the bell, nothing stored
    kPasteStart,  // the opening bracket of a paste: its text follows, up to the closing one
  };
  Kind kind = Kind::kNeedMore;
  std::size_t consumed = 0;
  KeyWord key;
  std::uint8_t modifiers = 0;
  std::uint16_t buttons = 0;
  int column = 0, row = 0;  // 1-based cell
};

// The terminfo key capabilities the decoder takes (Options::terminfo_keys).
std::vector<std::string> TerminfoKeyNames();

class KeyDecoder {
 public:
  struct Options {
    TerminalFlavour flavour = TerminalFlavour::kXterm;
    bool utf8 = true;  // false: the C library's current locale reads bytes from 0x80 up
    // The terminal's own key strings from its terminfo entry, by capability
    // name ("kcbt", "kich1", "kf1" ...). Those that begin with ESC win over
    // the general reading of the same bytes (the Linux console's Shift-Tab,
    // ESC Tab, is not Alt-Tab there).
    std::vector<std::pair<std::string, std::string>> terminfo_keys;
  };
  KeyDecoder() = default;
  explicit KeyDecoder(Options options);

  // Decodes the first event at the front of `bytes` (not empty). `at_end`
  // says no more bytes follow for now (the Esc delay has passed): an
  // unfinished sequence then decodes as what it is so far (a lone ESC is
  // the Esc key) instead of asking for more.
  DecodedInput Decode(std::string_view bytes, bool at_end);

  // Forgets the buttons held (the terminal stopped reporting the mouse).
  void ResetMouse() { held_ = 0; }

  // The characters of a paste's text (the bytes between its brackets), each
  // read as a typed character is; control characters (line breaks, tabs,
  // Esc) are left out, never taken as keys.
  Paste PasteText(std::string_view bytes);

 private:
  DecodedInput DecodeEscape(std::string_view bytes, bool at_end);
  // `extra`: modifiers an ESC in front of the sequence adds (Alt).
  DecodedInput DecodeCsi(std::string_view bytes, bool at_end, std::uint8_t extra);
  static DecodedInput DecodeLinuxFunctionKey(std::string_view bytes, bool at_end, std::uint8_t extra);
  DecodedInput DecodeCsiKey(std::string_view body, char final, std::size_t consumed,
                            std::uint8_t extra) const;
  DecodedInput DecodeSs3(std::string_view bytes, bool at_end, std::uint8_t extra);
  DecodedInput DecodeSgrMouse(std::string_view params, std::size_t consumed, bool press);
  DecodedInput DecodeX10Mouse(std::string_view bytes, bool at_end);
  DecodedInput DecodeText(std::string_view bytes, bool at_end);
  DecodedInput MouseEvent(int code, bool press, int column, int row, std::size_t consumed);
  // The terminal's own key at the front of `bytes`; kNeedMore for the
  // beginning of one, kSkip (nothing consumed) for none.
  DecodedInput DecodeOwnKey(std::string_view bytes, bool at_end) const;

  struct OwnKey {
    std::string bytes;
    int key;
    std::uint8_t modifiers;
  };
  Options options_;
  std::vector<OwnKey> own_keys_;
  std::uint16_t held_ = 0;
};

}  // namespace pc
