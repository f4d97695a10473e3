// The key vocabulary, named once for the keyboard, the mouse, menus, dialogs
// and the READ: the kinds of input event, the scan codes of the extended keys
// the toolkit acts on, and the control characters that menus and the READ
// translate the cursor keys to (typed, they act as those keys do).
#pragma once

#include <cstdint>

// InputEvent.Kind.
enum EventKind : std::uint8_t {
  kNoEvent = 0,
  kKeyEvent = 1,
  kMouseEvent = 2,
  // Text the terminal marked as pasted: no key of it, nor Code and Char;
  // the text is Keyboard.Pasted. Only a reader that asks gets one.
  kPasteEvent = 3,
};

// The second half of an extended key, whose character is 0.
//
// A READ's terminate key is one code of 0 to 255. A code from 59 to 113 (F1
// to Alt-F10, the keys that can carry hot-key procedures) matches both the
// typed character of that code and the extended key with that scan code:
// F5 and a typed "?" are both 63. Every other extended key matches only by
// the edit code it translates to (below) or by its scan code + 128.
enum ScanCode : std::uint8_t {
  kScanShiftTab = 15,
  kScanF1 = 59,
  kScanF5 = 63,
  kScanF10 = 68,
  kScanHome = 71,
  kScanUp = 72,
  kScanPgUp = 73,
  kScanLeft = 75,
  kScanRight = 77,
  kScanEnd = 79,
  kScanDown = 80,
  kScanPgDn = 81,
  kScanIns = 82,
  kScanDel = 83,
  kScanAltF10 = 113,
  kScanCtrlLeft = 115,
  kScanCtrlRight = 116,
  kScanCtrlEnd = 117,
  kScanCtrlHome = 119,
};

// The READ's edit codes: the control characters, the keys with characters of
// their own, and Space.
enum EditCode : std::uint8_t {
  kCtrlA = 1,
  kCtrlB = 2,
  kCtrlC = 3,
  kCtrlD = 4,
  kCtrlE = 5,
  kCtrlF = 6,
  kCtrlG = 7,
  kBackspace = 8,
  kTab = 9,
  kCtrlJ = 10,
  kCtrlK = 11,
  kCtrlL = 12,
  kEnter = 13,
  kCtrlN = 14,
  kCtrlO = 15,
  kCtrlP = 16,
  kCtrlQ = 17,
  kCtrlR = 18,
  kCtrlS = 19,
  kCtrlT = 20,
  kCtrlU = 21,
  kCtrlV = 22,
  kCtrlW = 23,
  kCtrlX = 24,
  kCtrlY = 25,
  kCtrlZ = 26,
  kEsc = 27,
  kSpace = 32,
};
