// The video adapter: text memory, video mode, cursor and the BIOS video data.
// This PC answers as a VGA (colour, or a monochrome display in mode 7).
#pragma once

#include <cstdint>

namespace pc {

constexpr int kColumns = 80;
constexpr int kMaxRows = 50;
constexpr int kRowBytes = kColumns * 2;

// Text memory: two bytes per cell (character, then attribute); the cell at
// (row, column), both from 1, lies at (row - 1) * 160 + (column - 1) * 2.
// Sized for the largest line mode; only ScreenRowsShown() rows are displayed.
// Handing out the writable pointer counts as a change (see VideoGeneration);
// readers that change nothing use VideoRamView(), and a display device draws
// a VideoFrame().
std::uint8_t* VideoRam();
const std::uint8_t* VideoRamView();
constexpr int kVideoRamBytes = kMaxRows * kRowBytes;

// Cell access by 1-based row and column (no bounds beyond the buffer).
std::uint8_t CharAt(int row, int column);
std::uint8_t AttrAt(int row, int column);

// Video mode as the BIOS reports it (function 0Fh): 3 colour text, 7 monochrome.
int VideoMode();
// Sets a text mode (function 00h): 25 rows, screen cleared to 0x07 blanks,
// cursor shape 0x0607 and position (0, 0).
void SetVideoMode(int mode);
// Loads the 8x8 font in the current mode (function 1112h): 50 rows on a VGA.
void LoadFont8x8();

// BIOS data area: 0040:0084 (rows minus one) and 0040:004A (columns).
std::uint8_t BiosRowsMinusOne();
void SetBiosRowsMinusOne(std::uint8_t value);  // for tests of old adapters
std::uint8_t BiosColumns();
int ScreenRowsShown();  // rows the display shows: BiosRowsMinusOne() + 1

// Cursor shape (start line high byte, end line low byte), 0040:0060; a start
// line with bit 5 set hides the cursor.
std::uint16_t CursorShape();
void SetCursorShape(std::uint16_t shape);
bool CursorHidden();
// Cursor position, 0-based, as the BIOS keeps it (0040:0050).
int CursorRow();
int CursorColumn();
void SetCursorPosition(int row0, int column0);

// The focus: the cell the program's attention is on while the cursor is
// hidden (a menu's highlighted item, a message), 0-based, for a display that
// can point at it (a screen reader follows the terminal's cursor). It sits
// beside the cursor: setting it never moves the cursor the program reads.
struct Focus {
  bool set = false;
  int row = 0, column = 0;  // 0-based
  bool operator==(const Focus&) const = default;
};
Focus CurrentFocus();
void SetFocus(int row0, int column0);
// Puts back a focus noted before (a window's, as it is taken off).
void RestoreFocus(Focus focus);

// Display combination (function 1A00h): 0x08 colour VGA, 0x07 monochrome VGA.
std::uint8_t DisplayCode();
// EGA information (function 12h, BL=10h) answers on this VGA.
bool EgaInfoAnswers();
// Border colour (function 0Bh); kept, not shown.
void SetBorder(std::uint8_t color);

// BIOS keyboard flag byte 0040:0096; bit 4 = enhanced keyboard (set here).
std::uint8_t KeyboardFlags96();

// Damage tracking for the display device: a counter that grows whenever
// anything that may affect the picture changes (VideoRam() handed out, mode,
// rows, cursor). Equal generations mean nothing to send; otherwise the device
// still compares cells and sends only those that differ.
std::uint64_t VideoGeneration();
void TouchVideo();

// What a display device draws, as of one moment: the shown rows of text
// memory, the cursor, and whether the monochrome display is on.
struct Frame {
  const std::uint8_t* cells = nullptr;  // `rows` rows of kRowBytes, laid out as VideoRam()
  int rows = 25;
  int cursor_row = 0, cursor_column = 0;  // 0-based
  std::uint16_t cursor_shape = 0x0607;    // as CursorShape()
  bool cursor_hidden = false;
  Focus focus;
  bool mono = false;             // mode 7
  std::uint64_t generation = 0;  // VideoGeneration(): equal in two frames, nothing changed
};
Frame VideoFrame();

// Whether a display that shows `rows` x `columns` of the frame shows the
// PC's cursor: its shape does not hide it and it stands on what is shown.
bool CursorShows(const Frame& frame, int rows, int columns);
// Where a display that shows `rows` x `columns` of the frame puts its cursor
// while the PC's is hidden (its shape says so, or it stands off what is
// shown): at the focus, or with none where the PC's cursor is; unset when
// the PC's cursor shows or the cell is not shown either.
Focus HiddenCursorCell(const Frame& frame, int rows, int columns);

// Boot state: colour VGA in mode 3, or a monochrome display in mode 7. The
// rows-changed hook is kept.
void ResetVideo(bool color);
// Called after a mode change or the 8x8 font changed the screen's rows; the
// machine points it at the console, which sits above the video.
void SetRowsChangedHook(void (*hook)());

}  // namespace pc
