// DOS services mapped onto Unix: directories, files, environment, country,
// date and disk space. There are no drive letters: a path is absolute from /.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

// The current directory's full name; where it is too long to be had, $PWD
// when that names this directory, else "." (the directory itself).
std::string CurrentDirectory();
// Keeps the current directory open, so that ReturnToStartDirectory can go
// back to it whatever its name; false when it cannot be opened.
bool KeepStartDirectory();
bool ReturnToStartDirectory();
// A directory's identity (device and inode), to tell the same directory
// under two names; nullopt when `dir` ("" the current one) is no directory.
struct FileId {
  std::uint64_t device = 0, inode = 0;
  auto operator<=>(const FileId&) const = default;
};
std::optional<FileId> DirectoryId(const std::string& dir);
// Changes the current directory; false when it is not a directory we can enter.
bool ChangeDirectory(const std::string& path);
// True for an existing directory (following links).
bool IsDirectory(const std::string& path);
// True for an existing regular file (following links).
bool FileExists(const std::string& path);
// Expands a name to a full path from the current directory, resolving "."
// and ".." textually; the name's case is kept. Where the current directory
// is known only as ".", the result stays relative to it.
std::string FullPath(const std::string& name);
// Where a name finally leads, links followed (even a dangling last one):
// the directory the target lies in ("." for a bare name) and its own name.
struct FinalPlace {
  std::string directory, name;
};
FinalPlace FinalPlaceOf(const std::string& path);
// Joins a directory and a name with '/'.
std::string JoinPath(const std::string& dir, const std::string& name);
// The names in a directory (no "." or "..") that `keep` accepts (all when it
// is empty), in the order the system gives. Only the kept names are held: a
// directory along PATH can have thousands.
std::vector<std::string> ListDirectory(const std::string& dir,
                                       const std::function<bool(std::string_view)>& keep = {});

// A path as the screen shows it: its bytes read in the locale's character
// set (UTF-8 or ASCII), each character code page 437 has as that byte,
// every other one as '?'. The path itself stays as it is for storing.
std::string PathForDisplay(std::string_view path);

// The program's environment: a copy of the process environment taken at boot,
// which the program (and tests) read and replace.
std::optional<std::string> GetEnv(std::string_view name);
void SetEnv(std::string_view name, std::string_view value);
void UnsetEnv(std::string_view name);
std::vector<std::string> Environment();  // "NAME=value" entries

// The operating system's country code from the locale (LC_ALL, else LC_CTYPE,
// else LANG of the environment above); 0 when it cannot be had.
int CountryCode();

struct Date {
  int year = 1993, month = 9, day = 26, day_of_week = 0;  // 0 = Sunday
};
// The system date: the real one on the terminal; on the headless PC a fixed
// day (26 September 1993) unless a test sets another.
Date GetDate();
void SetDate(const Date& date);
void UseSystemDate();

// Free bytes on the file system holding `path`; -1 when unknown.
std::int64_t DiskFree(const std::string& path);

// Whole-file services that never leave half a file behind. Each returns 0 or
// a DOS/run-time error number (2 not found, 3 path not found, 5 access
// denied, 80 file exists, 100 short read, 101 write failure).
constexpr int kFileExists = 80;
int ReadFileExact(const std::string& path, void* buffer, std::size_t bytes);
// The size of the regular file `path` names; nullopt for anything else.
std::optional<std::uint64_t> FileSize(const std::string& path);
// Opens for reading and writing as DOS's "reset" of a typed file would:
// access denied when the file cannot be written.
int CheckReadWrite(const std::string& path);

struct WriteOptions {
  // Only a new file: it is made by a link of the finished temporary, which
  // fails where any file has appeared under the name meanwhile (80).
  bool create_only = false;
  // Called just before the new bytes go to disk: before the rename, or
  // before the in-place write.
  std::function<void()> before_write;
};
// Writes the bytes to a temporary file beside the target (named after it:
// "." + its name + "." + six random characters), flushes it to disk and
// renames it over the target (replacing a link's target, not the link),
// keeping the old file's mode, owner and group. Where the old file has more
// than one name, its owner cannot be kept, or no file can be made beside it,
// the old file is written in place: its bytes are written over from the
// start, flushed, and only then is a longer file cut to the new length and
// flushed again, so that at every moment it holds a whole record, the old
// one or the new. Anything but a regular file standing under the name is
// refused (5).
int WriteFileAtomic(const std::string& path, const void* data, std::size_t bytes,
                    const WriteOptions& options = {});
// Removes the temporaries a killed writer of `name` left in `dir`: regular
// files (not links) named as WriteFileAtomic names them, no bigger than
// `max_bytes`. Only for a writer whose lock keeps every other writer of the
// file out, since a live writer's temporary looks the same.
void RemoveStaleTemporaries(const std::string& dir, const std::string& name, std::size_t max_bytes);

void ResetDos(const std::vector<std::string>& environment);

}  // namespace pc::dos
