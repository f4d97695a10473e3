// The text screen as an SVG picture.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// Draws 25 rows of 80 cells (a character byte and an attribute byte each, as
// in video memory) at 9 by 16 pixels a cell: the code page 437 glyphs in the
// attribute's foreground colour on its background, in the PC's 16 colours.
// The blink bit is not drawn.
std::string ScreenSvg(std::span<const std::uint8_t> cells);
