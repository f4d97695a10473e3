// What the menu engine, the popup menus and the message dialogs share: the
// toolkit's upper case on key and cell bytes, the search for option words,
// and SAY colours that leave the GET colour alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// ToolkitUpcase on a key code or screen character.
std::uint8_t Upcase(std::uint8_t c);

// EventAvailable for a loop that waits for input for real when nothing is
// there: the look does not pause first, which would cost a wake-up per key.
bool EventAvailableBeforeWait();

// Position of `word` in s, A-Z and a-z compared alike; npos when absent.
std::size_t FindAnyCase(std::string_view s, std::string_view word);

// The SAY colours changed, the GET colour kept exactly (blink included).
void SetSayColors(std::uint8_t fg, std::uint8_t bg);
