// Writers' locks on the directories of the files' final targets.
#include "platform/file_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <functional>
#include <string>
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

}  // namespace
