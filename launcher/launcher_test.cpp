/*
 * Drives the launcher on a simulated PC whose child process is replaced by a callback. Start boots
 * the PC, fills the heap with a pattern and notes how much EMS and XMS is free; Run then calls
 * RunSwapped, and in the middle of it the callback has Observe copy the child's view into view_.
 * Afterwards the tests compare view_ with their tables, and ImageIntact and AllFreeAgain compare
 * the PC with what Start noted. Settings, drives and faults are therefore set between Start and
 * Run.
 */
#include "launcher/launcher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/swap_file.h"
#include "platform/xms.h"
#include "tests/support/pc_test_support.h"

namespace {

namespace fs = std::filesystem;
constexpr const char* kSwapName = "$TCFGSWP.$$$";

// The text may have at most 80 characters, as the unsigned difference would wrap beyond that.
std::string Padded80(std::string text) { return text + std::string(80 - text.size(), ' '); }

// What the child saw of the PC while it ran.
struct ChildView {
  // Stays false when no child was started, so tests that expect no child clear the view before
  // each run.
  bool ran = false;
  pc::process::ChildRequest request;
  SwapTarget target = SwapTarget::kNone;
  std::size_t ems_pages_used = 0;
  std::size_t xms_kb_used = 0;
  bool image_poisoned = false;
  bool swap_file_regular = false;
  unsigned swap_file_mode = 0;
  std::string swap_file_path;
};

class LauncherTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    // The process number keeps test programs that run side by side out of each other's directory.
    dir_ = fs::temp_directory_path() / ("launcher-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_dir_ = fs::current_path();
    // The swap file's name is relative, so the working directory decides where it lands.
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before it is removed.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
    PcTest::TearDown();
  }

  // A fresh PC with the drivers given, the program's settings, and a used
  // heap of `bytes` holding a pattern.
  void Start(std::size_t bytes, std::size_t ems_kb = 4096, std::size_t xms_kb = 4096) {
    pc::BootOptions boot;
    boot.ems_kb = ems_kb;
    boot.xms_kb = xms_kb;
    boot.environment = {"COMSPEC=/bin/sh", "HOME=/nowhere"};
    Boot(pc::Headless::Options{}, boot);
    ResetLauncher();
    SetLauncherLineWriter(pc::con::WriteLn);
    // Settings go in after ResetLauncher, which puts the whole state back to its start values,
    // with UseXms at 0.
    Launcher.UseXms = 1;
    SetSwapMessages(0);
    ASSERT_TRUE(pc::heap::Take(bytes));
    pattern_.resize(bytes);
    // i * 7 alone repeats after 256 bytes, and the second term shifts it: byte 0 holds 0 but byte
    // 16384 holds 65, so two EMS pages brought back in the wrong order would show.
    for (std::size_t i = 0; i < bytes; ++i) pattern_[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    pc::heap::WriteImage(0, pattern_.data(), bytes);
    // Noted before anything is reserved; Observe subtracts from these counts and AllFreeAgain
    // expects them back.
    ems_free_ = pc::ems::FreePages();
    xms_free_ = pc::xms::LargestFreeKb();
    pc::process::SetChildRunner([this](const pc::process::ChildRequest& request) {
      Observe(request);
      // What the callback returns counts as the result of the start: 0 for a child that ran,
      // otherwise an error number.
      return child_result_;
    });
  }

  void Observe(const pc::process::ChildRequest& request) {
    view_.ran = true;
    view_.request = request;
    view_.target = Launcher.Target;
    view_.ems_pages_used = ems_free_ - pc::ems::FreePages();
    view_.xms_kb_used = xms_free_ - pc::xms::LargestFreeKb();
    std::vector<std::uint8_t> image(pc::heap::Used());
    pc::heap::ReadImage(0, image.data(), image.size());
    // Poison in the heap's used part shows that the image was really out of memory while the child
    // ran, and not merely copied.
    view_.image_poisoned =
        std::all_of(image.begin(), image.end(), [](std::uint8_t b) { return b == pc::heap::kPoison; });
    view_.swap_file_path = Launcher.SwapFilePath;
    struct stat st {};
    // lstat does not follow a link, so a link under the swap file's name is not taken for a
    // regular file. With EMS or XMS the path is empty, the call fails and the fields keep their
    // defaults.
    if (::lstat(Launcher.SwapFilePath.c_str(), &st) == 0) {
      view_.swap_file_regular = S_ISREG(st.st_mode);
      view_.swap_file_mode = st.st_mode & 0777;
    }
    // Comes last, so a test's own step can already read view_.
    if (during_child_) during_child_();
  }

  bool ImageIntact() {
    std::vector<std::uint8_t> image(pc::heap::Used());
    pc::heap::ReadImage(0, image.data(), image.size());
    // Comparing the vectors compares their sizes too, so a heap that did not grow back to its old
    // size fails here.
    return image == pattern_;
  }
  bool AllFreeAgain() {
    // symlink_status looks at the name itself, so a link that points nowhere still counts as left
    // behind.
    return pc::ems::FreePages() == ems_free_ && pc::xms::LargestFreeKb() == xms_free_ &&
           Launcher.Target == SwapTarget::kNone && !fs::exists(fs::symlink_status(kSwapName));
  }
  std::int16_t Run(std::string_view command = "", bool use_shell = true, std::string_view file = kSwapName) {
    // The null status makes an empty function, and RunSwapped then reports no stages.
    return RunSwapped(command, use_shell, nullptr, file);
  }

  fs::path dir_, old_dir_;
  std::vector<std::uint8_t> pattern_;
  std::size_t ems_free_ = 0, xms_free_ = 0;
  int child_result_ = 0;
  ChildView view_;
  std::function<void()> during_child_;
};

TEST_F(LauncherTest, TheImageGoesWhereTheSettingsAndDriversSayAndComesBackWhole) {
  struct Case {
    const char* what;
    std::size_t bytes, ems_kb, xms_kb;
    std::uint8_t ems_first;
    SwapTarget target;
    std::size_t ems_pages, xms_kb_used;
  };
  // The sizes sit at the rounding edges. 16384 bytes fill one EMS page and 16385 need two; 1025
  // bytes need 2 KB of XMS. 40000 bytes need three pages, more than the two in 32 KB of EMS, and
  // so go to XMS as 40 KB.
  const Case cases[] = {
      {"EMS first although XMS has room", 16384, 4096, 4096, 1, SwapTarget::kEms, 1, 0},
      {"one byte more, two pages", 16385, 4096, 4096, 1, SwapTarget::kEms, 2, 0},
      {"EMS skipped when XMS holds it", 1025, 4096, 4096, 0, SwapTarget::kXms, 0, 2},
      {"EMS after all when XMS is too small", 4096, 4096, 3, 0, SwapTarget::kEms, 1, 0},
      {"XMS when there is no EMS", 1025, 0, 4096, 1, SwapTarget::kXms, 0, 2},
      {"EMS too small for the image", 40000, 32, 4096, 1, SwapTarget::kXms, 0, 40},
      {"neither: the swap file", 70000, 0, 0, 1, SwapTarget::kFile, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_ = ChildView{};
    Start(c.bytes, c.ems_kb, c.xms_kb);
    // Has to follow Start, whose ResetLauncher sets EmsFirst back to 1.
    Launcher.EmsFirst = c.ems_first;
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(view_.ran);
    EXPECT_EQ(view_.target, c.target);
    EXPECT_EQ(view_.ems_pages_used, c.ems_pages);
    EXPECT_EQ(view_.xms_kb_used, c.xms_kb_used);
    EXPECT_TRUE(view_.image_poisoned);
    EXPECT_EQ(view_.swap_file_regular, c.target == SwapTarget::kFile);
    if (c.target == SwapTarget::kFile) {
      // The file holds the program's memory, so its owner alone may read it.
      EXPECT_EQ(view_.swap_file_mode, 0600u);
    }
    EXPECT_TRUE(ImageIntact());
    EXPECT_TRUE(AllFreeAgain());
  }
}

TEST_F(LauncherTest, TheSwapFileNeedsAFixedDriveWithMoreRoomThanTheImage) {
  struct Case {
    const char* what;
    int kind;
    std::int64_t free_bytes;
    std::uint8_t floppy_allowed;
    std::int16_t result;
  };
  const std::size_t bytes = 5000;
  const Case cases[] = {
      {"a floppy", pc::drives::kFloppy, 1 << 20, 0, -5},
      {"a floppy, allowed", pc::drives::kFloppy, 1 << 20, 1, 0},
      {"free space equal to the image", pc::drives::kFixed, bytes, 0, -5},
      {"one byte more", pc::drives::kFixed, bytes + 1, 0, 0},
      {"a network drive", pc::drives::kNetwork, 1 << 20, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_ = ChildView{};
    // Without EMS and XMS the swap file is the one place left, and its refusal is the result of
    // the run.
    Start(bytes, 0, 0);
    // The swap file's name has no directory, so the launcher asks about the drive of the current
    // one.
    pc::drives::SetDrive(pc::dos::CurrentDirectory(), c.kind, c.free_bytes);
    Launcher.FloppySwapAllowed = c.floppy_allowed;
    EXPECT_EQ(Run(), c.result);
    EXPECT_EQ(view_.ran, c.result == 0);
    EXPECT_TRUE(AllFreeAgain());
  }
  Start(bytes, 0, 0);
  EXPECT_EQ(Run("", true, ""), -5);  // no file name
  std::string long_name(100, 'n');
  EXPECT_EQ(Run("", true, long_name), 0);
  // The name is cut to 79 characters before the file is made, so the file has to be looked for,
  // and found gone, under the short name.
  EXPECT_EQ(view_.swap_file_path, long_name.substr(0, 79));
  EXPECT_FALSE(fs::exists(long_name.substr(0, 79)));
}

TEST_F(LauncherTest, TheCommandBecomesAProgramAndItsArguments) {
  struct Case {
    const char* command;
    bool use_shell;
    std::string program;
    std::vector<std::string> arguments;
  };
  // Two blanks between words give no empty argument. "/C" is turned into "-c" even without the
  // shell, because the tail is examined apart from the program's name.
  const Case cases[] = {
      {"/bin/prog", false, "/bin/prog", {}},
      {"/bin/prog one  two", false, "/bin/prog", {"one", "two"}},
      {"/bin/prog /C x", false, "/bin/prog", {"-c", "x"}},
      {"ls -l | wc", true, "/bin/sh", {"-c", "ls -l | wc"}},
      {"", false, "/bin/sh", {}},  // the command processor all the same, hooked through ENV
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Start(2000);
    EXPECT_EQ(Run(c.command, c.use_shell), 0);
    EXPECT_EQ(view_.request.program, c.program);
    EXPECT_EQ(view_.request.arguments, c.arguments);
    // The program's environment goes to the child; hook variables only to a hooked shell.
    std::vector<std::string> env = view_.request.environment;
    bool hooked = std::string(c.command).empty();
    // Start gives the PC two variables, and the hook for /bin/sh adds ENV as the third.
    EXPECT_EQ(env.size(), hooked ? 3u : 2u);
    EXPECT_EQ(env[0], "COMSPEC=/bin/sh");
    if (hooked) {
      EXPECT_TRUE(env[2].starts_with("ENV=/"));
    }
  }
}

// The start-up file a hooked shell reads lies in a directory of its own,
// private while the shell runs and gone when it has ended.
TEST_F(LauncherTest, AShellsHookFileIsPrivateAndGoneAfterTheRun) {
  struct Case {
    const char* shell;
    std::function<std::string(const pc::process::ChildRequest&)> hook_file;
  };
  // Each function takes the file's path from where its shell is told of it, the last variable or
  // the second argument, and cuts off what stands before it: "ENV=" is four characters, hence
  // substr(4).
  const Case cases[] = {
      {"/bin/sh", [](const auto& r) { return r.environment.back().substr(4); }},  // ENV=...
      {"/bin/bash", [](const auto& r) { return r.arguments.at(1); }},             // --rcfile ...
      {"/usr/bin/fish", [](const auto& r) { return r.arguments.at(1).substr(7); }},
      {"/usr/bin/zsh", [](const auto& r) { return r.environment.back().substr(8) + "/.zshrc"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    Start(2000);
    // After Start, because the boot sets COMSPEC to /bin/sh.
    pc::dos::SetEnv("COMSPEC", c.shell);
    fs::path file;
    // The file has to be examined while the child runs, since it is gone once Run returns. The
    // function refers to this pass's locals; the next pass replaces it before running anything.
    during_child_ = [&] {
      std::string name = c.hook_file(view_.request);
      // A path in single quotes loses both of them: six characters with the quotes leave the four
      // between.
      if (name.front() == '\'') name = name.substr(1, name.size() - 2);
      file = name;
      EXPECT_TRUE(fs::is_regular_file(file));
      EXPECT_EQ(fs::status(file.parent_path()).permissions(), fs::perms::owner_all);
    };
    EXPECT_EQ(Run(), 0);
    // Were the child's step skipped, the path would be empty and the check below would pass
    // without testing anything.
    ASSERT_FALSE(file.empty());
    EXPECT_FALSE(fs::exists(file.parent_path()));
  }
}

// A variable set but empty names no program, so it counts as unset.
TEST_F(LauncherTest, TheCommandProcessorIsTheFirstOfComspecAndShellThatNamesOne) {
  struct Case {
    std::optional<std::string> comspec, shell;
    std::string program;
  };
  // nullopt removes the variable, while an empty text leaves it set without a value; both have to
  // lead on to the next choice and at last to /bin/sh.
  const Case cases[] = {
      {"/bin/comspec", "/bin/bash", "/bin/comspec"}, {"", "/bin/bash", "/bin/bash"},
      {std::nullopt, "/bin/bash", "/bin/bash"},      {"", "", "/bin/sh"},
      {std::nullopt, std::nullopt, "/bin/sh"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.comspec.value_or("(unset)") + " / " + c.shell.value_or("(unset)"));
    Start(2000);
    // COMSPEC comes with the boot's environment, so the unset cases have to remove it explicitly.
    for (const auto& [name, value] : {std::pair{"COMSPEC", c.comspec}, std::pair{"SHELL", c.shell}})
      if (value)
        pc::dos::SetEnv(name, *value);
      else
        pc::dos::UnsetEnv(name);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(view_.request.program, c.program);
  }
}

// The hook directory goes under TMPDIR, else under the fallback; where
// neither takes one, the shell starts without its hooks and the screen says
// so under the title line.
TEST_F(LauncherTest, AnUnusableTmpdirFallsBackAndNoDirectoryAtAllIsSaid) {
  // A path that exists but can hold no directory, as opposed to "missing", which does not exist.
  std::ofstream(dir_ / "plain") << "a file";
  fs::create_directories(dir_ / "fallback");
  struct Case {
    const char* what;
    std::optional<fs::path> tmpdir;
    fs::path fallback;
    std::optional<fs::path> parent;  // of the hook directory; none: no hooks
  };
  const Case cases[] = {
      {"TMPDIR usable", dir_, dir_ / "fallback", dir_},
      {"TMPDIR unset", std::nullopt, dir_ / "fallback", dir_ / "fallback"},
      {"TMPDIR missing", dir_ / "missing", dir_ / "fallback", dir_ / "fallback"},
      {"TMPDIR a plain file", dir_ / "plain", dir_ / "fallback", dir_ / "fallback"},
      {"neither usable", dir_ / "plain", dir_ / "missing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(2000);
    pc::ResetPrivateDirectories(c.fallback.string());
    if (c.tmpdir)
      pc::dos::SetEnv("TMPDIR", c.tmpdir->string());
    else
      pc::dos::UnsetEnv("TMPDIR");
    EXPECT_EQ(Run(), 0);
    const auto& env = view_.request.environment;
    bool hooked = env.back().starts_with("ENV=");
    ASSERT_EQ(hooked, c.parent.has_value());
    if (hooked) {
      // The first step up leads from the start-up file to the hook directory, the second to the
      // place it was made in. The blank row shows that no message was written.
      EXPECT_EQ(fs::path(env.back().substr(4)).parent_path().parent_path(), *c.parent);
      EXPECT_EQ(device().Row(1), std::string(80, ' '));
    } else {
      // Without hooks the child gets the environment as it stood, with nothing added for the
      // shell. TMPDIR may be read here because the one case without hooks sets it.
      EXPECT_EQ(env, (std::vector<std::string>{"COMSPEC=/bin/sh", "HOME=/nowhere",
                                               "TMPDIR=" + c.tmpdir->string()}));
      EXPECT_EQ(device().Row(1), Padded80("Prompt line and EXIT unavailable - Type \"exit\" to Return!"));
    }
  }
  // Failed attempts must not damage or create anything, and the directories made in the fallback
  // are gone again.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "plain"));
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_TRUE(fs::is_empty(dir_ / "fallback"));
}

TEST_F(LauncherTest, ASecondReservationWhileOneIsHeldFindsNoRoom) {
  Start(2000);
  ASSERT_TRUE(ReserveSwapSpace(kSwapName));
  EXPECT_FALSE(ReserveSwapSpace(kSwapName));
  // The refused run leaves the held reservation alone, so the release below still has something to
  // free.
  EXPECT_EQ(Run(), -5);
  ReleaseSwapSpace();
  // An XMS block that cannot be freed stays reserved.
  Start(2000, 0, 4096);
  // The fault strikes when the first run releases its block. That run still returns 0, as its
  // child ran, but Target stays at kXms and the second run is refused.
  pc::xms::FailNextFree();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(Run(), -5);
}

TEST_F(LauncherTest, FailuresBeforeTheChildLeaveTheImageIntactAndNothingBehind) {
  struct Case {
    const char* what;
    std::size_t ems_kb;
    std::function<void()> fail;
  };
  // Each fault strikes during swapping out or shrinking. The two flags of FailNextResize choose
  // between shrinking, as here, and growing, as in the test of memory that cannot be brought back.
  const Case cases[] = {
      {"a swap file write fails", 0, [] { pc::swapfile::FailNextWrite(); }},
      {"an EMS page cannot be mapped", 4096, [] { pc::ems::FailMapAfter(2); }},
      {"the block cannot be shrunk", 4096, [] { pc::heap::FailNextResize(true, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    view_ = ChildView{};
    // No XMS, so the case without EMS goes to the swap file.
    Start(40000, c.ems_kb, 0);
    c.fail();
    // 1 tells this failure from -5: the room was found, but the image could not be moved out or
    // its block shrunk.
    EXPECT_EQ(Run(), 1);
    EXPECT_FALSE(view_.ran);
    EXPECT_TRUE(ImageIntact());
    EXPECT_TRUE(AllFreeAgain());
  }
}

TEST_F(LauncherTest, AFailedStartIsTheResultAndStillSwapsBackIn) {
  Start(3000, 0, 0);
  child_result_ = 8;
  EXPECT_EQ(Run(), 8);
  EXPECT_TRUE(ImageIntact());
  EXPECT_TRUE(AllFreeAgain());
  // The real start: a command processor that is set but missing.
  pc::process::SetChildRunner(nullptr);
  pc::dos::SetEnv("COMSPEC", (dir_ / "no-such-shell").string());
  // 2 is the DOS error for a file not found.
  EXPECT_EQ(Run(), 2);
  EXPECT_TRUE(ImageIntact());
  EXPECT_TRUE(AllFreeAgain());
}

TEST_F(LauncherTest, MemoryThatCannotBeBroughtBackEndsTheProgramAtOnceWithCodeOne) {
  struct Case {
    const char* what;
    std::size_t ems_kb;
    std::function<void()> during_child;
  };
  // These faults are set while the child runs, after the image has gone out, so they strike on the
  // way back. Cutting the file to 100 bytes loses most of the 40000.
  const Case cases[] = {
      {"the swap file was cut short", 0, [] { ::truncate(kSwapName, 100); }},
      {"an EMS page cannot be mapped back", 4096, [] { pc::ems::FailMapAfter(1); }},
      {"the block cannot be grown", 4096, [] { pc::heap::FailNextResize(false, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(40000, c.ems_kb, 0);
    bool handler_ran = false;
    pc::AddExitHandler([&] { handler_ran = true; });
    during_child_ = c.during_child;
    // Run does not return here; RunUntilHalt catches the end of the program and gives its exit
    // code.
    EXPECT_EQ(pc::RunUntilHalt([&] { Run(); }), 1);
    // The program ends without running its exit handlers, so removing the swap file cannot be left
    // to the one ResetLauncher adds.
    EXPECT_FALSE(handler_ran);
    EXPECT_FALSE(fs::exists(kSwapName));
  }
}

TEST_F(LauncherTest, ALinkPlantedAsTheSwapFileIsRemovedAndItsTargetLeftAlone) {
  Start(5000, 0, 0);
  fs::path target = dir_ / "precious";
  std::ofstream(target) << "keep me";
  fs::create_symlink(target, kSwapName);
  EXPECT_EQ(Run(), 0);
  // Seen through lstat, so a real file had taken the link's place while the child ran.
  EXPECT_TRUE(view_.swap_file_regular);
  EXPECT_FALSE(fs::exists(fs::symlink_status(kSwapName)));
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  EXPECT_EQ(text, "keep me");
  // A directory under the name cannot be replaced: no swap space.
  fs::create_directory(kSwapName);
  // Creating the file fails, so ReserveFile gives up its hold on the path and reports no room; the
  // directory has to survive that.
  EXPECT_EQ(Run(), -5);
  EXPECT_TRUE(fs::is_directory(kSwapName));
}

TEST_F(LauncherTest, TheExitStepReleasesAReservationLeftAtTheEnd) {
  Start(5000, 0, 0);
  // Reserved directly and not through Run, so no Reservation object releases it and the exit
  // handler has to.
  ASSERT_TRUE(ReserveSwapSpace(kSwapName));
  ASSERT_TRUE(fs::exists(kSwapName));
  // Halt runs the exit chain, unlike the abrupt end after memory that cannot be brought back.
  EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(0); }), 0);
  EXPECT_FALSE(fs::exists(kSwapName));
  EXPECT_EQ(Launcher.Target, SwapTarget::kNone);
}

}  // namespace
