/*
 * Makes private directories and files through POSIX calls, trying the TMPDIR of the DOS
 * environment before the fallback held in State.
 */
#include "platform/private_dir.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/dos.h"
#include "platform/write_all.h"

namespace pc {
namespace {

struct PrivateDirState {
  std::string fallback = "/tmp";
};

PrivateDirState& State() {
  static PrivateDirState state;
  return state;
}

std::string MakeUnder(const std::string& base, const std::string& prefix) {
  std::string pattern = dos::JoinPath(base, prefix + "XXXXXX");
  // mkdtemp writes the chosen name over the six X's, so it needs a writable, zero-terminated copy.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (mkdtemp(name.data()) == nullptr) return {};  // mkdtemp makes it 0700
  return name.data();
}

}  // namespace

void ResetPrivateDirectories(const std::string& fallback) { State() = PrivateDirState{fallback}; }

std::string MakePrivateDirectory(const std::string& prefix) {
  std::string tmpdir = dos::GetEnv("TMPDIR").value_or("");
  if (!tmpdir.empty())
    if (std::string made = MakeUnder(tmpdir, prefix); !made.empty()) return made;
  return MakeUnder(State().fallback, prefix);
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
  // O_EXCL makes an existing path, even a dangling symbolic link, a failure instead of writing
  // through it.
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text.data(), text.size());
  // close comes first so that the descriptor is released even after a failed write; an error from
  // either gives false.
  return close(fd) == 0 && ok;
}

void RemovePath(const std::string& path) {
  // Linux answers EISDIR when unlink is given a directory; rmdir then removes it only if it is
  // empty.
  if (unlink(path.c_str()) != 0 && errno == EISDIR) rmdir(path.c_str());
}

}  // namespace pc
