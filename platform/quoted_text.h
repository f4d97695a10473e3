// Outside text (arguments, paths, lines of a file) made safe to echo in a
// message: nothing a terminal would act on gets through raw.
#pragma once

#include <string>
#include <string_view>

namespace pc {

// `bytes` read in the encoding of the C library's current character-type
// locale: each character the locale calls printable as it is, the controls
// Esc, BEL, tab, line feed and carriage return as \e \a \t \n \r, and every
// other control and every byte that is no character of the locale as \xNN
// (each byte of it).
std::string QuotedText(std::string_view bytes);

}  // namespace pc
