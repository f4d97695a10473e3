// Writers' locks on the directories of the files' final targets.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "tests/support/file_test_support.h"
#include "tests/support/fs_probe_test_support.h"
#include "tests/support/pc_test_support.h"

namespace {

namespace fs = std::filesystem;

// A headless PC on which the other writer lets go once the waiting writer
// has slept `after_ms`.
class LetGoAfter : public pc::Headless {
 public:
  LetGoAfter(OtherWritersLock& other, unsigned after_ms) : other_(other), left_ms_(after_ms) {}
  // The base class moves the clock first, so the release comes after the time has passed. The
  // count stops at 0 because an unsigned subtraction below it would wrap to a huge wait.
  void Sleep(unsigned ms) override {
    Headless::Sleep(ms);
    left_ms_ = ms >= left_ms_ ? 0 : left_ms_ - ms;
    if (left_ms_ == 0) other_.Release();
  }

 private:
  OtherWritersLock& other_;
  unsigned left_ms_;
};

class WriterLocksTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    root_ = fs::temp_directory_path() / ("pc-locks-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "a");
    fs::create_directories(root_ / "b");
  }
  void TearDown() override {
    fs::permissions(root_ / "a", fs::perms::owner_all);
    fs::remove_all(root_);
    PcTest::TearDown();
  }
  std::string In(const char* dir, const char* name) const { return (root_ / dir / name).string(); }
  int Take(pc::dos::FileLocks& locks, const std::vector<std::string>& paths,
           pc::dos::FileLocks::Mode mode = pc::dos::FileLocks::Mode::kExclusive,
           const std::function<void(bool)>& waiting = {}) {
    std::vector<pc::dos::FileTarget> targets;
    for (const std::string& path : paths) targets.push_back(pc::dos::TargetOf(path));
    return locks.Take(targets, mode, device().now_ms() + 5000, waiting);
  }
  fs::path root_;
};

TEST_F(WriterLocksTest, OneLockPerDirectoryOfTheFinalTargetsHeldUntilReleased) {
  // ZUB.CFG in b is a link to a file in a: both files lie in a.
  fs::create_symlink(root_ / "a" / "ZUB.CFG", root_ / "b" / "ZUB.CFG");
  pc::dos::FileLocks locks;
  const std::uint64_t start_ms = device().now_ms();
  ASSERT_EQ(Take(locks, {In("a", "TOVE.CFG"), In("b", "ZUB.CFG"), In("a", "TOVE.CFG")}), 0);
  EXPECT_EQ(device().now_ms(), start_ms);  // no wait on itself
  EXPECT_TRUE(locks.unlocked().empty());
  OtherWritersLock in_a(root_ / "a"), in_b(root_ / "b");
  EXPECT_FALSE(in_a.Take());
  EXPECT_TRUE(in_b.Take());  // the link's own directory is not locked
  locks.Release();
  EXPECT_TRUE(in_a.Take());
}

TEST_F(WriterLocksTest, ALockAnotherWriterKeepsIsAViolationAfterFiveSecondsAndNothingStaysHeld) {
  OtherWritersLock holder(root_ / "b");
  ASSERT_TRUE(holder.Take());
  pc::dos::FileLocks locks;
  const std::uint64_t start_ms = device().now_ms();
  EXPECT_EQ(Take(locks, {In("a", "TOVE.CFG"), In("b", "ZUB.CFG")}), pc::dos::kLockViolation);
  EXPECT_GE(device().now_ms() - start_ms, 5000u);
  EXPECT_LT(device().now_ms() - start_ms, 5100u);
  OtherWritersLock probe(root_ / "a");
  EXPECT_TRUE(probe.Take());  // a's lock, taken or not, was given back
}

TEST_F(WriterLocksTest, ALockLetGoDuringTheWaitIsTaken) {
  OtherWritersLock holder(root_ / "a");
  ASSERT_TRUE(holder.Take());
  pc::Boot(std::make_unique<LetGoAfter>(holder, 1200));
  pc::dos::FileLocks locks;
  const std::uint64_t start_ms = device().now_ms();
  EXPECT_EQ(Take(locks, {In("a", "TOVE.CFG")}), 0);
  EXPECT_GE(device().now_ms() - start_ms, 1200u);
  EXPECT_LT(device().now_ms() - start_ms, 1300u);
  OtherWritersLock probe(root_ / "a");
  EXPECT_FALSE(probe.Take());
}

TEST_F(WriterLocksTest, ADirectoryThatCannotBeOpenedGoesUnlockedWithItsReason) {
  fs::permissions(root_ / "a", fs::perms::owner_exec);
  testdir::PermissionBitsBind bits;
  if (int fd = ::open((root_ / "a").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::close(fd);
    GTEST_SKIP() << "permission bits do not stop this user";
  }
  pc::dos::FileLocks locks;
  EXPECT_EQ(Take(locks, {In("a", "TOVE.CFG"), In("b", "ZUB.CFG")}), 0);
  ASSERT_EQ(locks.unlocked().size(), 1u);
  EXPECT_EQ(locks.unlocked()[0].directory, (root_ / "a").string());
  EXPECT_EQ(locks.unlocked()[0].reason, "Permission denied");
  OtherWritersLock in_b(root_ / "b");
  EXPECT_FALSE(in_b.Take());
}

// Whether another open description could lock the file for writing now.
bool FileLockFree(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  bool free = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
  if (fd >= 0) ::close(fd);
  return free;
}

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

// The directory lock misses a writer that reaches the file through another
// directory: a file with two links is locked as a file too, and by then no
// longer through one of its directories alone.
TEST_F(WriterLocksTest, AFileWithASecondLinkIsLockedAsAFileToo) {
  Touch(root_ / "a" / "TOVE.CFG");
  Touch(root_ / "a" / "ZUB.CFG");
  fs::create_hard_link(root_ / "a" / "TOVE.CFG", root_ / "b" / "TOVE.CFG");
  pc::dos::FileLocks locks;
  ASSERT_EQ(Take(locks, {In("b", "TOVE.CFG"), In("a", "ZUB.CFG")}), 0);
  EXPECT_FALSE(FileLockFree(root_ / "a" / "TOVE.CFG"));
  EXPECT_TRUE(FileLockFree(root_ / "a" / "ZUB.CFG"));  // one link: its directory's lock covers it
  EXPECT_TRUE(locks.Covers(pc::dos::TargetOf(In("b", "TOVE.CFG"))));
  fs::create_hard_link(root_ / "a" / "ZUB.CFG", root_ / "b" / "ZUB.CFG");
  EXPECT_FALSE(locks.Covers(pc::dos::TargetOf(In("a", "ZUB.CFG"))));  // a link made meanwhile
  locks.Release();
  EXPECT_TRUE(FileLockFree(root_ / "a" / "TOVE.CFG"));
}

TEST_F(WriterLocksTest, ReadersShareTheirLocksAndAWriterWaitsForThem) {
  Touch(root_ / "a" / "TOVE.CFG");
  fs::create_hard_link(root_ / "a" / "TOVE.CFG", root_ / "b" / "TOVE.CFG");
  pc::dos::FileLocks first, second, writer;
  const auto shared = pc::dos::FileLocks::Mode::kShared;
  ASSERT_EQ(Take(first, {In("a", "TOVE.CFG")}, shared), 0);
  const std::uint64_t start_ms = device().now_ms();
  EXPECT_EQ(Take(second, {In("b", "TOVE.CFG")}, shared), 0);
  EXPECT_EQ(device().now_ms(), start_ms);
  second.Release();
  // b's directory is free now, the file is still read through a.
  EXPECT_EQ(Take(writer, {In("b", "TOVE.CFG")}), pc::dos::kLockViolation);
  EXPECT_EQ(writer.blocked(), In("b", "TOVE.CFG"));
  first.Release();
  EXPECT_EQ(Take(writer, {In("b", "TOVE.CFG")}), 0);
}

// The seam: locks as on a file system whose directory locks are this
// machine's alone (every file is locked as a file, and the directory's lock
// keeps nobody out), or one that refuses file locks.
TEST_F(WriterLocksTest, TheSeamMakesLocksBehaveAsOnANetworkFileSystem) {
  Touch(root_ / "a" / "TOVE.CFG");
  struct Case {
    const char* seam;
    bool directory_locked, file_locked;
    const char* unlocked;  // reason noted for the file, if any
  };
  const Case cases[] = {
      {"remote-directories", false, true, nullptr},
      {"no-file-locks", true, false, "No locks available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seam);
    pc::dos::SetEnv("TOVECFG_LOCK_SEAM", c.seam);
    pc::dos::FileLocks locks;
    ASSERT_EQ(Take(locks, {In("a", "TOVE.CFG")}), 0);
    EXPECT_EQ(!OtherWritersLock(root_ / "a").Take(), c.directory_locked);
    EXPECT_EQ(!FileLockFree(root_ / "a" / "TOVE.CFG"), c.file_locked);
    EXPECT_FALSE(locks.ExcludesEveryWriterIn(pc::dos::TargetOf(In("a", "TOVE.CFG"))));
    if (c.unlocked) {
      ASSERT_EQ(locks.unlocked().size(), 1u);
      EXPECT_EQ(locks.unlocked()[0].directory, In("a", "TOVE.CFG"));
      EXPECT_EQ(locks.unlocked()[0].reason, c.unlocked);
    } else {
      EXPECT_TRUE(locks.unlocked().empty());
    }
  }
}

TEST_F(WriterLocksTest, AWaitOfMoreThanASecondIsToldWhenItStartsAndEnds) {
  for (unsigned held_ms : {600u, 1500u}) {
    SCOPED_TRACE(held_ms);
    OtherWritersLock holder(root_ / "a");
    ASSERT_TRUE(holder.Take());
    pc::Boot(std::make_unique<LetGoAfter>(holder, held_ms));
    std::vector<std::pair<bool, std::uint64_t>> told;
    const std::uint64_t start_ms = device().now_ms();
    pc::dos::FileLocks locks;
    EXPECT_EQ(Take(locks, {In("a", "TOVE.CFG")}, pc::dos::FileLocks::Mode::kExclusive,
                   [&](bool waiting) { told.emplace_back(waiting, device().now_ms() - start_ms); }),
              0);
    if (held_ms < 1000) {
      EXPECT_TRUE(told.empty());
    } else {
      ASSERT_EQ(told.size(), 2u);
      EXPECT_TRUE(told[0].first);
      EXPECT_GE(told[0].second, 1000u);
      EXPECT_LT(told[0].second, 1100u);
      EXPECT_FALSE(told[1].first);
      EXPECT_GE(told[1].second, held_ms);
    }
  }
}

TEST_F(WriterLocksTest, AMountWhoseFileLocksStayOnThisMachineIsKnownByItsOptions) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "36 22 0:52 / /mnt/a rw,relatime shared:2 - nfs srv:/a rw,vers=3,nolock,addr=10.0.0.1\n"
      "37 22 0:53 / /mnt/b rw - nfs4 srv:/b rw,vers=4.2,local_lock=none\n"
      "38 22 0:54 / /mnt/c rw - nfs srv:/c rw,local_lock=posix\n"
      "39 22 0:55 / /mnt/d rw - nfs srv:/d rw,local_lock=flock\n"
      "40 22 0:56 / /mnt/e rw,nolock - fuse.x x rw\n";
  const std::pair<const char*, const char*> cases[] = {
      {"8:1", ""},        {"0:52", "nolock"}, {"0:53", ""}, {"0:54", "local_lock=posix"},
      {"0:55", ""},  // flock's locks stay local, the file locks go to the server
      {"0:56", "nolock"}, {"0:99", ""},
  };
  for (const auto& [device, option] : cases)
    EXPECT_EQ(pc::dos::LocalLockOptionIn(mountinfo, device), option) << device;
}

}  // namespace
