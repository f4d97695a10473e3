#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/cp437.h"
#include "platform/temp_files.h"
#include "platform/write_all.h"

namespace pc::dos {
namespace {

struct DosState {
  std::vector<std::pair<std::string, std::string>> environment;
  bool system_date = false;
  Date date;
  // The start directory as an open handle: returning to it works even where
  // its name is too long to pass to chdir.
  int start_dir_fd = -1;
};

DosState& State() {
  static DosState state;
  return state;
}

// DOS error numbers for the failures of opening or creating a file.
int OpenError(int err) {
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return 3;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5;  // EACCES, EPERM, EROFS, EISDIR and the rest: access denied
  }
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { Close(); }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  int Close() {
    int rc = 0;
    if (fd_ >= 0) rc = ::close(fd_);
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

// The locale's name as the environment gives it (LC_ALL, else LC_CTYPE,
// else LANG).
std::string LocaleName() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    auto value = GetEnv(name);
    if (value && !value->empty()) return *value;
  }
  return {};
}

bool Utf8Locale() {
  std::string name = LocaleName();
  for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// Whether the absolute `path` names the current directory. It is walked a
// name at a time: as a whole it may be too long to pass to the system.
bool NamesCurrentDirectory(const std::string& path) {
  if (!path.starts_with('/')) return false;
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (std::size_t start = 1; fd >= 0 && start < path.size();) {
    std::size_t end = std::min(path.find('/', start), path.size());
    std::string part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ::close(fd);
    fd = next;
  }
  if (fd < 0) return false;
  struct stat named, here;
  bool same = ::fstat(fd, &named) == 0 && ::stat(".", &here) == 0 && named.st_dev == here.st_dev &&
              named.st_ino == here.st_ino;
  ::close(fd);
  return same;
}

// A temporary file of ours: held for the signal handlers while it exists,
// removed when it goes out of scope unless it was renamed into place.
class HeldTemp {
 public:
  explicit HeldTemp(std::string path) : path_(std::move(path)), token_(HoldTempPath(path_, false)) {}
  HeldTemp(const HeldTemp&) = delete;
  HeldTemp& operator=(const HeldTemp&) = delete;
  ~HeldTemp() {
    if (!renamed_) ::unlink(path_.c_str());
    DropTempPath(token_);
  }
  void Renamed() { renamed_ = true; }

 private:
  std::string path_;
  int token_;
  bool renamed_ = false;
};

std::string DirectoryOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// umask can only be read by setting it; put straight back.
mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// The file a path finally names: links followed, even a dangling last one.
std::string FinalTarget(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buffer[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0) return path;
    std::string target(buffer, static_cast<std::size_t>(n));
    path = target.front() == '/' ? target : JoinPath(DirectoryOf(path), target);
  }
  return path;
}

// The bytes written over the old ones from the start, then a longer file
// cut: not atomic, so only for a file a replacement would lose something of
// (its other names, its owner) or cannot be made beside (a directory we
// may not write). Nothing is cut before the new record is on disk, so a
// writer stopped anywhere leaves a whole record, the old or the new.
int WriteInPlace(const std::string& target, const void* data, std::size_t bytes,
                 const WriteOptions& options) {
  Fd fd(::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.ok()) return OpenError(errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return 5;
  if (options.before_write) options.before_write();
  bool ok = WriteAll(fd.get(), data, bytes) && ::fsync(fd.get()) == 0;
  if (ok && ::fstat(fd.get(), &st) == 0 && static_cast<std::uint64_t>(st.st_size) > bytes) {
    ok = ::ftruncate(fd.get(), static_cast<off_t>(bytes)) == 0 && ::fsync(fd.get()) == 0;
  }
  ok = fd.Close() == 0 && ok;
  return ok ? 0 : 101;
}

// Whether the new file could be given the old one's owner and group.
bool KeepOwner(int fd, const struct stat& old) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return false;
  if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return true;
  return ::fchown(fd, old.st_uid, old.st_gid) == 0;
}

std::string NameOf(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTempMark = "XXXXXX";

// "." + the file's name + "." + mkstemp's six characters.
std::string TemporaryPrefix(const std::string& name) { return "." + name + "."; }

// Puts the finished temporary in place: renamed over the target, or, for a
// file that must be new, linked under its name (which refuses a file that
// has appeared meanwhile), the temporary's own name then removed.
int PutInPlace(const std::string& temp, const std::string& target, const WriteOptions& options) {
  auto rename = [&] { return ::rename(temp.c_str(), target.c_str()) == 0 ? 0 : 101; };
  if (!options.create_only) return rename();
  if (::link(temp.c_str(), target.c_str()) == 0) {
    ::unlink(temp.c_str());
    return 0;
  }
  if (errno == EEXIST) return kFileExists;
  // A file system without hard links (SMB without its Unix extensions):
  // the name is looked at once more, the nearest it offers.
  if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS) {
    struct stat st;
    return ::lstat(target.c_str(), &st) == 0 ? kFileExists : rename();
  }
  return 101;
}

// Writes the bytes to a temporary file beside the target, flushes it and
// renames it over the target. `old` is the target's state when it exists:
// its mode and owner carry over, and where they cannot, or no temporary file
// can be made, the old file is written in place.
int WriteReplacement(const std::string& target, const struct stat* old, const void* data, std::size_t bytes,
                     const WriteOptions& options) {
  std::string dir = DirectoryOf(target);
  std::string temp = JoinPath(dir, TemporaryPrefix(NameOf(target)) + std::string(kTempMark));
  Fd fd(::mkstemp(temp.data()));
  if (!fd.ok()) return old ? WriteInPlace(target, data, bytes, options) : OpenError(errno);
  HeldTemp held(temp);
  if (old && !KeepOwner(fd.get(), *old)) {
    fd.Close();
    return WriteInPlace(target, data, bytes, options);
  }
  // A new name gets what a plain create would give it (mkstemp makes it private).
  mode_t mode = old ? old->st_mode & 07777 : 0666 & ~CurrentUmask();
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), data, bytes) && ::fsync(fd.get()) == 0;
  ok = fd.Close() == 0 && ok;
  if (!ok) return 101;
  if (options.before_write) options.before_write();
  if (int code = PutInPlace(temp, target, options); code != 0) return code;
  held.Renamed();
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.ok()) ::fsync(dir_fd.get());
  return 0;
}

}  // namespace

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) != nullptr) return buffer;
  // Too deep for its name to be had: $PWD when the shell's name still names
  // this directory, else the directory itself, by its relative name.
  if (auto pwd = GetEnv("PWD"); pwd && NamesCurrentDirectory(*pwd)) return *pwd;
  return ".";
}

bool KeepStartDirectory() {
  DosState& s = State();
  if (s.start_dir_fd >= 0) ::close(s.start_dir_fd);
  // O_PATH: a directory we may enter but not list can still be returned to.
  s.start_dir_fd = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return s.start_dir_fd >= 0;
}

bool ReturnToStartDirectory() { return State().start_dir_fd >= 0 && ::fchdir(State().start_dir_fd) == 0; }

std::optional<FileId> DirectoryId(const std::string& dir) {
  struct stat st;
  if (::stat(dir.empty() ? "." : dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

bool ChangeDirectory(const std::string& path) { return !path.empty() && ::chdir(path.c_str()) == 0; }

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

FinalPlace FinalPlaceOf(const std::string& path) {
  std::string target = FinalTarget(path);
  auto slash = target.rfind('/');
  return {DirectoryOf(target), slash == std::string::npos ? target : target.substr(slash + 1)};
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string FullPath(const std::string& name) {
  std::string path = !name.empty() && name.front() == '/' ? name : JoinPath(CurrentDirectory(), name);
  const bool relative = path.front() != '/';
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (relative) {
        parts.push_back(part);  // above the relative name's start: kept
      }
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const auto& part : parts) full += (full.empty() && relative ? "" : "/") + part;
  if (full.empty()) return relative ? "." : "/";
  return full;
}

std::vector<std::string> ListDirectory(const std::string& dir,
                                       const std::function<bool(std::string_view)>& keep) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != ".." && (!keep || keep(name))) names.emplace_back(name);
  }
  ::closedir(d);
  return names;
}

std::string PathForDisplay(std::string_view path) {
  const bool utf8 = Utf8Locale();
  std::string shown;
  for (std::size_t at = 0; at < path.size();) {
    auto byte = static_cast<unsigned char>(path[at]);
    if (byte < 0x80) {
      shown += static_cast<char>(byte);
      ++at;
      continue;
    }
    Utf8 u = utf8 ? DecodeUtf8(path.substr(at)) : Utf8{Utf8::kBad};
    shown += static_cast<char>(u.status == Utf8::kOk ? UnicodeToCp437(u.cp) : '?');
    at += u.status == Utf8::kOk ? u.length : 1;
  }
  return shown;
}

std::optional<std::string> GetEnv(std::string_view name) {
  for (const auto& [key, value] : State().environment)
    if (key == name) return value;
  return std::nullopt;
}

void SetEnv(std::string_view name, std::string_view value) {
  for (auto& [key, old] : State().environment) {
    if (key == name) {
      old = value;
      return;
    }
  }
  State().environment.emplace_back(std::string(name), std::string(value));
}

void UnsetEnv(std::string_view name) {
  std::erase_if(State().environment, [&](const auto& entry) { return entry.first == name; });
}

std::vector<std::string> Environment() {
  std::vector<std::string> entries;
  for (const auto& [key, value] : State().environment)
    entries.push_back(std::string(key).append("=").append(value));
  return entries;
}

int CountryCode() {
  std::string locale = LocaleName();
  static const std::pair<const char*, int> kCountries[] = {
      {"de_DE", 49}, {"fr_FR", 33}, {"fr_CA", 2}, {"es_ES", 34}, {"it_IT", 39}, {"en_GB", 44}, {"ru_RU", 7},
  };
  std::string country = locale.substr(0, 5);
  for (const auto& [prefix, code] : kCountries)
    if (country == prefix) return code;
  return 0;
}

Date GetDate() {
  if (!State().system_date) return State().date;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return Date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday};
}

void SetDate(const Date& date) {
  State().system_date = false;
  State().date = date;
}

void UseSystemDate() { State().system_date = true; }

std::int64_t DiskFree(const std::string& path) {
  struct statvfs fs;
  if (::statvfs(path.c_str(), &fs) != 0) return -1;
  return static_cast<std::int64_t>(fs.f_bavail) * static_cast<std::int64_t>(fs.f_frsize);
}

int ReadFileExact(const std::string& path, void* buffer, std::size_t bytes) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) return OpenError(errno);
  auto* out = static_cast<std::uint8_t*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    ssize_t n = ::read(fd.get(), out + done, bytes - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EISDIR) return 5;
    if (n <= 0) return 100;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int CheckReadWrite(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  return fd.ok() ? 0 : OpenError(errno);
}

std::optional<std::uint64_t> FileSize(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

int WriteFileAtomic(const std::string& path, const void* data, std::size_t bytes,
                    const WriteOptions& options) {
  std::string target = FinalTarget(path);
  struct stat old;
  bool exists = ::stat(target.c_str(), &old) == 0;
  // A device, a FIFO or a directory standing under the name is not ours to replace.
  if (exists && !S_ISREG(old.st_mode)) return 5;
  if (exists && options.create_only) return kFileExists;
  if (!exists) return WriteReplacement(target, nullptr, data, bytes, options);
  // A second name would keep the old contents after a rename.
  if (old.st_nlink > 1) return WriteInPlace(target, data, bytes, options);
  return WriteReplacement(target, &old, data, bytes, options);
}

void RemoveStaleTemporaries(const std::string& dir, const std::string& name, std::size_t max_bytes) {
  const std::string prefix = TemporaryPrefix(name);
  auto temporary = [&](std::string_view entry) {
    return entry.size() == prefix.size() + kTempMark.size() && entry.starts_with(prefix);
  };
  for (const std::string& entry : ListDirectory(dir, temporary)) {
    std::string path = JoinPath(dir, entry);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<std::uint64_t>(st.st_size) <= max_bytes)
      ::unlink(path.c_str());
  }
}

void ResetDos(const std::vector<std::string>& environment) {
  if (State().start_dir_fd >= 0) ::close(State().start_dir_fd);
  State() = DosState{};
  for (const auto& entry : environment) {
    auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    State().environment.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
}

}  // namespace pc::dos
