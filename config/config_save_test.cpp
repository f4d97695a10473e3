// Saving over files another writer changed or holds: the merge with what is
// on disk now, and the writers' lock around every read, change and write.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "tests/support/fs_probe_test_support.h"
#include "tests/support/scratch_pc_test_support.h"
#include "toolkit/screen/dialog.h"

namespace {

namespace fs = std::filesystem;

// A headless PC on which something happens once the program has slept
// `after_ms` in all (another writer lets go of its lock, say), and which
// notes, at each one-second notice, whether the directory was free.
class Timeline : public testdir::RecordingHeadless {
 public:
  void At(unsigned after_ms, std::function<void()> then) {
    left_ms_ = after_ms;
    then_ = std::move(then);
  }
  void WatchLockOf(fs::path dir) { watched_ = std::move(dir); }
  void Sleep(unsigned ms) override {
    if (ms == 1000 && !watched_.empty()) free_at_notices_.push_back(DirectoryUnlocked(watched_));
    RecordingHeadless::Sleep(ms);
    if (!then_) return;
    left_ms_ = ms >= left_ms_ ? 0 : left_ms_ - ms;
    if (left_ms_ == 0) std::exchange(then_, nullptr)();
  }
  const std::vector<bool>& free_at_notices() const { return free_at_notices_; }

 private:
  unsigned left_ms_ = 0;
  std::function<void()> then_;
  fs::path watched_;
  std::vector<bool> free_at_notices_;
};

class ConfigSaveTest : public ScratchPcTest {
 protected:
  void SetUp() override {
    auto device = std::make_unique<Timeline>();
    timeline_ = device.get();
    BootOn(std::move(device));
    ResetDialog();
    ResetConfig();
  }
  // Another writer replaces the file as a save does: a new file renamed over it.
  void Replace(const std::string& name, const Bytes& bytes) {
    WriteBytes(At(".other"), bytes);
    fs::rename(At(".other"), At(name));
  }
  void ReadBoth(const Bytes& editor, const Bytes& command) {
    WriteBytes(At("TOVE.CFG"), editor);
    WriteBytes(At("ZUB.CFG"), command);
    ReadEditorConfig();
    ReadCommandConfig();
  }
  Bytes Editor(const std::string& spell, std::uint16_t max_lines, const char* wrap = "No ",
               const char* command = "") {
    Bytes bytes = EditorBytes(Cwd() + "/TOVE.CFG", spell, max_lines);
    bytes[135] = static_cast<std::uint8_t>(std::string(command).size());
    std::copy_n(command, std::string(command).size(), bytes.begin() + 136);
    std::copy_n(wrap, 3, bytes.begin() + 192);
    return bytes;
  }

  Timeline* timeline_ = nullptr;
};

TEST_F(ConfigSaveTest, SaveKeepsWhatTheSessionChangedAndTakesTheRestFromTheFileAsItIsNow) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  // This session: 200 lines, word wrap on through the options form.
  Config.EditorSettings.MaxLines = 200;
  Config.EditorSettings.WordWrap = "Yes";
  Config.EditorSettings.EditorCommand = BuildEditorCommand(Config.EditorSettings);
  Config.EditorOptionsAccepted = true;
  Config.CommandSettings.Program1 = "MINE.EXE";
  // Meanwhile another writer: a spell checker, other lines, auto save on.
  Bytes theirs = Editor("ASPELL", 300, "No ", "AUTOSAVE ");
  std::copy_n("Yes", 3, theirs.begin() + 196);
  Replace("TOVE.CFG", theirs);
  Bytes their_zub = CommandBytes(Cwd() + "/ZUB.CFG");
  their_zub[174] = 5;  // Program2 "OTHER"
  std::copy_n("OTHER", 5, their_zub.begin() + 175);
  Replace("ZUB.CFG", their_zub);

  SaveConfigFiles(true, true);

  Bytes expected = Editor("ASPELL", 200, "Yes", " WRAP AUTOSAVE ");
  std::copy_n("Yes", 3, expected.begin() + 196);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), expected);
  Bytes expected_zub = their_zub;
  expected_zub[92] = 8;
  std::copy_n("MINE.EXE", 8, expected_zub.begin() + 93);
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), expected_zub);
}

TEST_F(ConfigSaveTest, TheSessionsValuesAreWrittenWhereTheFileIsAnotherOrCannotBeReadAgain) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
  };
  const Case cases[] = {
      {"the file read was in a PATH directory, and now one stands here",
       [this] { WriteBytes(At("TOVE.CFG"), Editor("HERE.EXE", 7)); }},
      {"the file was cut short", [this] { WriteBytes(At("away/TOVE.CFG"), Bytes(100, 1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(At("away"));
    fs::remove(At("TOVE.CFG"));
    fs::create_directories(At("away"));
    WriteBytes(At("away/TOVE.CFG"), EditorBytes("old"));
    pc::dos::SetEnv("PATH", Cwd() + "/away");
    ReadEditorConfig();
    Config.EditorSettings.MaxLines = 200;
    c.meanwhile();
    WriteEditorConfig();
    std::string written = fs::exists(At("TOVE.CFG")) ? "TOVE.CFG" : "away/TOVE.CFG";
    EXPECT_EQ(ReadBytes(At(written)), EditorBytes(Cwd() + "/" + written, "SS.EXE", 200));
  }
}

TEST_F(ConfigSaveTest, SaveWaitsForAnotherWritersLockThenMergesWhatItWrote) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  Config.EditorSettings.MaxLines = 200;
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  timeline_->At(2500, [&] {
    Replace("TOVE.CFG", Editor("ASPELL", 1024));
    other.Release();
  });
  const std::uint64_t start_ms = timeline_->now_ms();
  WriteEditorConfig();
  EXPECT_GE(timeline_->now_ms() - start_ms, 2500u + 1000u);  // the wait, then the notice
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("ASPELL", 200));
}

TEST_F(ConfigSaveTest, ALockHeldPastFiveSecondsIsErrorThirtyThreeWithNothingWritten) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  Config.EditorSettings.MaxLines = 200;
  Config.CommandSettings.Program1 = "MINE.EXE";
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  const std::uint64_t start_ms = timeline_->now_ms();
  EXPECT_EQ(pc::RunUntilHalt([] { SaveConfigFiles(true, true); }), 33);
  EXPECT_GE(timeline_->now_ms() - start_ms, 5000u);
  EXPECT_LT(timeline_->now_ms() - start_ms, 5100u);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("SS.EXE", 1024));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes(Cwd() + "/ZUB.CFG"));
  // The first file's notice stands for the error report.
  EXPECT_NE(screen().Screen().find("Writing Configuration: (TOVE)-> " + Cwd() + "/TOVE.CFG"),
            std::string::npos);
}

// A file found along PATH: another writer may create one here meanwhile,
// which the search would then find first, so this directory is locked too.
TEST_F(ConfigSaveTest, AFileFoundAlongPathWaitsForTheCurrentDirectorysLockToo) {
  const fs::path bin = scratch_.Dir("bin");
  pc::dos::SetEnv("PATH", bin.string());
  const Bytes stored = EditorBytes(bin.string() + "/TOVE.CFG", "SS.EXE", 1024);
  WriteBytes(bin / "TOVE.CFG", stored);
  ReadEditorConfig();
  Config.EditorSettings.MaxLines = 200;
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  EXPECT_EQ(pc::RunUntilHalt(WriteEditorConfig), 33);
  EXPECT_EQ(ReadBytes(bin / "TOVE.CFG"), stored);
}

TEST_F(ConfigSaveTest, NoLockIsHeldDuringTheNoticesOrTheErrorReport) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  timeline_->WatchLockOf(scratch_.root());
  SaveConfigFiles(true, true);
  EXPECT_EQ(timeline_->free_at_notices(), (std::vector<bool>{true, true}));

  // A failed write: ZUB.CFG may not be written.
  ASSERT_TRUE(testdir::MakeReadOnly(At("ZUB.CFG")));
  bool free_at_report = false;
  pc::AddExitHandler([&] { free_at_report = DirectoryUnlocked(scratch_.root()); });
  EXPECT_EQ(pc::RunUntilHalt([] { SaveConfigFiles(true, true); }), 5);
  EXPECT_TRUE(free_at_report);
}

TEST_F(ConfigSaveTest, ADirectoryThatCannotBeLockedIsWrittenAfterOneWarning) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  Config.EditorSettings.MaxLines = 200;
  fs::permissions(scratch_.root(), fs::perms::owner_write | fs::perms::owner_exec);
  testdir::PermissionBitsBind bits;
  if (testdir::CanRead(scratch_.root())) GTEST_SKIP() << "permission bits do not stop this user";
  SaveConfigFiles(true, true);
  SaveConfigFiles(true, false);
  fs::permissions(scratch_.root(), fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("SS.EXE", 200));
  const std::string warning = "Cannot lock " + Cwd();
  int shown = 0;
  for (const std::string& s : timeline_->screens()) shown += s.find(warning) != std::string::npos;
  EXPECT_EQ(shown, 1);  // once, for the first save only
}

TEST_F(ConfigSaveTest, AFileAnotherWriterCreatedDuringTheWaitIsReadNotReplaced) {
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  const Bytes theirs = Editor("THEIRS.EXE", 77);
  timeline_->At(1000, [&] {
    WriteBytes(At("TOVE.CFG"), theirs);
    other.Release();
  });
  Config.ConfigReread = false;
  ReadEditorConfig();
  EXPECT_TRUE(Config.ConfigReread);  // the next pass reads it
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), theirs);
  EXPECT_FALSE(timeline_->Showed("Creating Default Configuration"));
}

}  // namespace
