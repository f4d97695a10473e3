// File-system probes for the config tests, which keep clear of the system's
// headers: this fixture is the one file beside them that includes them.
#pragma once

#include <filesystem>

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
