#include "toolkit/forms/colors.h"

#include <algorithm>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/forms/screen_memory.h"

ColorSettings Colors;

namespace {

constexpr std::uint16_t kHiddenCursor = 0x2020;

// A foreground above 15 is its low nibble blinking.
std::uint8_t Attribute(std::uint8_t fg, std::uint8_t bg) {
  std::uint8_t fore = fg > 15 ? static_cast<std::uint8_t>((fg & 0x0F) | 0x80) : fg;
  return static_cast<std::uint8_t>(fore | ((bg & 0x07) << 4));
}

}  // namespace

void ResetColors() { Colors = ColorSettings{}; }

void SetColors(std::uint8_t say_fg, std::uint8_t say_bg, std::uint8_t get_fg, std::uint8_t get_bg) {
  Colors.GetAttr = Attribute(get_fg, get_bg);
  Colors.SayAttr = Attribute(say_fg, say_bg);
  pc::con::SetTextAttr(Colors.SayAttr);
}

void GetColors(std::uint8_t& say_fg, std::uint8_t& say_bg, std::uint8_t& get_fg, std::uint8_t& get_bg) {
  say_fg = Colors.SayAttr & 0x0F;
  say_bg = Colors.SayAttr >> 4;
  get_fg = Colors.GetAttr & 0x0F;
  get_bg = Colors.GetAttr >> 4;
}

void SetActiveColor(std::uint8_t fg, std::uint8_t bg) {
  Colors.ActiveAttr = static_cast<std::uint8_t>(((bg & 0x07) << 4) | (fg & 0x8F));
}

void SayAt(int x, int y, std::string_view text) {
  text = text.substr(0, 255);
  y = std::max(y, 1);
  const pc::con::Rect window = pc::con::WindowRect();
  const int row = window.top + y;
  const int column = window.left + x;
  WriteCells(text, row, column, Colors.SayAttr);
  // Past the window's right edge on purpose: the BIOS keeps such positions
  // and CursorVisible reports them as off screen.
  const int after = column + static_cast<int>(text.size()) - 1;
  pc::SetCursorPosition(row - 1, std::clamp(after, 0, 255));
  RefreshShadowBuffer();
}

void ColorCells(int x, int y, int count, std::uint8_t fg, std::uint8_t bg) {
  const pc::con::Rect window = pc::con::WindowRect();
  const auto attr = static_cast<std::uint8_t>((fg % 16) + 16 * (bg % 8) + (fg & 0x80));
  WriteAttrs(count, window.top + y, window.left + x, attr);
}

void CursorOff() { pc::SetCursorShape(kHiddenCursor); }

void EditCursor() { pc::SetCursorShape(Colors.InsertMode ? Colors.InsertCursor : Colors.OverwriteCursor); }

void SetCursorShape(std::uint16_t shape) { pc::SetCursorShape(shape); }

std::uint16_t ReadCursorShape() {
  const std::uint16_t shape = pc::CursorShape();
  // The monochrome BIOS keeps the colour adapter's default in its data area
  // while the cursor really is the two-line underline at the cell's foot.
  if (ScreenMem.VideoSegment == 0xB000 && shape == 0x0607) return 0x0C0D;
  return shape;
}

bool CursorVisible() {
  const int start_line = pc::CursorShape() >> 8;
  const int last_start = pc::VideoMode() == 7 ? 14 : 8;
  const int bios_rows = pc::BiosRowsMinusOne();
  const int row_limit = bios_rows >= 26 ? bios_rows + 2 : 26;
  return start_line < last_start && pc::CursorColumn() < 81 && pc::CursorRow() < row_limit;
}

// This PC runs no multitasker: the video BIOS reports no buffer of its own,
// so the direct writes keep their screen segment.
void DetectShadowBuffer() { Colors.ShadowBufferOn = false; }

void RefreshShadowBuffer() {
  if (Colors.ShadowBufferOn) pc::TouchVideo();
}

void ErrorBeep() {
  pc::NoSound();
  for (unsigned tone = 1; tone <= Colors.BeepCount; ++tone) {
    pc::Sound(Colors.BeepFrequency);
    pc::Delay(Colors.BeepDuration);
    pc::NoSound();
    if (tone < Colors.BeepCount) pc::Delay(Colors.BeepDuration);
  }
}

void SetConfirm() { Colors.ConfirmMode = true; }
void EnableEscape() { Colors.EscapeEnabled = true; }
