/*
 * Runs the table of held paths against real files under a directory named after the process id.
 * The table is shared by the whole process, so the fixture notes each token it gets and drops them
 * all afterwards, leaving the slots free for the next test.
 */
#include "platform/temp_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class TempFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("temp_files_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override {
    for (int token : tokens_) pc::DropTempPath(token);
    fs::remove_all(root_);
  }
  int Hold(const fs::path& path, bool directory) {
    int token = pc::HoldTempPath(path.string(), directory);
    if (token >= 0) tokens_.push_back(token);
    return token;
  }
  fs::path root_;
  std::vector<int> tokens_;
};

TEST_F(TempFilesTest, HeldDirectoriesGoAfterTheHeldFilesAndDirectoriesInside) {
  fs::path outer = root_ / "hook";
  fs::path inner = outer / "inner";
  fs::create_directories(inner);
  std::ofstream(inner / "swap").put('x');
  std::ofstream(root_ / "kept").put('x');
  // Held outermost first, so order of holding cannot be what makes it work.
  ASSERT_GE(Hold(outer, true), 0);
  ASSERT_GE(Hold(inner, true), 0);
  ASSERT_GE(Hold(inner / "swap", false), 0);
  pc::RemoveHeldTempPaths();
  // rmdir takes only empty directories, so this holds only if the file went first, then inner,
  // then outer.
  EXPECT_FALSE(fs::exists(outer));
  EXPECT_TRUE(fs::exists(root_ / "kept"));
}

TEST_F(TempFilesTest, ADroppedPathIsLeftAlone) {
  std::ofstream(root_ / "saved").put('x');
  pc::DropTempPath(Hold(root_ / "saved", false));
  // The token is already dropped; forgetting it keeps TearDown from dropping it again.
  tokens_.clear();
  pc::RemoveHeldTempPaths();
  EXPECT_TRUE(fs::exists(root_ / "saved"));
}

TEST_F(TempFilesTest, FullStorageAndOverlongPathsAreRefused) {
  EXPECT_EQ(pc::HoldTempPath(std::string(5000, 'a'), false), -1);
  EXPECT_EQ(pc::HoldTempPath("", false), -1);
  // Holding one path repeatedly takes a new slot each time, so this fills the table; the limit of
  // 1000 stops a table that never refuses.
  int token = 0;
  while ((token = Hold(root_ / "f", false)) >= 0) ASSERT_LT(tokens_.size(), 1000u);
  EXPECT_EQ(token, -1);
  pc::DropTempPath(tokens_.back());
  tokens_.pop_back();
  EXPECT_GE(Hold(root_ / "g", false), 0);
}

}  // namespace
