// Writers' and readers' locks on the configuration files. Every writer
// holds, for exactly the span of its read, change and write, an exclusive
// advisory lock on the directory that holds each file's final target: the
// directory outlives the atomic rename (which replaces the file's inode)
// and the in-place write alike, a lock on it leaves nothing behind in the
// user's directory, and older copies of the program take it too.
//
// The directory's lock misses two kinds of writer, and for them the file is
// locked as a file as well, with a record lock of the open file description
// (a classic record lock would drop at any close of the file, and the
// program opens and closes it while it works):
//  - a file with more than one link, reached through another directory;
//  - a file on a file system where a directory's lock excludes only this
//    machine (NFS, SMB and the like): the server arbitrates the file's lock.
// Readers take the same locks shared. Everything one writer or reader locks
// is locked in one order (by FileId), each lock kind fixed per object.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos.h"

namespace pc::dos {

// DOS's "lock violation": another writer kept its lock past the wait.
constexpr int kLockViolation = 33;
// A lock wait longer than this is worth telling the user about.
constexpr unsigned kLongLockWaitMs = 1000;

// How the platform's locks behave, for tests: as on a file system whose
// directory locks exclude nothing seen from another client, or whose file
// locks are refused (ENOLCK). Read from the PC's environment variable
// TOVECFG_LOCK_SEAM ("remote-directories", "no-file-locks"), so a child
// process gets it too.
enum class LockSeam { kNone, kRemoteDirectories, kNoFileLocks };
LockSeam CurrentLockSeam();

// The option, in a /proc/self/mountinfo text, of the mount of the device
// "major:minor" that keeps even its file locks on this machine ("nolock",
// "local_lock=posix", "local_lock=all"); empty when there is none.
std::string LocalLockOptionIn(std::string_view mountinfo, std::string_view device_numbers);

// Where a name finally leads and what a lock on it must cover, taken in
// one look: the search hands it to the lock and the write together.
struct FileTarget {
  std::string path;       // the name as found (or to be made), for opening
  std::string directory;  // the directory the final target lies in
  std::string name;       // the final target's own name
  std::optional<FileId> directory_id;
  std::optional<FileId> file_id;  // when a regular file stands there
  std::uint64_t links = 0;
  // A directory lock excludes only this machine here.
  bool remote = false;
  bool NeedsFileLock() const { return file_id && (links > 1 || remote); }
};
FileTarget TargetOf(const std::string& path);

struct LockWait;  // one Take's wait, over all its locks

class FileLocks {
 public:
  enum class Mode { kShared, kExclusive };
  FileLocks() = default;
  ~FileLocks() { Release(); }
  FileLocks(const FileLocks&) = delete;
  FileLocks& operator=(const FileLocks&) = delete;

  // Locks each target's directory and, where it needs one, its file, each
  // object once (two locks on one object from one process would wait for
  // each other), in FileId order. Waits until `deadline_ms` of the PC's
  // clock for locks others hold; `waiting` (when set) hears true once the
  // wait has lasted kLongLockWaitMs and false when that wait ends. Returns
  // 0, or kLockViolation when one stayed held (then none is held and
  // blocked() names it). What cannot be locked at all (an unreadable
  // directory, a file system without locks) is left unlocked and listed in
  // unlocked(), as is a mount whose locks exclude only this machine.
  int Take(const std::vector<FileTarget>& targets, Mode mode, std::uint64_t deadline_ms,
           const std::function<void(bool)>& waiting = {});
  void Release();

  // Whether what a target needs locked is what was locked (or tried):
  // under the locks, a target looked at again must still be covered.
  bool Covers(const FileTarget& target) const;
  // Whether the lock of the target's directory keeps every other writer of
  // the directory out: held for real, on a local file system.
  bool ExcludesEveryWriterIn(const FileTarget& target) const;

  struct Unlocked {
    std::string directory;  // the directory, or the file, left unlocked
    std::string reason;
  };
  const std::vector<Unlocked>& unlocked() const { return unlocked_; }
  const std::string& blocked() const { return blocked_; }

  // One thing to lock: a directory (flock) or a file (a record lock of its
  // open description), as a target names it.
  struct Object {
    FileId id;
    std::string path;
    bool file;
    bool remote;  // as its target was looked at
  };

 private:
  // An object opened for its lock: `id` is what the descriptor holds, which
  // the name may have moved on to since the target was looked at.
  struct Opened {
    Object object;
    int fd;
    FileId id;
  };
  std::vector<Object> ObjectsOf(const std::vector<FileTarget>& targets);
  std::vector<Opened> OpenObjects(const std::vector<Object>& objects, Mode mode);
  int LockOpened(const Opened& opened, Mode mode, LockWait& wait);
  void NoteUnlocked(const std::string& what, const std::string& reason);

  struct Held {
    int fd;
    FileId id;
    bool real;  // a lock that excludes others (not a seam's stand-in)
  };
  std::vector<Held> held_;
  std::vector<FileId> tried_;  // every object locked or left unlocked
  std::vector<Unlocked> unlocked_;
  std::string blocked_;
};

}  // namespace pc::dos
