// Writers' locks: a writer of the configuration files holds, for exactly the
// span of its read, change and write, an exclusive advisory lock on the
// directory that holds each file's final target. The directory outlives the
// atomic rename (which replaces the file's inode) and the in-place write
// alike, is the same whichever link led to the file, and a lock on it leaves
// nothing behind in the user's directory.
#pragma once

#include <string>
#include <vector>

namespace pc::dos {

// DOS's "lock violation": another writer kept its lock past the wait.
constexpr int kLockViolation = 33;

class WriterLocks {
 public:
  WriterLocks() = default;
  ~WriterLocks() { Release(); }
  WriterLocks(const WriterLocks&) = delete;
  WriterLocks& operator=(const WriterLocks&) = delete;

  // Locks the directory of each path's final target (links followed), each
  // directory once: two locks on one directory from one process would wait
  // for each other. They are taken in a fixed order, so two writers after
  // the same pair never hold one each. Waits up to `wait_ms` in all, on the
  // PC's clock, for locks another writer holds. Returns 0, or
  // kLockViolation when one stayed held (then none is held). A directory
  // that cannot be locked at all (unreadable, or a file system without
  // locks) is left unlocked and listed in unlocked().
  int Take(const std::vector<std::string>& paths, unsigned wait_ms);
  void Release();

  struct Unlocked {
    std::string directory;
    std::string reason;
  };
  const std::vector<Unlocked>& unlocked() const { return unlocked_; }

 private:
  std::vector<int> held_;
  std::vector<Unlocked> unlocked_;
};

}  // namespace pc::dos
