// PC keys as (scan code, character) words, as the keyboard BIOS gives them.
#pragma once

#include <cstdint>

#include "platform/bios.h"

namespace pc::keys {

constexpr KeyWord kEnter{28, 13}, kEsc{1, 27}, kBackspace{14, 8}, kTab{15, 9}, kShiftTab{15, 0},
    kSpace{57, 32};
constexpr KeyWord kUp{72, 0}, kDown{80, 0}, kLeft{75, 0}, kRight{77, 0}, kHome{71, 0}, kEnd{79, 0},
    kPgUp{73, 0}, kPgDn{81, 0}, kIns{82, 0}, kDel{83, 0};
constexpr KeyWord kCtrlLeft{115, 0}, kCtrlRight{116, 0}, kCtrlEnd{117, 0}, kCtrlHome{119, 0},
    kCtrlPgDn{118, 0}, kCtrlPgUp{132, 0};

// F1..F10 (n from 1), with Shift, Ctrl and Alt.
constexpr KeyWord F(int n) { return {static_cast<std::uint8_t>(58 + n), 0}; }
constexpr KeyWord ShiftF(int n) { return {static_cast<std::uint8_t>(83 + n), 0}; }
constexpr KeyWord CtrlF(int n) { return {static_cast<std::uint8_t>(93 + n), 0}; }
constexpr KeyWord AltF(int n) { return {static_cast<std::uint8_t>(103 + n), 0}; }

// The key a US keyboard sends for an ASCII character (letters, digits,
// punctuation, control characters 1..31 as Ctrl-letters).
KeyWord ForChar(std::uint8_t ch);
// Ctrl-letter: character 1..26 with the letter's scan code.
KeyWord Ctrl(char letter);
// Alt-letter or Alt-digit: the scan code, character 0.
KeyWord Alt(char letter_or_digit);

}  // namespace pc::keys
