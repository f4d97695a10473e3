// The data-entry colours (SAY, GET, active), positioned output in the SAY
// colour, recolouring cells, the editing cursor shapes, a multitasker's
// shadow video buffer, the error signal and the READ switches.
#pragma once

#include <cstdint>
#include <string_view>

// Text attributes: foreground bits 0-3, background bits 4-6, blink bit 7.
struct ColorSettings {
  std::uint8_t SayAttr = 0x07;             // labels, SAY values, SayAt
  std::uint8_t GetAttr = 0x70;             // input areas
  std::uint8_t ActiveAttr = 0;             // the field being edited; 0: its own GetColor
  bool InsertMode = false;                 // READ inserts typed characters
  std::uint16_t OverwriteCursor = 0x0607;  // start line high byte, end line low
  std::uint16_t InsertCursor = 0x0407;
  bool ShadowBufferOn = false;        // a multitasker's shadow buffer is in use
  std::uint16_t BeepFrequency = 550;  // Hz
  std::uint16_t BeepDuration = 100;   // ms
  std::uint16_t BeepCount = 0;        // tones per error signal; 0 is silent
  bool ConfirmMode = false;           // READ stays in a full field
  bool EscapeEnabled = false;         // Esc ends a READ
};
extern ColorSettings Colors;

// The settings' values at program start.
void ResetColors();

// A foreground above 15 means its low four bits with blink; a background
// uses its low three bits. The console's text attribute follows SayAttr.
void SetColors(std::uint8_t say_fg, std::uint8_t say_bg, std::uint8_t get_fg, std::uint8_t get_bg);
// Low and high nibbles of SayAttr and GetAttr (blink shows as background 8-15).
void GetColors(std::uint8_t& say_fg, std::uint8_t& say_bg, std::uint8_t& get_fg, std::uint8_t& get_bg);
void SetActiveColor(std::uint8_t fg, std::uint8_t bg);

// Positions are 1-based and relative to the current text window; nothing is
// clipped to the window. SayAt leaves the cursor just after the text.
void SayAt(int x, int y, std::string_view text);
// Count cells from (x, y) get (fg mod 16) + 16 * (bg mod 8) + (fg & 0x80).
void ColorCells(int x, int y, int count, std::uint8_t fg, std::uint8_t bg);

// The toolkit's cursor operations (shape 0x2020 hides the cursor).
void CursorOff();
void EditCursor();  // InsertCursor or OverwriteCursor by InsertMode
void SetCursorShape(std::uint16_t shape);
// The BIOS's shape word; on a monochrome screen its 0x0607 means 0x0C0D.
std::uint16_t ReadCursorShape();
bool CursorVisible();

// Run once at start-up; may move the screen segment the direct writes use.
void DetectShadowBuffer();
// After every drawing operation: copies a shadow buffer to the screen.
void RefreshShadowBuffer();

// BeepCount tones of BeepFrequency for BeepDuration ms each.
void ErrorBeep();
void SetConfirm();
void EnableEscape();
