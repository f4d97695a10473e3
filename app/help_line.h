// The one-line help on the bottom screen row for the highlighted menu item
// or the field being edited.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// Writes texts[number - 1] at column 2 of the help-line row, padded with
// blanks to `width` so that it covers the text before it. A number without a
// text writes nothing. Either way the SAY colour is yellow on blue afterwards,
// the colour the program's screens are drawn in.
void ShowHelpLine(std::span<const std::string_view> texts, int number, std::size_t width);
