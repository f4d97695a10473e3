// Temporary paths the program owns, so that a fatal signal can remove them
// before the process ends.
#pragma once

#include <string_view>

namespace pc {

// Copies `path` into fixed storage; `directory` says it names a directory.
// Returns a token >= 0, or -1 when the storage is full or the path too long.
int HoldTempPath(std::string_view path, bool directory);

// Forgets a held path (the caller removed it or kept it); -1 is ignored.
void DropTempPath(int token);

// Removes every held path: files first (unlink), then directories (rmdir),
// longer names first so a held directory goes after what it holds.
// Async-signal-safe: the fatal-signal handlers call it.
void RemoveHeldTempPaths();

}  // namespace pc
