// The launcher's swap file: created so that nothing planted under its name
// can redirect the writes, read and written in pieces, and removed.
#pragma once

#include <cstddef>
#include <string>

namespace pc::swapfile {

// Removes whatever entry has the name (a link is unlinked, never followed),
// then creates a fresh private file (mode 0600, not inherited by a child).
// A handle >= 0, or -1: a directory stands there, or something appeared
// there again, or the file cannot be made.
int Create(const std::string& path);
// To the start of the file.
bool Rewind(int handle);
// Bytes written or read (a short count at the end or on a full disk), -1 on error.
long Write(int handle, const void* data, std::size_t bytes);
long Read(int handle, void* data, std::size_t bytes);
// Pushes what was written out to the file system.
bool Flush(int handle);
void Close(int handle);
void Delete(const std::string& path);

// For tests: the next write fails.
void FailNextWrite();
// Forgets an armed failure (at boot).
void ResetSwapFile();

}  // namespace pc::swapfile
