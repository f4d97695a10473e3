// Writing a whole buffer to a file descriptor (private to platform/).
#pragma once

#include <cstddef>

namespace pc {

// Goes on after interrupted and partial writes; false when the descriptor
// stops taking bytes. Async-signal-safe: the terminal's restore uses it from
// signal handlers.
bool WriteAll(int fd, const void* data, std::size_t bytes);

}  // namespace pc
