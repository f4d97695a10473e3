/*
 * Wraps the POSIX calls for a swap file that its caller knows by a raw descriptor; the one thing
 * remembered here is a flag that makes a single write fail.
 */
#include "platform/swap_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace pc::swapfile {
namespace {

struct SwapFileState {
  bool fail_write = false;
};

SwapFileState& State() {
  static SwapFileState state;
  return state;
}

// Repeats a call that a signal interrupted before it moved any byte. A short count goes back as it
// is, so the caller has to compare it with what it asked for.
template <typename Io>
long Whole(Io io) {
  for (;;) {
    ssize_t n = io();
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

}  // namespace

int Create(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode) || unlink(path.c_str()) != 0) return -1;
  }
  return open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

bool Rewind(int handle) { return lseek(handle, 0, SEEK_SET) == 0; }

long Write(int handle, const void* data, std::size_t bytes) {
  if (std::exchange(State().fail_write, false)) return -1;
  return Whole([&] { return write(handle, data, bytes); });
}

long Read(int handle, void* data, std::size_t bytes) {
  return Whole([&] { return read(handle, data, bytes); });
}

// EINVAL says this kind of file cannot be synced at all, which counts as done; an error such as
// EIO does not.
bool Flush(int handle) { return fdatasync(handle) == 0 || errno == EINVAL; }

void Close(int handle) {
  if (handle >= 0) close(handle);
}

void Delete(const std::string& path) { unlink(path.c_str()); }

void FailNextWrite() { State().fail_write = true; }
void ResetSwapFile() { State() = SwapFileState{}; }

}  // namespace pc::swapfile
