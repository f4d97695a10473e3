// A lock another program keeps past the wait costs no session: the user is
// asked, Retry waits again, Cancel writes nothing. The lock is held by the
// test on its own open description of the directory, as another process
// would hold it; the waits run on the virtual clock.
#include "app/lock_dialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_test_support.h"
#include "app/quit_menu.h"
#include "config/config_files.h"
#include "platform/keys.h"
#include "tests/support/fs_probe_test_support.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/window_stack.h"

namespace {

namespace fs = std::filesystem;
using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::ReadBytes;
using testdir::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr const char* kBusy = "Another program is changing";
constexpr const char* kWaiting = "Waiting: another program is changing the configuration";

bool Shows(const Shot& shot, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (shot.Row(row).find(text) != std::string::npos) return true;
  return false;
}

// The PC beside another writer who holds the lock of `dir` from Hold() on
// and lets go when the busy-lock dialog opens for the `release_at`-th time
// (never for 0).
class BesideALockPc : public ProgramPc {
 public:
  BesideALockPc(const fs::path& dir, int release_at) : dir_(dir), other_(dir), release_at_(release_at) {}
  void Hold() {
    if (!other_.Take()) throw std::runtime_error("the directory is locked already");
  }
  void WaitInput(int timeout_ms) override {
    if (!dialog_up_ && Shows(TakeShot(), kBusy)) {
      dialog_up_ = true;
      if (++opened_ == release_at_) other_.Release();
    }
    ProgramPc::WaitInput(timeout_ms);
    input_ms_ = now_ms();
  }
  void Sleep(unsigned ms) override {
    const Shot shot = TakeShot();
    if (!Shows(shot, kBusy)) {
      dialog_up_ = false;
      if (ms < 1000) waits_.push_back({now_ms() - input_ms_, Shows(shot, kWaiting)});
    }
    ProgramPc::Sleep(ms);
  }
  int opened() const { return opened_; }
  bool held() const { return !DirectoryUnlocked(dir_); }
  // The short sleeps since ForgetWaits() with no dialog up (a lock wait's):
  // how long after the last input, and whether the waiting notice stood.
  struct Wait {
    std::uint64_t ms;
    bool notice;
  };
  const std::vector<Wait>& waits() const { return waits_; }
  void ForgetWaits() { waits_.clear(); }

 private:
  fs::path dir_;
  OtherWritersLock other_;
  std::vector<Wait> waits_;
  std::uint64_t input_ms_ = 0;
  int release_at_;
  int opened_ = 0;
  bool dialog_up_ = false;
};

class LockDialogTest : public ProgramTest {
 protected:
  // A PC beside the lock of `dir` (not yet held), which becomes the current
  // directory.
  BesideALockPc& BootBeside(const fs::path& dir, int release_at) {
    fs::current_path(dir);
    pc::Boot(std::make_unique<BesideALockPc>(dir, release_at));
    pc::dos::UnsetEnv("PATH");
    return dynamic_cast<BesideALockPc&>(pc::HeadlessDevice());
  }
  // The program after its first pass over two saved files in `dir`, as the
  // program's start leaves its screens.
  void StartOver(const fs::path& dir) {
    WriteBytes(dir / "TOVE.CFG", EditorBytes(dir.string() + "/TOVE.CFG"));
    WriteBytes(dir / "ZUB.CFG", CommandBytes(dir.string() + "/ZUB.CFG"));
    InitSubsystems();
    InitProgramState();
    SetToolkitDefaults();
    InstallLockDialog();
    ReadConfigFiles();
  }
  // The screens at which the program asked for a key with the dialog up.
  std::vector<Shot> DialogShots() {
    std::vector<Shot> shots;
    for (const Shot& shot : device().asked())
      if (Shows(shot, kBusy)) shots.push_back(shot);
    return shots;
  }
};

TEST_F(LockDialogTest, AtSaveRetryWaitsAgainAndWritesOnceTheLockIsFree) {
  const fs::path dir = scratch_.Dir("a;b");
  BesideALockPc& beside = BootBeside(dir, 2);
  StartOver(dir);
  beside.Hold();
  Config.EditorSettings.MaxLines = 200;
  Program.EditorConfigChanged = true;
  beside.ForgetWaits();
  device().Keys({pc::keys::ForChar('s'), pc::keys::ForChar('r'), pc::keys::kEnter});
  EXPECT_EQ(pc::RunUntilHalt(QuitMenu), 0);
  EXPECT_EQ(beside.opened(), 2);  // Retry while still held: asked again
  EXPECT_EQ(ReadBytes(dir / "TOVE.CFG"), EditorBytes(dir.string() + "/TOVE.CFG", "SS.EXE", 200));

  // The dialog names what is locked whole on its line, ';' and all; the
  // waiting notice is gone by then.
  const std::vector<Shot> shots = DialogShots();
  ASSERT_FALSE(shots.empty());
  EXPECT_TRUE(Shows(shots.front(), "\xBA " + dir.string()));
  EXPECT_TRUE(Shows(shots.front(), "Retry: wait for it again   Cancel: write nothing"));
  EXPECT_FALSE(Shows(shots.front(), kWaiting));
  // The notice stands from each wait's first second on, not before it.
  int shown = 0;
  for (const BesideALockPc::Wait& wait : beside.waits()) {
    SCOPED_TRACE(wait.ms);
    if (wait.notice) ++shown;
    if (wait.ms < 1000) {
      EXPECT_FALSE(wait.notice);
    } else if (wait.ms >= 1500 && wait.ms <= 4900) {
      EXPECT_TRUE(wait.notice);
    }
  }
  EXPECT_GT(shown, 0);
  EXPECT_EQ(Dialog.StandingDialogs, 0);
}

TEST_F(LockDialogTest, AtSaveCancelGoesBackToTheMainMenuWithNothingWritten) {
  struct Case {
    const char* what;
    pc::KeyWord save, cancel;
  };
  const Case cases[] = {
      {"Save, Cancel", pc::keys::ForChar('s'), pc::keys::ForChar('c')},
      {"Save, Esc", pc::keys::ForChar('s'), pc::keys::kEsc},
      {"Force Save, Cancel", pc::keys::ForChar('f'), pc::keys::ForChar('C')},
      {"Force Save, Esc", pc::keys::ForChar('f'), pc::keys::kEsc},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch_.Dir("files");
    BesideALockPc& beside = BootBeside(dir, 0);
    StartOver(dir);
    beside.Hold();
    const Bytes tove = ReadBytes(dir / "TOVE.CFG"), zub = ReadBytes(dir / "ZUB.CFG");
    Config.EditorSettings.MaxLines = 200;
    Config.CommandSettings.Program1 = "MINE.EXE";
    Program.EditorConfigChanged = Program.CommandConfigChanged = true;
    const EditorSettingsData editor = Config.EditorSettings;
    const CommandSettingsData command = Config.CommandSettings;
    device().Keys({c.save, c.cancel});
    EXPECT_EQ(pc::RunUntilHalt(QuitMenu), -1);  // back, not ended
    EXPECT_EQ(beside.opened(), 1);
    EXPECT_TRUE(beside.held());
    EXPECT_EQ(ReadBytes(dir / "TOVE.CFG"), tove);
    EXPECT_EQ(ReadBytes(dir / "ZUB.CFG"), zub);
    // As after Esc in the quit menu: the bar opens on List, all else kept.
    EXPECT_EQ(Menu.MenuStartItem, 7);
    EXPECT_TRUE(Program.EditorConfigChanged && Program.CommandConfigChanged);
    EXPECT_TRUE(ChangedEditorSettings(Config.EditorSettings, editor).empty());
    EXPECT_TRUE(ChangedCommandSettings(Config.CommandSettings, command).empty());
    EXPECT_EQ(Dialog.StandingDialogs, 0);
    EXPECT_EQ(Windows.WindowStack, nullptr);
  }
}

// At start-up (a file to be read, or made by the reading pass) and for NEW.
TEST_F(LockDialogTest, AtStartUpAndForNewCancelEndsTheProgramAndRetryGoesOn) {
  struct Case {
    const char* what;
    std::vector<std::string> parameters;
    bool files_before;
    int release_at;
    std::vector<pc::KeyWord> keys;
    bool created;  // else nothing written
  };
  const pc::KeyWord enter = pc::keys::kEnter, esc = pc::keys::kEsc;
  const pc::KeyWord cancel = pc::keys::ForChar('c'), q = pc::keys::ForChar('q'), n = pc::keys::ForChar('n');
  const Case cases[] = {
      {"start-up, Cancel", {}, false, 0, {enter, cancel}, false},
      {"start-up, Esc", {}, false, 0, {enter, esc}, false},
      {"start-up, Retry", {}, false, 1, {enter, enter, q, n}, true},
      {"start-up reading, Esc", {}, true, 0, {enter, esc}, false},
      {"NEW, Esc", {"NEW"}, true, 0, {esc}, false},
      {"NEW, Retry", {"NEW"}, true, 1, {enter, enter, q, n}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch_.Dir("files");
    fs::remove(dir / "TOVE.CFG");
    fs::remove(dir / "ZUB.CFG");
    const Bytes tove = EditorBytes("theirs"), zub = CommandBytes("theirs");
    if (c.files_before) {
      WriteBytes(dir / "TOVE.CFG", tove);
      WriteBytes(dir / "ZUB.CFG", zub);
    }
    ResetProgram();
    BesideALockPc& beside = BootBeside(dir, c.release_at);
    beside.Hold();
    for (pc::KeyWord key : c.keys) device().Key(key);
    EXPECT_EQ(Run(c.parameters), 0);
    EXPECT_TRUE(device().ScriptDone());
    EXPECT_EQ(beside.opened(), 1);
    EXPECT_EQ(Program.LastingReport, "");  // no error report
    if (c.created) {
      EXPECT_EQ(ReadBytes(dir / "TOVE.CFG"), EditorBytes(dir.string() + "/TOVE.CFG (New)"));
      EXPECT_EQ(ReadBytes(dir / "ZUB.CFG"), CommandBytes(dir.string() + "/ZUB.CFG (New)"));
    } else if (c.files_before) {
      EXPECT_EQ(ReadBytes(dir / "TOVE.CFG"), tove);
      EXPECT_EQ(ReadBytes(dir / "ZUB.CFG"), zub);
    } else {
      EXPECT_FALSE(fs::exists(dir / "TOVE.CFG"));
      EXPECT_FALSE(fs::exists(dir / "ZUB.CFG"));
    }
  }
}

}  // namespace
