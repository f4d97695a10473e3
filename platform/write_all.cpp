/*
 * Loops over write until the buffer is gone; a return of 0 counts as failure, and false may follow
 * part of the data.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace pc {

bool WriteAll(int fd, const void* data, std::size_t bytes) {
  const auto* next = static_cast<const char*>(data);
  while (bytes > 0) {
    ssize_t n = ::write(fd, next, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    next += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace pc
