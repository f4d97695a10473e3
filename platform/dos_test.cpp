// DOS services: the country from the locale, and files read and saved
// whole, with what the old file had kept and nothing half-written left.
#include "platform/dos.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tests/support/pc_test_support.h"

namespace {

using PlatformTest = PcTest;

// CountryCode takes the first non-empty of LC_ALL, LC_CTYPE and LANG and compares its first five
// characters with a table. In the third case the empty LC_ALL is passed over, and "ru_RU.UTF-8" is
// cut to "ru_RU", giving 7. A locale the table lacks (en_US) gives 0, just as no locale at all
// does.
TEST_F(PlatformTest, CountryComesFromTheLocaleVariables) {
  struct Case {
    std::vector<std::string> env;
    int code;
  };
  for (const Case& c : std::vector<Case>{{{"LANG=de_DE.UTF-8"}, 49},
                                         {{"LC_ALL=fr_CA.UTF-8", "LANG=de_DE"}, 2},
                                         {{"LC_ALL=", "LC_CTYPE=ru_RU.UTF-8"}, 7},
                                         {{"LANG=en_US.UTF-8"}, 0},
                                         {{}, 0}}) {
    // The case's list has to be the whole environment: a LANG taken over from the process could
    // change the result of the empty case.
    Boot({}, {.environment = c.env, .use_process_environment = false});
    EXPECT_EQ(pc::dos::CountryCode(), c.code) << (c.env.empty() ? "" : c.env[0]);
  }
}

// Gives each test an empty directory of its own, so that a test can count the entries to prove no
// temporary file was left behind.
class FileTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    dir_ = std::filesystem::temp_directory_path() /
           ("pc-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Leftovers of a run that was stopped would upset those counts.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    // A directory without write permission for its owner could not be emptied, so the permissions
    // come back before the removal.
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(dir_);
    PcTest::TearDown();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(FileTest, AtomicWriteReplacesTheTargetOfALink) {
  std::ofstream(Path("real.cfg")) << "old";
  // The link's text is relative, so the write has to resolve it against the link's own directory,
  // not the current one.
  std::filesystem::create_symlink("real.cfg", Path("link.cfg"));
  ASSERT_EQ(pc::dos::WriteFileAtomic(Path("link.cfg"), "new!", 4), 0);
  EXPECT_TRUE(std::filesystem::is_symlink(Path("link.cfg")));
  char buffer[4];
  ASSERT_EQ(pc::dos::ReadFileExact(Path("real.cfg"), buffer, 4), 0);
  EXPECT_EQ(std::string(buffer, 4), "new!");
  // Two entries, the link and its target: the temporary was renamed over real.cfg.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST_F(FileTest, ReadAndWriteFailuresGiveDosNumbers) {
  char buffer[8];
  EXPECT_EQ(pc::dos::ReadFileExact(Path("missing"), buffer, 8), 2);
  std::ofstream(Path("short")) << "abc";
  // The file ends after 3 of the 8 bytes asked for, which is a short read (100), not a success
  // with fewer bytes.
  EXPECT_EQ(pc::dos::ReadFileExact(Path("short"), buffer, 8), 100);
  // "x" does not exist; ".." simply drops the part before it, without a look at the disk.
  EXPECT_EQ(pc::dos::FullPath(Path("x/../short")), Path("short"));
  EXPECT_TRUE(pc::dos::FileExists(Path("short")));
  EXPECT_FALSE(pc::dos::FileExists(dir_.string()));
}

// Runs `work` in a child process, as an unprivileged user where the test
// runs as root (permission bits then hold); the child's exit status.
int InChild(const std::function<int()>& work, bool unprivileged) {
  // Limits, signal handlers and user ids changed by `work` end with the child and leave the test
  // process as it was.
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, since after setuid the process may no longer change it. 99 is none of
    // the numbers WriteFileAtomic returns, so a failed switch cannot pass for a result of the
    // save.
    if (unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) _exit(99);
    // _exit skips the exit handlers and stdio buffers inherited from the parent. Only the low 8
    // bits of the result get through, enough for the error numbers up to 101.
    _exit(work());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // This is the raw waitpid status: callers take it apart with WIFEXITED or WIFSIGNALED before
  // reading a code or a signal from it.
  return status;
}

std::string Contents(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(FileTest, ASaveKeepsWhatTheOldFileHad) {
  struct Case {
    const char* what;
    bool needs_root;    // to give the file another owner
    bool unprivileged;  // the save runs as another user than the file's
    void (*prepare)(const std::string& dir, const std::string& file);
  };
  // The cases take different routes. In the read-only directory mkstemp fails, and a second link
  // is seen before a temporary is tried: both are written in place. Root can hand the temporary to
  // the old owner, so that one is renamed. In the last case the temporary can be made but fchown
  // is refused, so it is removed and the file written in place.
  const Case cases[] = {
      {"read-only directory, writable file", false, true,
       [](const std::string& dir, const std::string& file) {
         ::chmod(file.c_str(), 0666);
         ::chmod(dir.c_str(), 0555);
       }},
      {"second hard link", false, false,
       [](const std::string& dir, const std::string& file) {
         ::link(file.c_str(), (dir + "/other").c_str());
       }},
      {"another user's file, saved by root", true, false,
       [](const std::string&, const std::string& file) { ::chown(file.c_str(), 65534, 65534); }},
      {"another user's writable file", true, true,
       [](const std::string& dir, const std::string& file) {
         ::chmod(file.c_str(), 0666);
         ::chmod(dir.c_str(), 0777);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && ::geteuid() != 0) continue;
    std::string dir = Path(std::string("d") + std::to_string(&c - cases));
    std::string file = dir + "/TOVE.CFG";
    std::filesystem::create_directories(dir);
    ::chmod(dir.c_str(), 0755);
    std::ofstream(file) << "old";
    c.prepare(dir, file);
    struct stat before {};
    ::stat(file.c_str(), &before);
    int status = InChild([&] { return pc::dos::WriteFileAtomic(file, "new!", 4); }, c.unprivileged);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    struct stat after {};
    ::stat(file.c_str(), &after);
    EXPECT_EQ(Contents(file), "new!");
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // A rename over a file with two names would leave the new one with a single link and "other"
    // with the old bytes.
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (before.st_nlink > 1) {
      EXPECT_EQ(Contents(dir + "/other"), "new!");
    }
    ::chmod(dir.c_str(), 0755);
    // Just the file, and "other" where there is one: the temporary given up in the last case must
    // be gone too.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), before.st_nlink > 1 ? 2 : 1);
  }
}

// Written in place, a file that takes fewer bytes than given (here the
// file-size limit stops it) is a failed write, never a success.
TEST_F(FileTest, AShortWriteInPlaceIsAFailure) {
  std::ofstream(Path("TOVE.CFG")) << "old";
  // The second link sends the save down the in-place route.
  ASSERT_EQ(::link(Path("TOVE.CFG").c_str(), Path("other").c_str()), 0);
  int status = InChild(
      [&] {
        // Two of the four bytes fit. With SIGXFSZ ignored, writing past the limit fails with an
        // error instead of ending the child, so the save can return 101.
        struct rlimit small = {2, 2};
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        return pc::dos::WriteFileAtomic(Path("TOVE.CFG"), "new!", 4);
      },
      false);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 101);
}

// Only a regular file (or a dangling link's new target) is written.
TEST_F(FileTest, WhatIsNotARegularFileIsNeverReplaced) {
  ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0644), 0);
  std::filesystem::create_symlink(Path("fifo"), Path("to-fifo"));
  std::filesystem::create_directory(Path("dir"));
  // The link is followed first, so "to-fifo" is refused for what it leads to. The refusal comes
  // before a temporary is made, hence the three entries below.
  for (const char* name : {"fifo", "to-fifo", "dir"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(pc::dos::WriteFileAtomic(Path(name), "new!", 4), 5);
  }
  EXPECT_TRUE(std::filesystem::is_fifo(Path("fifo")));
  EXPECT_TRUE(std::filesystem::is_empty(Path("dir")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 3);
  std::filesystem::create_symlink(Path("new-target"), Path("dangling"));
  EXPECT_EQ(pc::dos::WriteFileAtomic(Path("dangling"), "new!", 4), 0);
  EXPECT_EQ(Contents(Path("new-target")), "new!");
}

// A signal that ends the program mid-save takes the save's temporary file
// with it; the old file stays whole. The file-size limit raises SIGXFSZ in
// the middle of the write.
TEST_F(FileTest, ASignalDuringASaveLeavesNoTemporaryFile) {
  std::ofstream(Path("TOVE.CFG")) << "old";
  int status = InChild(
      [&] {
        // The record of 215 bytes crosses the limit at 100, while the temporary is being written.
        // SIGXFSZ dumps core by default, so the core size is set to 0.
        struct rlimit no_core = {0, 0}, small = {100, 100};
        setrlimit(RLIMIT_CORE, &no_core);
        // The handlers must be in place before the save: it registers its temporary's path for
        // them, and no destructor runs when a signal ends the process.
        pc::InstallTerminalSignals(-1, nullptr);
        setrlimit(RLIMIT_FSIZE, &small);
        std::string record(215, 'x');
        return pc::dos::WriteFileAtomic(Path("TOVE.CFG"), record.data(), record.size());
      },
      false);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Contents(Path("TOVE.CFG")), "old");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

// An in-place write (the file has a second link) stopped just before its
// bytes go out leaves the old record whole, however long the old file; one
// that runs through leaves exactly the new record.
TEST_F(FileTest, AnInPlaceWriteNeverLeavesLessThanAWholeRecord) {
  const std::string record(215, 'n');
  // As long as the new record, longer (the last 85 bytes must be cut off) and empty (the file must
  // grow).
  for (std::size_t old_size : {215u, 300u, 0u}) {
    SCOPED_TRACE(old_size);
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    const std::string old(old_size, 'o');
    std::ofstream(Path("TOVE.CFG")) << old;
    ASSERT_EQ(::link(Path("TOVE.CFG").c_str(), Path("other").c_str()), 0);
    int status = InChild(
        [&] {
          // The hook runs once the file is open but before its first byte is changed. SIGKILL
          // cannot be caught, so nothing gets a chance to tidy up.
          pc::dos::WriteOptions stop{false, [] { ::raise(SIGKILL); }};
          return pc::dos::WriteFileAtomic(Path("TOVE.CFG"), record.data(), record.size(), stop);
        },
        false);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(Contents(Path("TOVE.CFG")), old);
    ASSERT_EQ(pc::dos::WriteFileAtomic(Path("TOVE.CFG"), record.data(), record.size()), 0);
    // Read through the other name, which shows that the shared file itself was rewritten.
    EXPECT_EQ(Contents(Path("other")), record);
  }
}

// A file that must be new is made only if nothing has appeared under its
// name by the time it is put there; its temporary bears the file's name.
TEST_F(FileTest, AFileThatMustBeNewIsNotPutOverOneThatAppearedMeanwhile) {
  std::vector<std::string> beside;
  // The hook runs when the temporary is finished but not yet linked: it lists the directory, then
  // creates the rival file, so the link fails with EEXIST and the save returns 80.
  pc::dos::WriteOptions options{true, [&] {
                                  for (const auto& entry : std::filesystem::directory_iterator(dir_))
                                    beside.push_back(entry.path().filename().string());
                                  std::ofstream(Path("TOVE.CFG")) << "theirs";
                                }};
  EXPECT_EQ(pc::dos::WriteFileAtomic(Path("TOVE.CFG"), "mine", 4, options), pc::dos::kFileExists);
  EXPECT_EQ(Contents(Path("TOVE.CFG")), "theirs");
  ASSERT_EQ(beside.size(), 1u);
  // ".TOVE.CFG." is 10 characters, and mkstemp's six make 16.
  EXPECT_TRUE(beside[0].starts_with(".TOVE.CFG.") && beside[0].size() == 16) << beside[0];
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
  // Left in place, the hook would run again and write TOVE.CFG anew.
  options.before_write = {};
  EXPECT_EQ(pc::dos::WriteFileAtomic(Path("NEW.CFG"), "mine", 4, options), 0);
  EXPECT_EQ(Contents(Path("NEW.CFG")), "mine");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 2);
}

TEST_F(FileTest, OnlyAFilesOwnSmallRegularTemporariesAreStale) {
  struct Entry {
    const char* name;
    std::size_t bytes;
    bool removed;
  };
  // The limit of 215 is inclusive, so 216 bytes stay. ".TOVE.CFG.short" has five characters after
  // the prefix instead of six, and the last two names lack the prefix.
  const Entry entries[] = {
      {".TOVE.CFG.a1B2c3", 215, true}, {".TOVE.CFG.empty0", 0, true},  {".TOVE.CFG.big123", 216, false},
      {".TOVE.CFG.short", 10, false},  {".ZUB.CFG.a1B2c3", 10, false}, {".tovecfg-a1B2c3", 10, false},
  };
  for (const Entry& e : entries) std::ofstream(Path(e.name)) << std::string(e.bytes, 'x');
  // The link's name fits and its target is small enough, so it is kept only because the check
  // looks at the link itself and does not follow it.
  std::filesystem::create_symlink(Path(".ZUB.CFG.a1B2c3"), Path(".TOVE.CFG.link00"));
  std::filesystem::create_directory(Path(".TOVE.CFG.dir000"));
  pc::dos::RemoveStaleTemporaries(dir_.string(), "TOVE.CFG", 215);
  for (const Entry& e : entries) EXPECT_EQ(std::filesystem::exists(Path(e.name)), !e.removed) << e.name;
  EXPECT_TRUE(std::filesystem::is_symlink(Path(".TOVE.CFG.link00")));
  EXPECT_TRUE(std::filesystem::is_directory(Path(".TOVE.CFG.dir000")));
}

}  // namespace
