#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "platform/write_all.h"

namespace pc::dos {
namespace {

struct DosState {
  std::vector<std::pair<std::string, std::string>> environment;
  bool system_date = false;
  Date date;
};

DosState& State() {
  static DosState state;
  return state;
}

// DOS error numbers for the failures of opening or creating a file.
int OpenError(int err) {
  switch (err) {
    case ENOENT:
      return 2;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return 3;
    case EMFILE:
    case ENFILE:
      return 4;
    default:
      return 5;  // EACCES, EPERM, EROFS, EISDIR and the rest: access denied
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

}  // namespace

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return "/";
  return buffer;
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

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string FullPath(const std::string& name) {
  std::string path = !name.empty() && name.front() == '/' ? name : JoinPath(CurrentDirectory(), name);
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string full;
  for (const auto& part : parts) full += "/" + part;
  return full.empty() ? "/" : full;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (dirent* entry = ::readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(d);
  return names;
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
  for (const auto& [key, value] : State().environment) entries.push_back(key + "=" + value);
  return entries;
}

int CountryCode() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    auto value = GetEnv(name);
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  static const std::pair<const char*, int> kCountries[] = {
      {"de_DE", 49}, {"fr_FR", 33}, {"fr_CA", 2}, {"es_ES", 34},
      {"it_IT", 39}, {"en_GB", 44}, {"ru_RU", 7},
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

int WriteFileAtomic(const std::string& path, const void* data, std::size_t bytes) {
  std::string target = FinalTarget(path);
  std::string dir = DirectoryOf(target);
  std::string temp = JoinPath(dir, ".tovecfg-XXXXXX");
  Fd fd(::mkstemp(temp.data()));
  if (!fd.ok()) return OpenError(errno);
  // The new file keeps the old one's permissions; a new name gets what a
  // plain create would give it (mkstemp makes it private).
  struct stat old;
  mode_t mode = 0666 & ~CurrentUmask();
  if (::stat(target.c_str(), &old) == 0) mode = old.st_mode & 07777;
  bool ok = ::fchmod(fd.get(), mode) == 0 && WriteAll(fd.get(), data, bytes) &&
            ::fsync(fd.get()) == 0;
  ok = fd.Close() == 0 && ok;
  if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
    ::unlink(temp.c_str());
    return 101;
  }
  Fd dir_fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir_fd.ok()) ::fsync(dir_fd.get());
  return 0;
}

void ResetDos(std::vector<std::string> environment) {
  State() = DosState{};
  for (const auto& entry : environment) {
    auto eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    State().environment.emplace_back(entry.substr(0, eq), entry.substr(eq + 1));
  }
}

}  // namespace pc::dos
