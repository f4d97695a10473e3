#include "app/startup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/program_state.h"
#include "config/config_files.h"
#include "launcher/launcher.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "tests/support/scratch_pc_test_support.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/popup_menu.h"

namespace {

namespace fs = std::filesystem;

using testdir::RecordingHeadless;

class StartupTest : public ScratchPcTest {
 protected:
  // The exit status and report an earlier test's end left go too.
  void SetUp() override {
    ResetProgram();
    Boot({});
  }
  void Boot(const pc::Headless::Options& options) { BootOn(std::make_unique<RecordingHeadless>(options)); }
  pc::Headless& device() { return pc::HeadlessDevice(); }
  const std::vector<std::string>& screens() {
    return dynamic_cast<RecordingHeadless&>(pc::HeadlessDevice()).screens();
  }
  // Runs the program to its end; the exit code it ended with.
  int Run(const std::vector<std::string>& parameters) {
    return pc::RunUntilHalt([&] { TovecfgMain(parameters); });
  }
  // A user who dismisses the start-up message, then quits without saving.
  void ScriptStartAndQuit() {
    device().Key(pc::keys::kEnter);
    device().Type("qn");
  }
  // One key for "press key...", one for "Press any key to Exit..."; the
  // pause keeps the second out of the drain after the first.
  void ScriptReportKeys() {
    device().Key(pc::keys::ForChar('a'));
    device().Pause(1000);
    device().Key(pc::keys::ForChar('b'));
  }
  // Whether "press key..." and then the report with `error_line` were shown.
  bool ShowedErrorReport(const std::string& error_line) {
    const std::vector<std::string> report = {
        "An ERROR has occured!",
        "Please write down the number shown, and notify the Author.",
        "Also, please note what the program was doing",
        "when the error occured. Thanks!",
        error_line,
        "",
        "Press any key to Exit...",
    };
    bool prompted = false;
    for (const auto& screen : screens()) {
      prompted = prompted || screen.find("press key...") != std::string::npos;
      std::vector<std::string> rows;
      for (std::size_t start = 0, end; start <= screen.size(); start = end + 1) {
        end = std::min(screen.find('\n', start), screen.size());
        std::string row = screen.substr(start, end - start);
        rows.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
      }
      if (prompted && std::equal(report.begin(), report.end(), rows.begin())) return true;
    }
    return false;
  }
  bool Showed(const std::string& text) { return dynamic_cast<RecordingHeadless&>(device()).Showed(text); }
};

TEST_F(StartupTest, NewCreatesBothFilesHereOverwritingOldOnesAndReadsThemBack) {
  // Filler the program would never write, so any old byte or leftover length that survives the
  // overwrite shows in the comparison of whole files below.
  WriteBytes(At("TOVE.CFG"), Bytes(215, 'x'));
  WriteBytes(At("ZUB.CFG"), Bytes(900, 'y'));
  ScriptStartAndQuit();
  EXPECT_EQ(Run({"NEW"}), 0);
  EXPECT_EQ(ReadBytes(At("TOVE.CFG")), EditorBytes(Cwd() + "/TOVE.CFG (New)"));
  EXPECT_EQ(ReadBytes(At("ZUB.CFG")), CommandBytes(Cwd() + "/ZUB.CFG (New)"));
  EXPECT_EQ(Config.EditorFileName, Cwd() + "/TOVE.CFG (New)");
  EXPECT_EQ(Config.CommandSettings.MenuItem3, "NONE");
  EXPECT_FALSE(Program.FirstPass);
}

TEST_F(StartupTest, TheParameterNamesTheDirectoryToWorkIn) {
  struct Case {
    const char* parameter;
    const char* directory;  // made before the run
    const char* works_in;   // where the reading pass creates the files
  };
  const Case cases[] = {
      {"NEW", "NEW", "NEW"},  // a directory named NEW wins over the word
      {"new", "new", "new"},
      {"sub/dir", "sub/dir", "sub/dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.parameter);
    // Each case gets a start directory of its own, gone again at the end of the loop body, so
    // files made for one name cannot be found by the next.
    testdir::Scratch scratch;
    Bytes mine = EditorBytes("mine");
    WriteBytes(scratch.root() / "TOVE.CFG", mine);
    fs::create_directories(scratch.root() / c.directory);
    ScriptStartAndQuit();
    EXPECT_EQ(Run({c.parameter}), 0);
    // The start directory's own file must be neither read nor changed: once the parameter has been
    // followed, only the new directory counts.
    EXPECT_EQ(ReadBytes(scratch.root() / "TOVE.CFG"), mine);
    EXPECT_FALSE(fs::exists(scratch.root() / "ZUB.CFG"));
    fs::path there = scratch.root() / c.works_in;
    EXPECT_EQ(Config.EditorFileName, there.string() + "/TOVE.CFG (New)");
    EXPECT_EQ(ReadBytes(there / "ZUB.CFG"), CommandBytes(there.string() + "/ZUB.CFG (New)"));
    // The exit handler went back to where the program started.
    EXPECT_EQ(fs::current_path(), scratch.root());
  }
}

// A start directory whose full name is longer than the system can give:
// the program works there through relative names, never somewhere else, and
// the exit handler still finds its way back to it. The name stored is $PWD's
// where that names the directory, else the relative one.
TEST_F(StartupTest, ADirectoryTooDeepToNameIsStillWorkedIn) {
  // 25 levels of 201 characters, slash included, add 5025 characters, more than the 4096 Linux
  // allows in a path. That is why the loop makes and enters one level at a time by its short name.
  const std::string level(200, 'd');
  const int depth = 25;
  std::string full = Cwd();
  for (int i = 0; i < depth; ++i) {
    fs::create_directory(level);
    fs::current_path(level);
    full += "/" + level;
  }
  fs::create_directory("sub");
  // With an empty directory name, "/TOVE.CFG" would land in the file system's root. The check at
  // the end is left out if such files were there before the test.
  bool root_had_files = fs::exists("/TOVE.CFG") || fs::exists("/ZUB.CFG");

  pc::dos::SetEnv("PWD", Cwd());  // the shell's name is another directory's
  ScriptStartAndQuit();
  EXPECT_EQ(Run({"sub"}), 0);
  EXPECT_EQ(ReadBytes("sub/TOVE.CFG"), EditorBytes("TOVE.CFG (New)"));
  EXPECT_EQ(ReadBytes("sub/ZUB.CFG"), CommandBytes("ZUB.CFG (New)"));
  fs::remove_all("sub");  // back where it started, or this would miss

  pc::dos::SetEnv("PWD", full);
  ScriptStartAndQuit();
  EXPECT_EQ(Run({}), 0);
  // The stored name is cut to 60 characters. One level alone is longer than that, so the " (New)"
  // ending is lost here, unlike with the relative name above.
  EXPECT_EQ(ReadBytes("TOVE.CFG"), EditorBytes((full + "/TOVE.CFG").substr(0, 60)));
  if (!root_had_files) {
    EXPECT_FALSE(fs::exists("/TOVE.CFG") || fs::exists("/ZUB.CFG"));
  }

  // Climbs out by hand, again with short names. fs::remove takes only an empty directory, so the
  // two files go first and each level is removed from its parent.
  fs::remove("TOVE.CFG");
  fs::remove("ZUB.CFG");
  for (int i = 0; i < depth; ++i) {
    fs::current_path("..");
    fs::remove(level);
  }
  EXPECT_EQ(fs::current_path(), scratch_.root());
}

TEST_F(StartupTest, AnyOtherParameterAbortsWithStatusTwoAndTouchesNothing) {
  struct Case {
    std::vector<std::string> parameters;
    std::string report;  // written again once the terminal is back
  };
  // Only the exact words NEW and new are special, so mixed case is an ordinary, missing directory.
  // Just one parameter counts: "missing-dir" aborts although NEW follows it, and after "--" it is
  // "--frob" that is judged. Control bytes are spelled out, ESC as \e and BEL as \a, so the report
  // cannot drive the terminal.
  const Case cases[] = {
      {{"New"}, "tovecfg: New: Invalid Directory! - Aborting!\n"},
      {{"nEW"}, "tovecfg: nEW: Invalid Directory! - Aborting!\n"},
      {{"missing-dir", "NEW"}, "tovecfg: missing-dir: Invalid Directory! - Aborting!\n"},
      {{""}, "tovecfg: : Invalid Directory! - Aborting!\n"},
      {{"--", "--frob"}, "tovecfg: --frob: Invalid Directory! - Aborting!\n"},
      {{"\x1b]2;X\a"}, "tovecfg: \\e]2;X\\a: Invalid Directory! - Aborting!\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    testdir::Scratch scratch;
    // The device is not booted again between cases, so bells and time are measured as differences
    // from here.
    int bells = device().bells();
    std::uint64_t start_ms = device().now_ms();
    EXPECT_EQ(Run(c.parameters), kInvalidParameterStatus);
    EXPECT_EQ(device().bells(), bells + 1);
    EXPECT_GE(device().now_ms() - start_ms, 2000u);
    EXPECT_TRUE(Showed("Invalid Directory! - Aborting!"));
    EXPECT_EQ(Program.LastingReport, c.report);
    EXPECT_TRUE(fs::is_empty(scratch.root()));
  }
}

// Calls the step directly, since a full run would end in the exit handler, which goes back to the
// start directory and hides the change.
TEST_F(StartupTest, AfterTheDoubleDashADirectoryNamedLikeAnOptionIsEntered) {
  fs::create_directory(scratch_.Dir("x") / "--show");
  fs::current_path(scratch_.root() / "x");
  HandleCommandLine({"--", "--show"});
  EXPECT_EQ(fs::current_path(), scratch_.root() / "x" / "--show");
  EXPECT_TRUE(Program.LastingReport.empty());
}

TEST_F(StartupTest, WithoutAParameterFilesAreFoundAlongPath) {
  fs::path bin = scratch_.Dir("bin");
  // Only one of the two files lies on PATH. That one is used where it is and not created here,
  // while the other, found nowhere, is created in the current directory.
  WriteBytes(bin / "TOVE.CFG", EditorBytes("from path", "SP.EXE"));
  pc::dos::SetEnv("PATH", bin.string());
  ScriptStartAndQuit();
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(Config.EditorSettings.SpellChecker, "SP.EXE");
  EXPECT_FALSE(fs::exists(At("TOVE.CFG")));
  EXPECT_EQ(Config.CommandFileName, Cwd() + "/ZUB.CFG (New)");
}

TEST_F(StartupTest, AFailedReadEndsWithTheTwoStageReportAndExitCodeZero) {
  struct Case {
    const char* what;
    std::size_t bytes;
    bool (*protect)(const fs::path&);
    const char* error_line;
    const char* lasting;  // the report's words once the screen is gone
  };
  const Case cases[] = {
      {"short file", 100, [](const fs::path&) { return true; }, "Error: 100",
       "Error: 100 (Disk read error): the file holds 100 bytes of the 215 its record needs"},
      {"empty file", 0, [](const fs::path&) { return true; }, "Error: 100",
       "Error: 100 (Disk read error): the file is empty; delete it and start tovecfg to create it again with "
       "the defaults"},
      {"read-only file", 215, testdir::MakeReadOnly, "Error: 5", "Error: 5 (File access denied)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testdir::Scratch scratch;
    Bytes record = EditorBytes("x");
    record.resize(c.bytes);
    WriteBytes(scratch.root() / "TOVE.CFG", record);
    if (!c.protect(scratch.root() / "TOVE.CFG")) GTEST_SKIP() << "no way to protect a file here";
    Bytes before = ReadBytes(scratch.root() / "TOVE.CFG");
    pc::Boot(std::make_unique<RecordingHeadless>());
    pc::dos::UnsetEnv("PATH");
    device().Key(pc::keys::kEnter);  // the start-up message comes before the files are read
    device().Pause(1000);
    ScriptReportKeys();
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(ShowedErrorReport(c.error_line));
    EXPECT_EQ(Program.LastingReport,
              "tovecfg: " + (scratch.root() / "TOVE.CFG").string() + ": " + c.lasting + "\n");
    EXPECT_EQ(pc::KeysBuffered(), 1);  // the last key is left for whoever reads next
    EXPECT_FALSE(pc::RunErrorPending());
    EXPECT_EQ(ReadBytes(scratch.root() / "TOVE.CFG"), before);
  }
}

TEST_F(StartupTest, AFailedSaveEndsTheSameWayAndKeepsTheOldFile) {
  fs::path dir = scratch_.Dir("locked");
  WriteBytes(dir / "TOVE.CFG", EditorBytes("old"));
  std::string error_line = "Error: 5";
  // A file that may not be written, in a directory that may not be written
  // (where only the directory is, the file is written in place).
  if (!testdir::MakeReadOnly(dir / "TOVE.CFG") || !testdir::MakeUnwritableDirectory(dir)) {
    // Permission bits do not stop this user: save where nothing can be created.
    dir = testdir::kUncreatableEverywhere;
    error_line = "Error: 2";
  }
  Bytes old = ReadBytes(scratch_.root() / "locked" / "TOVE.CFG");
  // Must come before the change of directory: it records the start directory, and the exit handler
  // is expected to return there, not to the locked one.
  InitProgramState();
  fs::current_path(dir);
  pc::AddExitHandler(ExitHandler);
  ScriptReportKeys();
  EXPECT_EQ(pc::RunUntilHalt(WriteEditorConfig), 0);
  EXPECT_TRUE(ShowedErrorReport(error_line));
  EXPECT_EQ(ReadBytes(scratch_.root() / "locked" / "TOVE.CFG"), old);
  EXPECT_EQ(fs::current_path(), scratch_.root());
}

TEST_F(StartupTest, AToolkitErrorsReportIsKeptInOneLineForAfterTheScreen) {
  InitProgramState();
  pc::AddExitHandler(ExitHandler);
  ScriptReportKeys();
  // The message's line break becomes a single space in the kept report, "9\r\nValid" turning into
  // "9 Valid", so standard error gets one line.
  EXPECT_EQ(pc::RunUntilHalt([] { RaiseError(212, "SGNextField = 9\r\nValid Range = 1..2 [ReadGets]"); }), 0);
  EXPECT_EQ(Program.LastingReport,
            "tovecfg: Error # 212 (Request beyond range): SGNextField = 9 Valid Range = 1..2 [ReadGets]\n");
}

TEST_F(StartupTest, TheExitHandlerRestoresTheStartModeUnlessItWasMonochrome) {
  struct Case {
    bool color;
    int rows_after;
  };
  for (const Case c : {Case{true, 25}, Case{false, 50}}) {
    SCOPED_TRACE(c.color ? "colour" : "monochrome");
    Boot({.color = c.color});
    // Differs from the start attribute 0x07 set below, so the checks can tell a restored colour
    // from an untouched one.
    pc::con::SetTextAttr(0x1E);
    Program.StartVideoMode = static_cast<std::uint16_t>(pc::VideoMode());
    Program.StartTextAttr = 0x07;
    // The 8x8 font doubles the screen to 50 rows. Setting the start mode again brings back 25; in
    // monochrome the mode is left alone, so 50 remain, while colours and cursor are restored in
    // both cases.
    pc::LoadFont8x8();
    pc::AddExitHandler(ExitHandler);
    EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(0); }), 0);
    EXPECT_EQ(pc::ScreenRowsShown(), c.rows_after);
    EXPECT_EQ(pc::con::TextAttr(), 0x07);
    EXPECT_EQ(pc::CursorShape(), 0x0506);
    EXPECT_EQ(pc::AttrAt(10, 10), 0x07);
  }
}

TEST_F(StartupTest, StartUpStateAndDefaults) {
  struct Case {
    const char* prompt;  // nullptr: not set
    std::string expected;
  };
  const std::string banner = "PROMPT=[TOVECFG] Type \"EXIT\" to Return!$_";
  const Case cases[] = {
      {"$p$g", banner + "$p$g"},
      {nullptr, banner},
      {"", banner},
  };
  for (const Case& c : cases) {
    if (c.prompt)
      pc::dos::SetEnv("PROMPT", c.prompt);
    else
      pc::dos::UnsetEnv("PROMPT");
    InitProgramState();
    EXPECT_EQ(Program.ShellPrompt, c.expected);
  }
  std::string long_prompt(300, 'p');
  pc::dos::SetEnv("PROMPT", long_prompt);
  InitProgramState();
  // The whole setting is limited to 255 characters. The banner takes 41 of them, so 214 of the 300
  // typed here are kept.
  EXPECT_EQ(Program.ShellPrompt, (banner + long_prompt).substr(0, 255));
  EXPECT_EQ(Program.StartDirectory, Cwd().substr(0, 79));
  EXPECT_EQ(Program.StartVideoMode, 3);
  EXPECT_TRUE(Program.FirstPass);
  EXPECT_FALSE(Config.ConfigReread);
}

TEST_F(StartupTest, TheToolkitDefaultsReachTheirOwners) {
  // The same order as at the program's start, so a later step that overwrote an earlier one's
  // values would show here.
  InitSubsystems();
  InitProgramState();
  SetLauncherSettings();
  SetToolkitDefaults();
  // These attributes pack the background into the high four bits and the foreground into the low
  // four: 0x74 is colour 4 on colour 7. The dialog and popup settings further down keep the two
  // apart.
  EXPECT_EQ(Colors.SayAttr, 0x70);
  EXPECT_EQ(Colors.GetAttr, 0x0F);
  EXPECT_EQ(Colors.ActiveAttr, 0x74);
  EXPECT_TRUE(Colors.EscapeEnabled);
  EXPECT_TRUE(Colors.ConfirmMode);
  const DialogState& d = Dialog;
  EXPECT_EQ((std::vector<int>{d.FrameFg, d.FrameBg, d.TextFg, d.TextBg}), (std::vector<int>{11, 1, 15, 1}));
  EXPECT_EQ((std::vector<int>{d.ButtonFg, d.ButtonBg, d.SelectedFg, d.SelectedBg}),
            (std::vector<int>{0, 3, 15, 4}));
  EXPECT_EQ(d.DialogTopRow, 8);
  EXPECT_EQ(d.FrameStyle, 0xE4);
  EXPECT_EQ(d.DialogTitle, " Information ");
  const PopupState& p = Popup;
  EXPECT_EQ((std::vector<int>{p.TextFg, p.TextBg, p.BarFg, p.BarBg}), (std::vector<int>{0, 7, 15, 5}));
  EXPECT_EQ(Menu.MenuTimeout, 180);
  EXPECT_FALSE(Menu.SideExitKeys);
  EXPECT_EQ(Program.HelpLineRow, 25);
  EXPECT_EQ(Program.BlankHelpLine, std::string(79, ' '));
  const LauncherState& l = Launcher;
  // Gathered into one vector, so that a failure prints all the switches together, in the order
  // listed.
  EXPECT_EQ((std::vector<int>{l.UseEms, l.UseXms, l.EmsFirst, l.QuietMemorySwap, l.FloppySwapAllowed,
                              l.HideSwapFile, l.SwapMessages}),
            (std::vector<int>{1, 1, 1, 1, 0, 1, 0}));
}

TEST_F(StartupTest, WaitKeyAndDrainWaitsThenEmptiesTheBuffer) {
  device().Pause(5000);
  device().Key(pc::keys::ForChar('x'));
  std::uint64_t start_ms = device().now_ms();
  WaitKeyAndDrain();
  // The device's clock is simulated, so the time can be compared exactly.
  EXPECT_EQ(device().now_ms() - start_ms, 5000u);  // no pause of its own before or after the key
  EXPECT_EQ(pc::KeysBuffered(), 0);
  // TypeAhead is used for keys that are already waiting: the first ends the wait, and the other
  // two must be drained.
  for (char ch : std::string("abc")) device().TypeAhead(pc::keys::ForChar(static_cast<std::uint8_t>(ch)));
  WaitKeyAndDrain();
  EXPECT_EQ(pc::KeysBuffered(), 0);
}

TEST_F(StartupTest, TheProgramsCursorShapes) {
  tovecfg::CursorOff();
  EXPECT_EQ(pc::CursorShape(), 0x2607);
  EXPECT_TRUE(pc::CursorHidden());
  tovecfg::CursorOn();
  EXPECT_EQ(pc::CursorShape(), 0x0506);
}

}  // namespace
