// Writing a whole buffer to a file descriptor (private to platform/).
#pragma once

#include <cstddef>

namespace pc {

// Goes on after interrupted and partial writes; false when the descriptor
// stops taking bytes. A descriptor left non-blocking that is full is waited
// for up to `wait_ms` in all (by default not at all). Async-signal-safe: the
// terminal's restore uses it from signal handlers.
bool WriteAll(int fd, const void* data, std::size_t bytes, int wait_ms = 0);

}  // namespace pc
