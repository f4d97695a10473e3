// The screen library: compressed screens built into the program, shown by
// name straight into video memory.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/screen/sqz_format.h"

// The program's own library image (generated at build time from the screens'
// source data in toolkit/screen/screens/).
std::span<const std::uint8_t> ScreenLibrary();

// Screen kinds (header byte 21 of a type-4 record).
enum ScreenKinds : std::uint8_t {
  kWindowScreen = 0,
  kScreen80x24 = 1,
  kScreen80x25 = 2,
  kScreen80x43 = 3,
  kScreen80x50 = 4,
  kScreen80x66 = 6,
};

// Receives one record of a screen's GET area (never installed by the program).
using GetRecordProc = std::function<void(std::span<const std::uint8_t, sqz::kGetRecordBytes>)>;

struct ScreenLibraryState {
  std::uint8_t ScreenKind = 0;  // kind of the record drawn last
  // and its rectangle, 1-based, inclusive
  int ScreenTop = 0, ScreenLeft = 0, ScreenBottom = 0, ScreenRight = 0;
  bool ScreenShown = false;     // the last PopLibMem found and drew its screen
  GetRecordProc GetRecordHook;  // empty: GET areas are skipped
};
extern ScreenLibraryState ScreenLib;

// Forgets the last screen and the GET-record hook.
void ResetScreenLib();

// Draws the named screen (the first 8 characters, any case) and, when its
// record has a menu area, runs that menu before returning. Nothing is saved
// under the screen and no key is awaited. An unknown name or a malformed
// record is a toolkit error. Reads nothing outside `library`.
void PopLibMem(std::span<const std::uint8_t> library, std::string_view name);

// The 8-byte directory key of a name: cut to 8, upper-cased, blank-padded.
std::string PadScreenName(std::string_view name);
