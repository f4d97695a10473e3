// Framed, shaded, shadowed and exploding boxes for menus and dialogs.
#pragma once

#include <cstdint>
#include <string_view>

// Style byte: bits 0-3 frame (0 none, 1 single, 2 double, 3 solid block,
// 4 double sides, 5 double top and bottom; above 5 makes the whole byte 1).
constexpr std::uint8_t kBoxSunken = 0x10;
constexpr std::uint8_t kBoxRaised = 0x20;  // wins over sunken
constexpr std::uint8_t kBoxExplode = 0x40;
constexpr std::uint8_t kBoxShadow = 0x80;

// Absolute screen corners of the frame; drawn in SayAttr, inside cleared,
// title centred in the top line.
void DrawBox(int left, int top, int right, int bottom, std::uint8_t style, std::string_view title);
// DrawBox, first growing from the centre when the style asks; the cursor
// ends where it was.
void ExplodeBox(int left, int top, int right, int bottom, std::uint8_t style, std::string_view title);
