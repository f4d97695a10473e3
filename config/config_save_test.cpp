// Saving over files another writer changed or holds: the merge with what is
// on disk now, and the writers' lock around every read, change and write.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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
  // `then` runs once `after_ms` more have been slept, after those due before.
  void At(unsigned after_ms, std::function<void()> then) {
    events_.push_back({slept_ms_ + after_ms, std::move(then)});
  }
  void WatchLockOf(fs::path dir) { watched_ = std::move(dir); }
  void Sleep(unsigned ms) override {
    if (ms == 1000 && !watched_.empty()) free_at_notices_.push_back(DirectoryUnlocked(watched_));
    RecordingHeadless::Sleep(ms);
    slept_ms_ += ms;
    while (!events_.empty() && events_.front().at_ms <= slept_ms_) {
      auto then = std::move(events_.front().then);
      events_.erase(events_.begin());
      then();
    }
  }
  const std::vector<bool>& free_at_notices() const { return free_at_notices_; }

 private:
  struct Event {
    std::uint64_t at_ms;
    std::function<void()> then;
  };
  std::uint64_t slept_ms_ = 0;
  std::vector<Event> events_;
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
  // The step hook outlives ResetConfig; a test's own captures do not.
  void TearDown() override {
    Config.StepHook = nullptr;
    ScratchPcTest::TearDown();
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
  // The session builds " WRAP " from its own options, but this is not the text that gets saved:
  // with the options form accepted, the save builds the command again from the merged options,
  // which also hold the other writer's auto save.
  Config.EditorSettings.WordWrap = "Yes";
  Config.EditorSettings.EditorCommand = BuildEditorCommand(Config.EditorSettings);
  Config.EditorOptionsAccepted = true;
  Config.CommandSettings.Program1 = "MINE.EXE";
  // Meanwhile another writer: a spell checker, other lines, auto save on.
  Bytes theirs = Editor("ASPELL", 300, "No ", "AUTOSAVE ");
  // AutoSave's text: WordWrap takes four bytes from 191, so the next length byte is at 195 and the
  // characters start at 196.
  std::copy_n("Yes", 3, theirs.begin() + 196);
  Replace("TOVE.CFG", theirs);
  Bytes their_zub = CommandBytes(Cwd() + "/ZUB.CFG");
  // In ZUB.CFG the header and file name take 31 + 61 bytes, so Program1's length is at 92.
  // Program1 and HelpLine1 take 41 each, which puts Program2's length at 174.
  their_zub[174] = 5;  // Program2 "OTHER"
  std::copy_n("OTHER", 5, their_zub.begin() + 175);
  Replace("ZUB.CFG", their_zub);

  SaveConfigFiles(true, true);

  // MaxLines changed on both sides and stays at the session's 200; the spell checker and auto save
  // come from the file, word wrap from the session.
  Bytes expected = Editor("ASPELL", 200, "Yes", " WRAP AUTOSAVE ");
  std::copy_n("Yes", 3, expected.begin() + 196);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), expected);
  Bytes expected_zub = their_zub;
  expected_zub[92] = 8;
  std::copy_n("MINE.EXE", 8, expected_zub.begin() + 93);
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), expected_zub);
}

// The session's own changes go onto whatever file the save finds; its
// whole record only where nothing can be read to merge with.
TEST_F(ConfigSaveTest, AFileFoundElsewhereGetsTheSessionsChangesAndAFileCutShortItsWholeRecord) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    const char* written;
    Bytes expected;  // with the FileName the write gives it
  };
  const Case cases[] = {
      {"the file read was in a PATH directory, and now one stands here",
       [this] { WriteBytes(At("TOVE.CFG"), Editor("HERE.EXE", 7)); }, "TOVE.CFG",
       EditorBytes(Cwd() + "/TOVE.CFG", "HERE.EXE", 200)},
      {"the file was cut short", [this] { WriteBytes(At("away/TOVE.CFG"), Bytes(100, 1)); }, "away/TOVE.CFG",
       EditorBytes(Cwd() + "/away/TOVE.CFG", "SS.EXE", 200)},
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
    EXPECT_EQ(ReadBytes(At(c.written)), c.expected);
  }
}

TEST_F(ConfigSaveTest, SaveWaitsForAnotherWritersLockThenMergesWhatItWrote) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  Config.EditorSettings.MaxLines = 200;
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  // The other writer replaces the file before it lets go of the lock. A save that read the file
  // before holding the lock itself would miss "ASPELL" and fail the last check.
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
  // The upper bound leaves no room for a one-second notice or for a second wait on ZUB.CFG: the
  // halt has to follow the first file's timeout directly.
  EXPECT_LT(timeline_->now_ms() - start_ms, 5100u);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("SS.EXE", 1024));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes(Cwd() + "/ZUB.CFG"));
  // The first file's notice stands for the error report.
  EXPECT_NE(screen().Screen().find("Writing Configuration: (TOVE)-> " + Cwd() + "/TOVE.CFG"),
            std::string::npos);
}

// A writer aims at the file along PATH and waits for its lock; meanwhile
// another writer, working from an earlier PATH directory, makes the file
// there under that directory's lock. The first writer finds it under its
// locks, lets go, and waits for the new file's lock before writing it.
TEST_F(ConfigSaveTest, AFileMadeMeanwhileInAnEarlierPathDirectoryIsWrittenOnlyUnderItsLock) {
  const fs::path early = scratch_.Dir("early");
  const fs::path late = scratch_.Dir("late");
  pc::dos::SetEnv("PATH", early.string() + ":" + late.string());
  WriteBytes(late / "TOVE.CFG", EditorBytes(late.string() + "/TOVE.CFG"));
  ReadEditorConfig();
  Config.EditorSettings.MaxLines = 200;
  OtherWritersLock in_late(late), in_early(early);
  ASSERT_TRUE(in_late.Take());
  const Bytes theirs = EditorBytes(early.string() + "/TOVE.CFG", "THEIRS.EXE");
  timeline_->At(1000, [&] {
    ASSERT_TRUE(in_early.Take());
    WriteBytes(early / "TOVE.CFG", theirs);
    in_late.Release();
  });
  Bytes at_release;
  timeline_->At(2000, [&] {
    at_release = ReadBytes(early / "TOVE.CFG");
    in_early.Release();
  });
  WriteEditorConfig();
  EXPECT_EQ(at_release, theirs);  // nothing written under their lock
  EXPECT_EQ(ReadBytes(early / "TOVE.CFG"), EditorBytes(early.string() + "/TOVE.CFG", "THEIRS.EXE", 200));
  EXPECT_EQ(ReadBytes(late / "TOVE.CFG"), EditorBytes(late.string() + "/TOVE.CFG"));
}

TEST_F(ConfigSaveTest, NoLockIsHeldDuringTheNoticesOrTheErrorReport) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  timeline_->WatchLockOf(scratch_.root());
  SaveConfigFiles(true, true);
  // Two entries, one notice for each file written; true means that the directory was free at that
  // moment.
  EXPECT_EQ(timeline_->free_at_notices(), (std::vector<bool>{true, true}));

  // A failed write: ZUB.CFG may not be written.
  ASSERT_TRUE(testdir::MakeReadOnly(At("ZUB.CFG")));
  // Starts false, so the test also fails if the exit handler never runs.
  bool free_at_report = false;
  pc::AddExitHandler([&] { free_at_report = DirectoryUnlocked(scratch_.root()); });
  EXPECT_EQ(pc::RunUntilHalt([] { SaveConfigFiles(true, true); }), 5);
  EXPECT_TRUE(free_at_report);
}

TEST_F(ConfigSaveTest, ADirectoryThatCannotBeLockedIsWrittenAfterOneWarning) {
  ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
  Config.EditorSettings.MaxLines = 200;
  // Without read permission the directory itself cannot be opened for reading, while files in it
  // can still be reached and created by name.
  fs::permissions(scratch_.root(), fs::perms::owner_write | fs::perms::owner_exec);
  testdir::PermissionBitsBind bits;
  // Some users, such as root, read the directory whatever its bits say; the lock would then
  // succeed and the test would show nothing.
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

// The file is missing when the read begins and appears after 1000 ms of waiting. The read
// therefore has to look again once it holds the lock, before it creates a default file.
TEST_F(ConfigSaveTest, AFileAnotherWriterCreatedDuringTheWaitIsReadNotReplaced) {
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  const Bytes theirs = Editor("THEIRS.EXE", 77);
  timeline_->At(1000, [&] {
    WriteBytes(At("TOVE.CFG"), theirs);
    other.Release();
  });
  // Cleared first, so that a true value afterwards can only come from this read.
  Config.ConfigReread = false;
  ReadEditorConfig();
  EXPECT_TRUE(Config.ConfigReread);  // the next pass reads it
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), theirs);
  EXPECT_FALSE(timeline_->Showed("Creating Default Configuration"));
}

// A writer killed at any of its steps, here one that writes in place (the
// file has a second link), leaves the whole old record: never less.
TEST_F(ConfigSaveTest, AWriterKilledAtAnyStepLeavesTheOldRecordWhole) {
  const Bytes old = Editor("SS.EXE", 1024);
  for (const char* point : {"read", "locked", "write"}) {
    SCOPED_TRACE(point);
    WriteBytes(At("TOVE.CFG"), old);
    fs::remove(At("other"));
    fs::create_hard_link(At("TOVE.CFG"), At("other"));
    ReadEditorConfig();
    Config.EditorSettings.MaxLines = 200;
    int status = StatusOfChild([&] {
      Config.StepHook = [&](std::string_view at) {
        if (at == point) KillThisProcess();
      };
      WriteEditorConfig();
      return 0;
    });
    EXPECT_EQ(status, -1);
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), old);
    EXPECT_EQ(ReadBytes(At("other")), old);
  }
  // The steps come in their order, each once.
  std::vector<std::string> seen;
  Config.StepHook = [&](std::string_view at) { seen.emplace_back(at); };
  WriteEditorConfig();
  EXPECT_EQ(seen, (std::vector<std::string>{"locked", "read", "write"}));
  EXPECT_EQ(ReadBytes(At("other")), Editor("SS.EXE", 200));
}

// With a second link in another directory, the other writer reaches the
// file through that directory: the file's own lock holds this one back.
TEST_F(ConfigSaveTest, AWriterThroughAnotherLinkWaitsForTheFilesLock) {
  const fs::path there = scratch_.Dir("there");
  WriteBytes(there / "TOVE.CFG", Editor("SS.EXE", 1024));
  fs::create_hard_link(there / "TOVE.CFG", At("TOVE.CFG"));
  ReadEditorConfig();
  Config.EditorSettings.MaxLines = 200;
  OtherWritersLock in_there(there), file(there / "TOVE.CFG");
  ASSERT_TRUE(in_there.Take());
  ASSERT_TRUE(file.Take());
  timeline_->At(1500, [&] {
    // The other writer writes in place, as a file with two links is written.
    Bytes theirs = Editor("ASPELL", 1024);
    std::fstream(there / "TOVE.CFG", std::ios::in | std::ios::out | std::ios::binary)
        .write(reinterpret_cast<const char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
    file.Release();
    in_there.Release();
  });
  const std::uint64_t start_ms = timeline_->now_ms();
  WriteEditorConfig();
  EXPECT_GE(timeline_->now_ms() - start_ms, 1500u);
  EXPECT_EQ(ReadBytes(there / "TOVE.CFG"), Editor("ASPELL", 200));
}

// Past each wait the screen asks: Retry waits again, Cancel gives up with
// nothing written and no error; a wait over a second is told as it starts
// and ends.
TEST_F(ConfigSaveTest, ABusyLockAsksAndRetryWaitsAgainWhileCancelWritesNothing) {
  struct Case {
    const char* what;
    std::vector<bool> answers;
    bool saved;
  };
  const Case cases[] = {
      {"cancel", {false}, false},
      {"retry, then cancel", {true, false}, false},
      {"retry, and the lock is let go during the second wait", {true}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
    Config.EditorSettings.MaxLines = 200;
    OtherWritersLock other(scratch_.root());
    ASSERT_TRUE(other.Take());
    if (c.saved) timeline_->At(7000, [&] { other.Release(); });
    std::vector<std::string> asked;
    std::vector<bool> told;
    std::size_t answer = 0;
    Config.LockBusy = [&](const std::string& what) {
      asked.push_back(what);
      return c.answers.at(answer++);
    };
    Config.LockWaiting = [&](bool waiting) { told.push_back(waiting); };
    int halted = pc::RunUntilHalt([&] { EXPECT_EQ(SaveConfigFiles(true, true), c.saved); });
    other.Release();
    EXPECT_EQ(halted, -1);
    EXPECT_EQ(asked, std::vector<std::string>(c.answers.size(), Cwd()));
    EXPECT_EQ(told.size(), 2 * c.answers.size() + (c.saved ? 2 : 0));
    for (std::size_t i = 0; i < told.size(); ++i) EXPECT_EQ(told[i], i % 2 == 0);
    EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("SS.EXE", c.saved ? 200 : 1024));
    Config.LockBusy = {};
    Config.LockWaiting = {};
  }
}

TEST_F(ConfigSaveTest, AReadingPassWaitsForAWritersLockAndCanBeGivenUp) {
  WriteBytes(At("TOVE.CFG"), Editor("SS.EXE", 300));
  OtherWritersLock other(scratch_.root());
  ASSERT_TRUE(other.Take());
  timeline_->At(1500, [&] { other.Release(); });
  const std::uint64_t start_ms = timeline_->now_ms();
  EXPECT_TRUE(ReadEditorConfig());
  EXPECT_GE(timeline_->now_ms() - start_ms, 1500u + 1000u);
  EXPECT_EQ(Config.EditorSettings.MaxLines, 300);

  ASSERT_TRUE(other.Take());
  Config.LockBusy = [](const std::string&) { return false; };
  std::string before = screen().Screen();
  EXPECT_FALSE(ReadCommandConfig());  // ZUB.CFG is missing: its creation gives up
  EXPECT_FALSE(fs::exists(At("ZUB.CFG")));
  EXPECT_FALSE(ReadEditorConfig());
  EXPECT_EQ(screen().Screen(), before);  // the reading notice is gone too
}

// Killed writers' temporaries go with the next save that holds a lock
// keeping every other writer of the file out: not on a file system whose
// directory locks exclude only this machine.
TEST_F(ConfigSaveTest, StaleTemporariesOfTheFileGoWhereTheLockKeepsEveryWriterOut) {
  for (const char* seam : {"", "remote-directories"}) {
    SCOPED_TRACE(seam);
    pc::dos::SetEnv("TOVECFG_LOCK_SEAM", seam);
    ReadBoth(Editor("SS.EXE", 1024), CommandBytes(Cwd() + "/ZUB.CFG"));
    WriteBytes(At(".TOVE.CFG.k1lL3d"), Bytes(215, 1));
    WriteBytes(At(".ZUB.CFG.k1lL3d"), Bytes(386, 1));
    SaveConfigFiles(true, false);
    EXPECT_EQ(fs::exists(At(".TOVE.CFG.k1lL3d")), *seam != '\0');
    EXPECT_TRUE(fs::exists(At(".ZUB.CFG.k1lL3d")));  // not written: not looked at
    fs::remove(At(".TOVE.CFG.k1lL3d"));
    fs::remove(At(".ZUB.CFG.k1lL3d"));
  }
}

// Where directory locks keep no other machine out, a missing file is made
// only if no other writer made one meanwhile: a reading pass then reads
// theirs, a change starts again on it.
TEST_F(ConfigSaveTest, AFileAnotherMachineMadeFirstIsReadNotReplaced) {
  pc::dos::SetEnv("TOVECFG_LOCK_SEAM", "remote-directories");
  const Bytes theirs = Editor("THEIRS.EXE", 77);
  Config.StepHook = [&](std::string_view at) {
    if (at == "write" && !fs::exists(At("TOVE.CFG"))) WriteBytes(At("TOVE.CFG"), theirs);
  };
  Config.ConfigReread = false;
  EXPECT_TRUE(ReadEditorConfig());
  EXPECT_TRUE(Config.ConfigReread);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), theirs);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_.root()), fs::directory_iterator()), 1);

  fs::remove(At("TOVE.CFG"));
  int changes = 0;
  EXPECT_EQ(ChangeConfigFiles(true, false,
                              [&] {
                                ++changes;
                                Config.EditorSettings.MaxLines = 5;
                              }),
            0);
  EXPECT_EQ(changes, 1);  // on their file, not on a default one of its own
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), Editor("THEIRS.EXE", 5));
}

TEST_F(ConfigSaveTest, AnEmptyFileIsSaidToBeOneWithTheWayToHaveItAgain) {
  WriteBytes(At("TOVE.CFG"), {});
  EXPECT_EQ(pc::RunUntilHalt([] { ReadEditorConfig(); }), 100);
  EXPECT_NE(Config.FailureCause.find("the file is empty; delete it"), std::string::npos);
  Bytes record(215, 0);
  EXPECT_EQ(ReadConfigShared(At("TOVE.CFG").string(), record), 100);
  WriteBytes(At("TOVE.CFG"), Bytes(10, 1));
  EXPECT_EQ(ReadConfigShared(At("TOVE.CFG").string(), record), 100);
  // Short, not empty: its own size, not the last file's cause.
  EXPECT_EQ(Config.FailureCause, "the file holds 10 bytes of the 215 its record needs");
}

// A file written along PATH is the only place written: a current directory
// that cannot be locked is not warned about.
TEST_F(ConfigSaveTest, TheLockWarningNamesOnlyADirectoryWrittenUnlocked) {
  const fs::path bin = scratch_.Dir("bin");
  pc::dos::SetEnv("PATH", bin.string());
  WriteBytes(bin / "TOVE.CFG", EditorBytes(bin.string() + "/TOVE.CFG"));
  ReadEditorConfig();
  Config.EditorSettings.MaxLines = 200;
  fs::permissions(scratch_.root(), fs::perms::owner_write | fs::perms::owner_exec);
  testdir::PermissionBitsBind bits;
  if (testdir::CanRead(scratch_.root())) GTEST_SKIP() << "permission bits do not stop this user";
  WriteEditorConfig();
  fs::permissions(scratch_.root(), fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(bin / "TOVE.CFG"), EditorBytes(bin.string() + "/TOVE.CFG", "SS.EXE", 200));
  EXPECT_FALSE(timeline_->Showed("Cannot lock"));
}

}  // namespace
