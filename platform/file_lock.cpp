#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/bios.h"
#include "platform/device.h"

namespace pc::dos {
namespace {

// Short enough that a writer waiting behind a quick one hardly notices,
// long enough that a wait of seconds costs few wake-ups.
constexpr unsigned kRetryMs = 10;

// File systems (statfs's f_type) on which a directory's lock is granted by
// this machine alone, while a regular file's record lock goes to the server.
constexpr std::array<std::uint32_t, 12> kRemoteFileSystems = {
    0x6969,      // NFS
    0x517B,      // SMB
    0xFF534D42,  // CIFS
    0xFE534D42,  // SMB2
    0x5346414F,  // AFS
    0x73757245,  // Coda
    0x00C36400,  // Ceph
    0x01021997,  // 9P
    0x65735546,  // FUSE (sshfs and the like)
    0x01161970,  // GFS2
    0x7461636F,  // OCFS2
    0x0BD00BD0,  // Lustre
};

// Mount options that keep even a file's lock on this machine.
bool LocksStayLocal(std::string_view option) {
  return option == "nolock" || option == "local_lock=posix" || option == "local_lock=all";
}

std::uint64_t NowMs() { return CurrentDevice().NowMs(); }

bool RemoteFileSystem(const std::string& dir) {
  struct statfs fs;
  if (::statfs(dir.c_str(), &fs) != 0) return false;
  auto type = static_cast<std::uint32_t>(fs.f_type);
  return std::find(kRemoteFileSystems.begin(), kRemoteFileSystems.end(), type) != kRemoteFileSystems.end();
}

// The option of the mount holding `device` that keeps its locks on this
// machine, if any.
std::string LocalLockOption(dev_t device) {
  std::string text;
  if (const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC); fd >= 0) {
    char chunk[4096];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
      text.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
  }
  return LocalLockOptionIn(text, std::to_string(major(device)) + ":" + std::to_string(minor(device)));
}

FileId IdOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

using Object = FileLocks::Object;

enum class Try { kTaken, kBusy, kUnlockable };

struct Attempt {
  Try result;
  int error = 0;
};

Attempt TryDirectory(int fd, FileLocks::Mode mode) {
  const int operation = (mode == FileLocks::Mode::kShared ? LOCK_SH : LOCK_EX) | LOCK_NB;
  for (;;) {
    if (::flock(fd, operation) == 0) return {Try::kTaken};
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return {Try::kBusy};
    return {Try::kUnlockable, errno};
  }
}

Attempt TryFile(int fd, FileLocks::Mode mode) {
  if (CurrentLockSeam() == LockSeam::kNoFileLocks) return {Try::kUnlockable, ENOLCK};
  struct flock whole {};
  whole.l_type = mode == FileLocks::Mode::kShared ? F_RDLCK : F_WRLCK;
  whole.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &whole) == 0) return {Try::kTaken};
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return {Try::kBusy};
    return {Try::kUnlockable, errno};
  }
}

}  // namespace

std::string LocalLockOptionIn(std::string_view mountinfo, std::string_view device_numbers) {
  // Words split with string views: the C++ streams would bring their locale
  // machinery into the program's start for this one look.
  auto split = [](std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0; at <= text.size();) {
      const std::size_t end = std::min(text.find(by, at), text.size());
      if (end > at) parts.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return parts;
  };
  for (std::string_view line : split(mountinfo, '\n')) {
    const std::vector<std::string_view> words = split(line, ' ');
    if (words.size() < 3 || words[2] != device_numbers) continue;
    // Both the mount's own options and its file system's count.
    for (std::size_t w = 3; w < words.size(); ++w)
      for (std::string_view option : split(words[w], ','))
        if (LocksStayLocal(option)) return std::string(option);
  }
  return {};
}

LockSeam CurrentLockSeam() {
  auto seam = GetEnv("TOVECFG_LOCK_SEAM");
  if (!seam) return LockSeam::kNone;
  if (*seam == "remote-directories") return LockSeam::kRemoteDirectories;
  if (*seam == "no-file-locks") return LockSeam::kNoFileLocks;
  return LockSeam::kNone;
}

FileTarget TargetOf(const std::string& path) {
  FinalPlace place = FinalPlaceOf(path);
  FileTarget target{path, place.directory, place.name, DirectoryId(place.directory), {}, 0, false};
  target.remote = CurrentLockSeam() != LockSeam::kNone || RemoteFileSystem(place.directory);
  struct stat st;
  // A network client may answer a stat from the names it keeps; an open
  // asks the server what the name leads to now (a file this user may not
  // read is looked at as the stat says).
  const int fd = target.remote ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
  const bool seen = fd >= 0 ? ::fstat(fd, &st) == 0 : ::stat(path.c_str(), &st) == 0;
  if (fd >= 0) ::close(fd);
  if (!seen) return target;
  if (S_ISREG(st.st_mode)) {
    target.file_id = IdOf(st);
    target.links = st.st_nlink;
  }
  return target;
}

// One wait over all of a Take's locks: its deadline, and whether the user
// has been told of it.
struct LockWait {
  std::uint64_t start_ms;
  std::uint64_t deadline_ms;
  const std::function<void(bool)>& waiting;
  bool told = false;
};

namespace {

// Tries the lock until it is taken, cannot be had, or the wait is over.
Attempt WaitFor(int fd, bool file, FileLocks::Mode mode, LockWait& wait) {
  for (;;) {
    Attempt attempt = file ? TryFile(fd, mode) : TryDirectory(fd, mode);
    if (attempt.result != Try::kBusy || NowMs() >= wait.deadline_ms) return attempt;
    if (!wait.told && wait.waiting && NowMs() - wait.start_ms >= kLongLockWaitMs) {
      wait.told = true;
      wait.waiting(true);
    }
    Delay(kRetryMs);
  }
}

int OpenFlags(const Object& object, FileLocks::Mode mode) {
  if (!object.file) return O_CLOEXEC | O_RDONLY | O_DIRECTORY;
  return O_CLOEXEC | O_NONBLOCK | (mode == FileLocks::Mode::kShared ? O_RDONLY : O_RDWR);
}

}  // namespace

void FileLocks::NoteUnlocked(const std::string& what, const std::string& reason) {
  auto named = [&](const Unlocked& u) { return u.directory == what; };
  if (std::none_of(unlocked_.begin(), unlocked_.end(), named)) unlocked_.push_back({what, reason});
}

// Each directory and file once, as the targets name them (OpenObjects puts
// them in order).
std::vector<FileLocks::Object> FileLocks::ObjectsOf(const std::vector<FileTarget>& targets) {
  std::vector<Object> objects;
  auto add = [&](const FileId& id, const std::string& path, bool file, bool remote) {
    auto same = [&](const Object& o) { return o.id == id; };
    if (std::none_of(objects.begin(), objects.end(), same)) objects.push_back({id, path, file, remote});
  };
  for (const FileTarget& target : targets) {
    if (!target.directory_id) {
      NoteUnlocked(target.directory, std::strerror(ENOENT));
      continue;
    }
    add(*target.directory_id, target.directory, false, target.remote);
    if (target.NeedsFileLock()) add(*target.file_id, target.path, true, target.remote);
  }
  return objects;
}

// Opens every object before the first lock is taken, so that the locks go
// in the order of what the descriptors hold: a name another writer has
// replaced since it was looked at must not be locked in its old place in
// the order, or two writers could each hold what the other waits for.
std::vector<FileLocks::Opened> FileLocks::OpenObjects(const std::vector<Object>& objects, Mode mode) {
  std::vector<Opened> opened;
  for (const Object& object : objects) {
    const int fd = ::open(object.path.c_str(), OpenFlags(object, mode));
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
      // A file this writer may not open it may not write either: the
      // write's own check says so, no lock is missed.
      if (!object.file) NoteUnlocked(object.path, std::strerror(errno));
      if (fd >= 0) ::close(fd);
      tried_.push_back(object.id);
      continue;
    }
    // What the lock covers is what the descriptor holds.
    tried_.push_back(IdOf(st));
    auto same = [&](const Opened& o) { return o.id == IdOf(st); };
    if (std::any_of(opened.begin(), opened.end(), same)) {
      ::close(fd);
      continue;
    }
    opened.push_back({object, fd, IdOf(st)});
  }
  std::sort(opened.begin(), opened.end(), [](const Opened& a, const Opened& b) { return a.id < b.id; });
  return opened;
}

// 0, or kLockViolation when another kept the lock past the wait. Takes the
// descriptor: it is held with the lock or closed.
int FileLocks::LockOpened(const Opened& opened, Mode mode, LockWait& wait) {
  const Object& object = opened.object;
  if (!object.file && CurrentLockSeam() == LockSeam::kRemoteDirectories) {
    held_.push_back({opened.fd, opened.id, false});
    return 0;
  }
  Attempt attempt = WaitFor(opened.fd, object.file, mode, wait);
  if (attempt.result == Try::kTaken) {
    held_.push_back({opened.fd, opened.id, true});
    // Only a network mount keeps its locks local by an option; its device
    // is the one the descriptor holds.
    if (!object.file && object.remote) {
      if (std::string option = LocalLockOption(static_cast<dev_t>(opened.id.device)); !option.empty())
        NoteUnlocked(object.path, "mounted " + option);
    }
    return 0;
  }
  ::close(opened.fd);
  if (attempt.result == Try::kUnlockable) {
    NoteUnlocked(object.path, std::strerror(attempt.error));
    return 0;
  }
  blocked_ = object.path;
  return kLockViolation;
}

int FileLocks::Take(const std::vector<FileTarget>& targets, Mode mode, std::uint64_t deadline_ms,
                    const std::function<void(bool)>& waiting) {
  Release();
  unlocked_.clear();
  tried_.clear();
  blocked_.clear();
  LockWait wait{NowMs(), deadline_ms, waiting};
  int result = 0;
  const std::vector<Opened> opened = OpenObjects(ObjectsOf(targets), mode);
  std::size_t next = 0;
  while (result == 0 && next < opened.size()) result = LockOpened(opened[next++], mode, wait);
  for (; next < opened.size(); ++next) ::close(opened[next].fd);
  if (wait.told) waiting(false);
  if (result != 0) {
    Release();
    tried_.clear();
  }
  return result;
}

void FileLocks::Release() {
  // Closing the last descriptor of an open description drops its lock.
  for (const Held& held : held_) ::close(held.fd);
  held_.clear();
}

bool FileLocks::Covers(const FileTarget& target) const {
  auto tried = [&](const FileId& id) { return std::find(tried_.begin(), tried_.end(), id) != tried_.end(); };
  if (!target.directory_id) {
    return std::any_of(unlocked_.begin(), unlocked_.end(),
                       [&](const Unlocked& u) { return u.directory == target.directory; });
  }
  if (!tried(*target.directory_id)) return false;
  return !target.NeedsFileLock() || tried(*target.file_id);
}

bool FileLocks::ExcludesEveryWriterIn(const FileTarget& target) const {
  if (target.remote || !target.directory_id) return false;
  auto noted = [&](const Unlocked& u) { return u.directory == target.directory; };
  if (std::any_of(unlocked_.begin(), unlocked_.end(), noted)) return false;
  return std::any_of(held_.begin(), held_.end(),
                     [&](const Held& h) { return h.real && h.id == *target.directory_id; });
}

}  // namespace pc::dos
