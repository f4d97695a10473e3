/*
 * Sorts a path by what stat calls say of it, without opening it, so a FIFO with no writer cannot
 * block the look, and then words the result for a message.
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

namespace pc::dos {

FileKind KindOf(const std::string& path) {
  struct stat entry {};
  // Any failure counts as missing, so a name behind a directory that may not be searched gives
  // kMissing too.
  if (::lstat(path.c_str(), &entry) != 0) return {};
  FileKind kind;
  kind.link = S_ISLNK(entry.st_mode);
  // The link flag is taken first because stat overwrites the entry with the target's, which the
  // tests below then sort. A loop of links fails here as well and counts as dangling.
  if (kind.link && ::stat(path.c_str(), &entry) != 0) {
    kind.kind = FileKind::Kind::kDanglingLink;
    return kind;
  }
  if (S_ISREG(entry.st_mode)) {
    kind.kind = FileKind::Kind::kFile;
    kind.size = static_cast<std::int64_t>(entry.st_size);
  } else if (S_ISDIR(entry.st_mode)) {
    kind.kind = FileKind::Kind::kDirectory;
  } else if (S_ISFIFO(entry.st_mode)) {
    kind.kind = FileKind::Kind::kFifo;
  } else if (S_ISSOCK(entry.st_mode)) {
    kind.kind = FileKind::Kind::kSocket;
  } else if (S_ISCHR(entry.st_mode)) {
    kind.kind = FileKind::Kind::kCharacterDevice;
  } else if (S_ISBLK(entry.st_mode)) {
    kind.kind = FileKind::Kind::kBlockDevice;
  } else {
    kind.kind = FileKind::Kind::kOther;
  }
  return kind;
}

std::string KindName(const FileKind& kind) {
  const char* name = nullptr;
  switch (kind.kind) {
    case FileKind::Kind::kMissing:
    // Empty even when a link leads to the regular file.
    case FileKind::Kind::kFile: return {};
    case FileKind::Kind::kDanglingLink: return "a link to nothing";
    case FileKind::Kind::kDirectory: name = "a directory"; break;
    case FileKind::Kind::kFifo: name = "a FIFO"; break;
    case FileKind::Kind::kSocket: name = "a socket"; break;
    case FileKind::Kind::kCharacterDevice: name = "a character device"; break;
    case FileKind::Kind::kBlockDevice: name = "a block device"; break;
    case FileKind::Kind::kOther: name = "no regular file"; break;
  }
  // Each case that breaks has set the name; a link to /dev/null gives "a link to a character
  // device".
  return kind.link ? std::string("a link to ") + name : std::string(name);
}

}  // namespace pc::dos
