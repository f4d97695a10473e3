/*
 * Draws boxes straight into screen cells in layers, each painting over the one before: blank fill,
 * frame, shadow, then title. DrawBox does one complete box, and ExplodeBox calls it repeatedly
 * with growing rectangles before the final one. Coordinates are absolute and count from 1, and the
 * colours derive from Colors.SayAttr.
 */
#include "toolkit/forms/boxes.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/bios.h"
#include "platform/video.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/screen_memory.h"

namespace {

// Per style: top-left, bottom, top, top-right, side, bottom-left,
// bottom-right (code page 437).
constexpr std::array<std::array<std::uint8_t, 7>, 5> kFrameChars = {{
    {0xDA, 0xC4, 0xC4, 0xBF, 0xB3, 0xC0, 0xD9},  // single line
    {0xC9, 0xCD, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC},  // double line
    {0xDB, 0xDC, 0xDF, 0xDB, 0xDB, 0xDB, 0xDB},  // solid block
    {0xD6, 0xC4, 0xC4, 0xB7, 0xBA, 0xD3, 0xBD},  // double sides
    {0xD5, 0xCD, 0xCD, 0xB8, 0xB3, 0xD4, 0xBE},  // double top and bottom
}};
// These values index a row of kFrameChars, so their order must match the order of the characters
// there.
enum FramePiece { kTopLeft, kBottom, kTop, kTopRight, kSide, kBottomLeft, kBottomRight };

constexpr std::uint8_t kShadowFg = 8;  // dark grey on black
constexpr std::uint8_t kShadowBg = 0;
constexpr unsigned kExplodeStepMs = 20;
constexpr std::size_t kMaxTitle = 80;

void WriteRun(std::uint8_t ch, int count, int row, int column, std::uint8_t attr) {
  // A negative count cast to size_t would ask for an enormous string, so empty and inverted runs
  // stop here.
  if (count > 0)
    WriteCells(std::string(static_cast<std::size_t>(count), static_cast<char>(ch)), row, column, attr);
}

void WriteOne(std::uint8_t ch, int row, int column, std::uint8_t attr) { WriteRun(ch, 1, row, column, attr); }

// The two colours of a frame: the lit edges (top, left) and the shaded ones.
struct Shading {
  std::uint8_t first;
  std::uint8_t second;
};

Shading FrameColors(std::uint8_t style, std::uint8_t say) {
  const std::uint8_t background = say & 0xF0;
  // With a background of 0 the raised and sunken bits are ignored and the whole frame takes the
  // say colour.
  const bool shaded_background = background != 0;
  const bool raised = (style & kBoxRaised) && shaded_background;
  const bool sunken = (style & kBoxSunken) && shaded_background && !raised;
  // Light is the bright form of the background colour; dark is black on it.
  const auto light = static_cast<std::uint8_t>(background | (((say >> 4) & 0x07) + 8));
  const std::uint8_t dark = background;
  // For say 0x17 the background is 0x10 and light is 0x10 | (1 + 8) = 0x19, so a raised box gets
  // 0x19 at top and left and 0x10 at bottom and right. Sunken swaps the two.
  if (raised) return {light, dark};
  if (sunken) return {dark, light};
  return {say, say};
}

void DrawFrame(int left, int top, int right, int bottom, int frame, Shading colors) {
  // The frame number must be 1 to 5; DrawBox sees to that before calling.
  const auto& chars = kFrameChars[frame - 1];
  const int width = right - left + 1;
  WriteRun(chars[kTop], width, top, left, colors.first);
  WriteRun(chars[kBottom], width, bottom, left, colors.second);
  for (int row = top; row <= bottom; ++row) WriteOne(chars[kSide], row, left, colors.first);
  for (int row = top; row <= bottom; ++row) WriteOne(chars[kSide], row, right, colors.second);
  // The corners go last, because the side loops have just overwritten both ends of the top and
  // bottom lines.
  WriteOne(chars[kTopLeft], top, left, colors.first);
  WriteOne(chars[kTopRight], top, right, colors.second);
  WriteOne(chars[kBottomLeft], bottom, left, colors.first);
  WriteOne(chars[kBottomRight], bottom, right, colors.second);
}

// Box corners are absolute, so the shadow is recoloured in screen
// coordinates, with ColorCells' colour arithmetic, whatever the text window.
void ShadowCells(int column, int row, int count) {
  // Only the attribute changes, to 0x08, so the characters under the shadow stay readable.
  WriteAttrs(count, row, column, static_cast<std::uint8_t>((kShadowFg % 16) + 16 * (kShadowBg % 8)));
}

void DrawShadow(int left, int top, int right, int bottom) {
  // The shadow is two columns wide but may not pass column 80: a right edge at 78 leaves room for
  // two, 79 for one and 80 for none.
  const int w = right <= 78 ? 2 : right == 79 ? 1 : 0;
  if (w > 0) {
    for (int row = top + 1; row <= bottom + 1; ++row) ShadowCells(right + 1, row, w);
  }
  // The bottom strip starts two columns in and ends level with the side strip. For columns 10 to
  // 20 with w = 2 it has 11 cells, 12 to 22.
  const int length = right - left - 1 + w;
  // A box that ends on the last row shown has no row beneath it for the strip.
  if (length > 0 && pc::ScreenRowsShown() > bottom) ShadowCells(left + 2, bottom + 1, length);
}

}  // namespace

void DrawBox(int left, int top, int right, int bottom, std::uint8_t style, std::string_view title) {
  title = title.substr(0, kMaxTitle);
  const std::uint8_t say = Colors.SayAttr;
  for (int row = top; row <= bottom; ++row) WriteRun(' ', right - left + 1, row, left, say);

  // Must come before the shadow and frame bits are read, since it replaces the whole byte: 0xA7
  // becomes 1 and loses its shadow and raised look.
  if ((style & 0x0F) > 5) style = 1;
  const bool shadow = (style & kBoxShadow) != 0;
  const int frame = style & 0x0F;
  if (frame >= 1) DrawFrame(left, top, right, bottom, frame, FrameColors(style, say));
  if (shadow) DrawShadow(left, top, right, bottom);

  if (!title.empty()) {
    // A title may be as long as right - left, one less than the box is wide; at full length it
    // covers the top-right corner. The max keeps an inverted box from turning into a huge length.
    title = title.substr(0, static_cast<std::size_t>(std::max(right - left, 0)));
    const int length = static_cast<int>(title.size());
    if (length > 0) WriteCells(title, top, left + 1 + (right - left - length) / 2, say);
  }
  RefreshShadowBuffer();
}

void ExplodeBox(int left, int top, int right, int bottom, std::uint8_t style, std::string_view title) {
  const int cursor_row = pc::CursorRow();
  const int cursor_column = pc::CursorColumn();
  const bool explode = (style & kBoxExplode) != 0;
  style = static_cast<std::uint8_t>(style & ~kBoxExplode);

  // An inverted rectangle would never reach its corners.
  if (explode && right >= left && bottom >= top) {
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    // A step is a twentieth of the size on each side, so growing from the centre takes about ten
    // steps.
    const double sx = (right - left) / 20.0, sy = (bottom - top) / 20.0;
    double l = cx - sx, r = cx + sx, t = cy - sy, b = cy + sy;
    auto whole = [](double v) { return static_cast<int>(v); };  // truncates, as trunc would
    // Runs until all four edges have arrived. Rounding can let some arrive sooner, and the clamps
    // below hold those in place meanwhile.
    while (!(whole(l) <= left && whole(r) >= right && whole(t) <= top && whole(b) >= bottom)) {
      if (whole(l) < left) l = left;
      if (whole(r) > right) r = right;
      if (whole(t) < top) t = top;
      if (whole(b) > bottom) b = bottom;
      DrawBox(whole(l), whole(t), whole(r), whole(b), style, title);
      pc::Delay(kExplodeStepMs);
      l = std::max(l - sx, 0.0);
      r += sx;
      t = std::max(t - sy, 0.0);
      b += sy;
    }
  }
  // The loop ends without drawing the rectangle that satisfied it, so this call supplies the exact
  // final box. For a style that does not explode it is the only one.
  DrawBox(left, top, right, bottom, style, title);
  pc::SetCursorPosition(cursor_row, cursor_column);
}
