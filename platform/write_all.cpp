/*
 * Repeats write() from where the last call stopped, and polls for room when a non-blocking
 * descriptor is full.
 */
#include "platform/write_all.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

namespace pc {
namespace {

long MsSince(const timespec& start) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // The nanosecond part may be negative: 1.9 s to 2.1 s gives 1000 - 800 = 200.
  return (now.tv_sec - start.tv_sec) * 1000L + (now.tv_nsec - start.tv_nsec) / 1000000L;
}

}  // namespace

bool WriteAll(int fd, const void* data, std::size_t bytes, int wait_ms) {
  const auto* next = static_cast<const char*>(data);
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  while (bytes > 0) {
    ssize_t n = ::write(fd, next, bytes);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // One budget covers all stalls: of 100 ms with 70 gone, poll gets 30.
      const long left = wait_ms - MsSince(start);
      if (left <= 0) return false;
      struct pollfd p = {fd, POLLOUT, 0};
      if (poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) return false;
      continue;
    }
    if (n <= 0) return false;
    next += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace pc
