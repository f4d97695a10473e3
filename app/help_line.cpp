/*
 * Draws one help text picked by a number counted from 1, padding a short one with blanks and
 * passing a longer one on uncut.
 */
#include "app/help_line.h"

#include <string>

#include "app/program_state.h"
#include "toolkit/forms/colors.h"

void ShowHelpLine(std::span<const std::string_view> texts, int number, std::size_t width) {
  SetColors(0, 7, 15, 0);
  if (number >= 1 && static_cast<std::size_t>(number) <= texts.size()) {
    std::string text(texts[static_cast<std::size_t>(number) - 1]);
    if (text.size() < width) text.resize(width, ' ');
    SayAt(2, Program.HelpLineRow, text);
  }
  SetColors(14, 1, 15, 0);
}
