#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/bios.h"
#include "platform/device.h"
#include "platform/dos.h"

namespace pc::dos {
namespace {

// Short enough that a writer waiting behind a quick one hardly notices,
// long enough that a wait of seconds costs few wake-ups.
constexpr unsigned kRetryMs = 10;

struct Candidate {
  int fd;
  FileId id;
  std::string directory;
};

// The PC's clock, so that a headless PC's wait costs no real time; a writer
// runs on a booted PC.
std::uint64_t NowMs() { return CurrentDevice().NowMs(); }

// Waits for the lock of one directory until `deadline`; a directory whose
// file system has no locks to give is noted and left unlocked.
int LockOne(const Candidate& c, std::uint64_t deadline, std::vector<int>& held,
            std::vector<WriterLocks::Unlocked>& unlocked) {
  for (;;) {
    if (::flock(c.fd, LOCK_EX | LOCK_NB) == 0) {
      held.push_back(c.fd);
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      unlocked.push_back({c.directory, std::strerror(errno)});
      ::close(c.fd);
      return 0;
    }
    if (NowMs() >= deadline) return kLockViolation;
    Delay(kRetryMs);
  }
}

}  // namespace

// Opens each distinct directory first, so that the order of locking is
// known before the first lock is taken.
int WriterLocks::Take(const std::vector<std::string>& paths, unsigned wait_ms) {
  Release();
  unlocked_.clear();
  std::vector<Candidate> candidates;
  for (const std::string& path : paths) {
    std::string dir = FinalPlaceOf(path).directory;
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      auto named = [&](const Unlocked& u) { return u.directory == dir; };
      if (std::none_of(unlocked_.begin(), unlocked_.end(), named))
        unlocked_.push_back({dir, std::strerror(errno)});
      if (fd >= 0) ::close(fd);
      continue;
    }
    Candidate candidate{
        fd, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}, dir};
    auto same = [&](const Candidate& c) { return c.id == candidate.id; };
    if (std::any_of(candidates.begin(), candidates.end(), same)) {
      ::close(fd);
    } else {
      candidates.push_back(std::move(candidate));
    }
  }
  std::sort(candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.id < b.id; });
  const std::uint64_t deadline = NowMs() + wait_ms;
  int result = 0;
  for (const Candidate& c : candidates) {
    if (result == 0) result = LockOne(c, deadline, held_, unlocked_);
    if (result != 0) ::close(c.fd);
  }
  if (result != 0) Release();
  return result;
}

void WriterLocks::Release() {
  // Closing the last descriptor of the open directory drops its lock.
  for (int fd : held_) ::close(fd);
  held_.clear();
}

}  // namespace pc::dos
