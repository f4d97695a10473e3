// File-system probes for the tests: through them, those above the platform
// layer keep clear of the system's headers.
#pragma once

#include <filesystem>
#include <functional>

// Makes a FIFO at `path`; false when it cannot.
bool MakeFifo(const std::filesystem::path& path);

// Counts how often a directory is opened (listed), for tests that show a
// search reads each directory once.
class DirectoryOpens {
 public:
  explicit DirectoryOpens(const std::filesystem::path& dir);
  ~DirectoryOpens();
  DirectoryOpens(const DirectoryOpens&) = delete;
  DirectoryOpens& operator=(const DirectoryOpens&) = delete;
  // Opens of the directory since the last call.
  int Count();

 private:
  int fd_ = -1;
};

// Another writer's lock on a directory, or on a file as a file (a record
// lock of the open description), held as another process holds it (its
// own open description), until released.
class OtherWritersLock {
 public:
  explicit OtherWritersLock(const std::filesystem::path& dir_or_file);
  ~OtherWritersLock();
  OtherWritersLock(const OtherWritersLock&) = delete;
  OtherWritersLock& operator=(const OtherWritersLock&) = delete;
  // Takes the lock without waiting; false when someone else holds it.
  bool Take();
  void Release();

 private:
  std::filesystem::path dir_;
  int fd_ = -1;
};

// Whether nobody holds the lock on `dir` now.
bool DirectoryUnlocked(const std::filesystem::path& dir);

// Runs `work` in a forked child; how the child ended: its exit status, or
// -1 when a signal ended it.
int StatusOfChild(const std::function<int()>& work);
// Ends this process at once, as kill -9 would.
[[noreturn]] void KillThisProcess();
