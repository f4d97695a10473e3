// Small text utilities used all through the toolkit. Texts are code page 437
// counted strings of capacity 255: longer arguments are taken as their first
// 255 characters, and no result is longer than 255.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

constexpr std::size_t kMaxText = 255;

// N copies of ch; empty for N <= 0, 255 copies for N above 255.
std::string Replicate(char ch, int n);
std::string Spaces(int n);

std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// Both ends.
std::string Trim(std::string_view s);

// The toolkit's one upper-case mapping: a-z, and the eight code page 437
// small letters with accents that have a capital in that code page (the
// screens' character set). Menus, dialogs and screen names compare and show
// keys through it; it lives here, with the text utilities, because PICTURE,
// conversion and UpperCase on this floor need it as well, and the screen
// toolkit above takes it from here.
char ToolkitUpcase(char c);
// The inverse of ToolkitUpcase: A-Z and the eight code page 437 capitals
// with accents become their small letters.
char ToolkitDowncase(char c);
// Every character through ToolkitUpcase; in language 5 a sharp s (0xE1)
// becomes "SS", so the text grows by one each time.
std::string UpperCase(std::string_view s);
std::string LowerCase(std::string_view s);

// 0 when either text is empty. A one-character sub counts its characters;
// a longer one counts non-overlapping occurrences from the left.
std::uint8_t CountOccurrences(std::string_view sub, std::string_view s);
// 1-based position in s of the n-th occurrence of sub, from the left for
// n > 0 and from the right for n < 0 (occurrences may overlap); 0 when there
// is none, when either text is empty or when n is 0.
std::uint8_t NthOccurrence(int n, std::string_view sub, std::string_view s);
