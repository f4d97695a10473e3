// What stands under a name in the file system, for a message that says why
// no configuration file was found there or why it could not be read.
#pragma once

#include <cstdint>
#include <string>

namespace pc::dos {

struct FileKind {
  enum class Kind {
    kMissing,
    kFile,
    kDirectory,
    kFifo,
    kSocket,
    kCharacterDevice,
    kBlockDevice,
    kDanglingLink,  // a symbolic link whose target is not there
    kOther,
  };
  Kind kind = Kind::kMissing;
  bool link = false;      // a symbolic link leads to it
  std::int64_t size = 0;  // of a regular file
};
// The kind of what `path` names, its links followed.
FileKind KindOf(const std::string& path);
// "a directory", "a FIFO", "a link to a character device", "a dangling
// link" ...; empty for a regular file or nothing.
std::string KindName(const FileKind& kind);

}  // namespace pc::dos
