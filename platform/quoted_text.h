// Outside text (arguments, paths, lines of a file) made safe to echo in a
// message: nothing a terminal would act on gets through raw, nothing a
// reader cannot see passes for something else, and two different texts
// never quote alike.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// `bytes` read in the encoding of the C library's current character-type
// locale: each character the locale calls printable as it is, the backslash
// doubled, the controls Esc, BEL, tab, line feed and carriage return as \e \a
// \t \n \r, and every other control, every invisible, private or unassigned
// character (the generated table's code points) and every byte that is no
// character of the locale as \xNN (each byte of it).
std::string QuotedText(std::string_view bytes);

}  // namespace pc
