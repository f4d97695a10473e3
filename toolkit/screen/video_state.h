// What display the PC has and where its text memory is; cell copies that
// keep the mouse pointer intact; cursor hiding, blink and line modes.
#pragma once

#include <cstdint>

// DetectAdapter's answer: high byte the adapter kind, low byte the variant.
enum AdapterCode : std::uint16_t {
  kAdapterMda = 0x100,
  kAdapterHercules = 0x200,
  kAdapterHerculesPlus = 0x201,
  kAdapterCga = 0x300,
  kAdapterEgaColor = 0x400,
  kAdapterEgaMono = 0x401,
  kAdapterVgaColor = 0x500,
  kAdapterVgaMono = 0x501,
  kAdapterMcgaColor = 0x600,
  kAdapterMcgaMono = 0x601,
};

struct VideoStateRecord {
  // Text memory: B000:0000 in mode 7, B800:0000 otherwise (or the buffer a
  // multitasker reports).
  std::uint16_t VideoBaseSegment = 0xB800;
  std::uint16_t VideoBaseOffset = 0;
  bool RetraceWait = false;                 // a CGA: time every cell to the retrace
  bool MultitaskerBuffer = false;           // library screens are announced to it
  bool EnhancedKeyboard = true;             // when false menus switch Num Lock off
  std::uint16_t SavedCursorShape = 0x0607;  // replaced by HideCursor
  int StartMode = 3;                        // the text mode the program started in
};
extern VideoStateRecord VideoState;

// The start-up detection; run once before the main program (and by tests).
void ResetVideoState();

std::uint16_t DetectAdapter();
// False in video mode 7 and for the monochrome adapters and displays.
bool IsColorDisplay();
// 25: the start-up text mode; any other non-zero value: the current mode
// with the 8x8 font (50 lines here); 0: nothing. A cursor hidden after the
// switch is hidden again through the BIOS.
void SetLineMode(int lines);
// 0x09 bright backgrounds, 0x29 blinking; a VGA keeps what it has.
void SetBlinkMode(std::uint8_t value);
// Saves the cursor shape (unless already hidden) and hides the cursor.
void HideCursor();
// The saved shape again; in mode 7 a saved 0x0607 becomes 0x0C0D.
void RestoreCursor();

// `source`/`dest` offsets are screen-memory addresses ((row - 1) * 160 +
// (column - 1) * 2); buffers hold count * 2 bytes. Cells outside screen
// memory are not touched.
void CopyCellsFromScreen(int source, std::uint8_t* dest, int count);
void CopyCellsToScreen(const std::uint8_t* source, int dest, int count);
// Attributes of count cells from the 1-based (row, column); characters stay.
void SetCellAttributes(int count, int row, int column, std::uint8_t attr);
