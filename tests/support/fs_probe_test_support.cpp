#include "tests/support/fs_probe_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

bool MakeFifo(const std::filesystem::path& path) { return mkfifo(path.c_str(), 0644) == 0; }

DirectoryOpens::DirectoryOpens(const std::filesystem::path& dir)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN | IN_CLOSE_NOWRITE);
}

DirectoryOpens::~DirectoryOpens() {
  if (fd_ >= 0) close(fd_);
}

// The events are queued when the open happens, so they are all here now.
// Identical events in a row are folded into one: the closes between the
// opens keep each open an event of its own.
int DirectoryOpens::Count() {
  int opens = 0;
  alignas(inotify_event) char buffer[4096];
  for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
    for (ssize_t at = 0; at < n;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if ((event.mask & IN_OPEN) && event.len == 0) ++opens;  // the directory itself, not an entry
      at += static_cast<ssize_t>(sizeof event + event.len);
    }
  }
  return opens;
}

OtherWritersLock::OtherWritersLock(const std::filesystem::path& dir) : dir_(dir) {}

OtherWritersLock::~OtherWritersLock() { Release(); }

bool OtherWritersLock::Take() {
  Release();
  if (std::filesystem::is_directory(dir_)) {
    fd_ = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ >= 0 && flock(fd_, LOCK_EX | LOCK_NB) == 0) return true;
  } else {
    fd_ = open(dir_.c_str(), O_RDWR | O_CLOEXEC);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (fd_ >= 0 && fcntl(fd_, F_OFD_SETLK, &whole) == 0) return true;
  }
  Release();
  return false;
}

void OtherWritersLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool DirectoryUnlocked(const std::filesystem::path& dir) { return OtherWritersLock(dir).Take(); }

int StatusOfChild(const std::function<int()>& work) {
  pid_t child = fork();
  if (child == 0) _exit(work());
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void KillThisProcess() {
  kill(getpid(), SIGKILL);
  _exit(127);
}
