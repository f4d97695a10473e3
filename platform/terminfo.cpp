#include "platform/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

namespace pc {

std::string Capability(const char* name) {
  char* value = tigetstr(name);
  // terminfo's (char*)-1 marks a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string WithoutPadding(std::string text) {
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

}  // namespace pc
