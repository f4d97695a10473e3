// Message dialogs: a framed box of text lines built from one message string
// (lines separated by ';', option words "centertext" and "timeout=N"),
// waiting for what the response asks, or left standing on the screen.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/core/counted_string.h"

// The single-character responses.
inline constexpr std::string_view kDialogStayOn{"\x00", 1};        // cursor shape restored
inline constexpr std::string_view kDialogStayOnHidden{"\x01", 1};  // cursor stays hidden
inline constexpr std::string_view kDialogAnyKey{"\x02", 1};        // " Press any key... "
inline constexpr std::string_view kDialogScrolling{"\x03", 1};     // the prompt scrolls
inline constexpr std::string_view kDialogFramePrompt{"\x04", 1};   // prompt in frame colours
// An empty response waits for any key without a prompt; any other is the
// list of keys that end the dialog, or "buttons=" and the button words.

// Dialog top row: centred down the screen.
constexpr std::uint8_t kDialogCentred = 255;

// The widest line a dialog shows; a longer one is cut.
constexpr std::size_t kDialogLineWidth = 76;

struct DialogState {
  // Settings, kept until changed.
  std::uint8_t DialogTopRow = kDialogCentred;
  std::uint8_t FrameStyle = 1;
  CountedString<80> DialogTitle;
  std::uint8_t FrameFg = 0, FrameBg = 7;
  std::uint8_t TextFg = 0, TextBg = 7;
  std::uint8_t ButtonFg = 0, ButtonBg = 7;
  std::uint8_t SelectedFg = 15, SelectedBg = 0;

  // Left by the last dialog drawn.
  std::uint8_t DialogLeft = 0;  // column of the left frame line
  std::uint8_t DialogTop = 0;   // row of the top frame line
  int StandingDialogs = 0;      // boxes left on the screen and window stack

  std::uint16_t SavedCursorShape = 0x0607;
};
extern DialogState Dialog;

// The settings as at program start; takes the cursor shape.
void ResetDialog();

// Returns the ending key upper-cased (an extended key: its scan code + 128;
// a mouse click: a blank; the time-out: 0), a button's hot key or 27, or 0
// for the standing responses and for a message that option words leave empty.
std::uint8_t MessageDialog(std::string_view message, std::string_view response);
// Removes one standing dialog, if any, and restores the cursor shape.
void CloseStandingDialog();

// A text (code page 437: a path, a value) to put into a message so that it
// shows as it is, on one line: no ';' in it ends the line and no option word
// in it acts. A text wider than `width` keeps its end after a leading "..."
// (code page 437 has no ellipsis). `width` is what the line has left for it.
std::string DialogLiteral(std::string_view text, std::size_t width = kDialogLineWidth);

void SetDialogTitle(std::uint8_t row, std::uint8_t frame_style, std::string_view title);
void SetDialogColors(std::uint8_t frame_fg, std::uint8_t frame_bg, std::uint8_t text_fg,
                     std::uint8_t text_bg);
void SetButtonColors(std::uint8_t normal_fg, std::uint8_t normal_bg, std::uint8_t selected_fg,
                     std::uint8_t selected_bg);

// The BIOS cursor shape (in mode 7 a 0x0607 is kept as 0x0C0D), and back.
void SaveCursorShape();
void RestoreCursorShape();
