// Popup menus drawn from a menu string such as "[F]orce Save;[S]ave;[N]o Save"
// (items separated by ';', a hot key in brackets) and run by the menu engine.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/core/counted_string.h"

// Popup column or row: centred across or down the screen.
constexpr std::uint8_t kPopupCentred = 255;

struct PopupState {
  std::uint8_t PopupColumn = kPopupCentred;  // left edge
  std::uint8_t PopupRow = kPopupCentred;     // top edge
  std::uint8_t PopupFrameStyle = 1;          // for ExplodeBox; 0 = no frame
  CountedString<80> PopupTitle;
  std::uint8_t TextFg = 0, TextBg = 7;  // all four 0: the SAY and GET colours
  std::uint8_t BarFg = 15, BarBg = 5;
  std::uint8_t HotKeyFg = 0, HotKeyBg = 0;  // both 0: from ActiveAttr, else 15 on 0
};
extern PopupState Popup;

// The popup settings as at program start.
void ResetPopup();

// Column 0 is taken as 1, row 0 as 1; the title is cut to 80 characters.
void SetPopupPlacement(std::uint8_t column, std::uint8_t row, std::uint8_t frame_style,
                       std::string_view title);
void SetPopupColors(std::uint8_t text_fg, std::uint8_t text_bg, std::uint8_t bar_fg, std::uint8_t bar_bg);

// Draws the popup, runs the menu over it and removes it again (kept on the
// screen and the window stack with " STAYON"). Option words anywhere in the
// string: " CENTERTEXT", " STAYON" (any case), " HEADING" "title".
// Error 220 for more items than screen rows or an item wider than 80.
void PopupMenu(std::string_view menu_string);
