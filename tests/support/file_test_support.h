// Test helpers for work on real files: a scratch directory that is the
// current directory for one test, whole-file bytes, both records as their
// byte tables give them, and protections that hold even for a privileged
// user.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/headless.h"

namespace testdir {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A record as the byte tables give it: zeros, with counted strings and raw
// bytes placed at their offsets.
struct Placed {
  std::size_t offset;
  std::string text;  // a counted string: length byte, then the characters
};
inline std::vector<std::uint8_t> RecordBytes(std::size_t size, std::initializer_list<Placed> strings) {
  std::vector<std::uint8_t> bytes(size, 0);
  for (const auto& [offset, text] : strings) {
    bytes.at(offset) = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
      bytes.at(offset + 1 + i) = static_cast<std::uint8_t>(text[i]);
  }
  return bytes;
}

// TOVE.CFG and ZUB.CFG transcribed from their byte tables (not made by the
// program's own writer): the default values except where a test passes
// others.
inline std::vector<std::uint8_t> EditorBytes(const std::string& file_name,
                                             const std::string& spell = "SS.EXE",
                                             std::uint16_t max_lines = 1024) {
  std::vector<std::uint8_t> bytes = RecordBytes(215, {{0, "TOVE Editor Configuration\n"},
                                                      {31, file_name},
                                                      {92, spell},
                                                      {135, ""},
                                                      {191, "No "},
                                                      {195, "No "},
                                                      {199, "Yes"},
                                                      {203, "Yes"},
                                                      {207, "No "},
                                                      {211, "Yes"}});
  bytes[133] = static_cast<std::uint8_t>(max_lines & 0xFF);
  bytes[134] = static_cast<std::uint8_t>(max_lines >> 8);
  return bytes;
}

inline std::vector<std::uint8_t> CommandBytes(const std::string& file_name,
                                              const std::string& item1 = "NONE") {
  return RecordBytes(386, {{0, "ZUB Command Configuration\n"},
                           {31, file_name},
                           {92, ""},
                           {133, "Not Defined!"},
                           {174, ""},
                           {215, "Not Defined!"},
                           {256, ""},
                           {297, "Not Defined!"},
                           {338, item1},
                           {354, "NONE"},
                           {370, "NONE"}});
}

// A fresh directory, current for the test's lifetime; the previous current
// directory comes back and everything below is removed afterwards.
class Scratch {
 public:
  Scratch() : previous_(fs::current_path()) {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("tcfg-" + std::to_string(random() % 1000000000u));
    fs::create_directories(root_);
    root_ = fs::canonical(root_);
    fs::current_path(root_);
  }
  ~Scratch() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    for (auto& entry : fs::recursive_directory_iterator(root_, ignored))
      if (!entry.is_symlink())
        fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(root_, ignored);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const fs::path& root() const { return root_; }
  fs::path Dir(const std::string& name) const {
    fs::create_directories(root_ / name);
    return root_ / name;
  }

 private:
  fs::path previous_;
  fs::path root_;
};

// Whether the process can still open `path` for writing (or reading):
// permission bits do not stop a privileged user.
inline bool CanWrite(const fs::path& path) {
  return std::fstream(path, std::ios::in | std::ios::out).is_open();
}
inline bool CanRead(const fs::path& path) { return std::ifstream(path).is_open(); }

// Kernel files that refuse writing (and reading) to everybody: stand-ins for
// a protected file where permission bits do not hold.
inline const fs::path kReadOnlyEverywhere = "/proc/sys/kernel/ostype";
inline const fs::path kUnreadableEverywhere = "/proc/sys/vm/compact_memory";

// Makes the file at `path` read-only; where the bits do not hold, replaces it
// with a link to a file nobody may write. False when neither can be had.
inline bool MakeReadOnly(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  if (!CanWrite(path)) return true;
  if (!fs::exists(kReadOnlyEverywhere)) return false;
  fs::remove(path);
  fs::create_symlink(kReadOnlyEverywhere, path);
  return !CanWrite(path);
}

inline bool MakeUnreadable(const fs::path& path) {
  fs::permissions(path, fs::perms::none);
  if (!CanRead(path)) return true;
  if (!fs::exists(kUnreadableEverywhere)) return false;
  fs::remove(path);
  fs::create_symlink(kUnreadableEverywhere, path);
  return !CanRead(path);
}

// While alive, the permission bits bind this thread even when it runs as
// root: the capabilities that pass over them leave its effective set (they
// stay permitted, so the end of the scope takes them back). Capabilities
// belong to a thread, and the code under test runs on the test's own.
class PermissionBitsBind {
 public:
  PermissionBitsBind() {
    if (Capabilities(SYS_capget, saved_) != 0) return;
    std::array<__user_cap_data_struct, 2> bound = saved_;
    bound[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = Capabilities(SYS_capset, bound) == 0;
  }
  ~PermissionBitsBind() {
    if (dropped_) Capabilities(SYS_capset, saved_);
  }
  PermissionBitsBind(const PermissionBitsBind&) = delete;
  PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;

 private:
  static long Capabilities(long call, std::array<__user_cap_data_struct, 2>& data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(call, &header, data.data());
  }
  std::array<__user_cap_data_struct, 2> saved_{};
  bool dropped_ = false;
};

// Makes a directory unwritable; false when the bits do not hold.
inline bool MakeUnwritableDirectory(const fs::path& dir) {
  fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
  std::ofstream probe(dir / ".probe");
  if (!probe.is_open()) return true;
  probe.close();
  fs::remove(dir / ".probe");
  return false;
}

// A directory where nobody can create a file, for when the bits do not hold.
inline const fs::path kUncreatableEverywhere = "/proc/sys";

// The headless PC that also keeps every distinct screen shown while the
// program waited or paused, so a test can read what was gone by the end.
class RecordingHeadless : public pc::Headless {
 public:
  using Headless::Headless;
  void Present() override {
    Headless::Present();
    std::string now = Screen();
    if (screens_.empty() || screens_.back() != now) screens_.push_back(now);
  }
  void Sleep(unsigned ms) override {
    Present();
    Headless::Sleep(ms);
  }
  const std::vector<std::string>& screens() const { return screens_; }
  bool Showed(const std::string& text) const {
    for (const auto& screen : screens_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }

 private:
  std::vector<std::string> screens_;
};

}  // namespace testdir
