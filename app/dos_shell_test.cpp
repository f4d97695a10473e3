/*
 * Checks the child environment and the Dos command on a simulated PC. Each test boots one with a
 * chosen environment, then either calls the start-up code directly or queues keys and lets the
 * whole program run. Booting comes first, because memory, drives, the child runner and the keys
 * are set on the PC just booted. Results are read back from the installed environment, the
 * captured child request and the screen shots.
 */
#include "app/dos_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "launcher/launcher.h"
#include "platform/drives.h"
#include "platform/ems.h"
#include "platform/environment_block.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "platform/private_dir.h"
#include "platform/process.h"
#include "platform/xms.h"
#include "toolkit/screen/menu.h"

namespace {

namespace keys = pc::keys;
// The prompt the user had is appended to this: with $p$g the child gets the banner, then $p$g on a
// new line, since $_ is the prompt code for a line break.
const std::string kBanner = "PROMPT=[TOVECFG] Type \"EXIT\" to Return!$_";

class DosShellTest : public ProgramTest {
 protected:
  void Boot(const std::vector<std::string>& environment) {
    pc::BootOptions boot;
    boot.environment = environment;
    pc::Boot(std::make_unique<ProgramPc>(), boot);
  }
};

TEST_F(DosShellTest, TheChildEnvironmentStartsWithThePromptAndKeepsTheRestInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> start;
    std::vector<std::string> expected;
  };
  const std::string long_prompt(300, 'p');
  // In the third case the banner's 41 characters and 300 more are cut to 255. With the terminating
  // zero that makes 256 bytes, exactly the room BuildChildEnvironment adds to the current block's
  // size.
  const Case cases[] = {
      {"PROMPT=$p$g",
       {"A=1", "PROMPT=$p$g", "PATH=/x:/y", "B=two words"},
       {kBanner + "$p$g", "A=1", "PATH=/x:/y", "B=two words"}},
      {"no PROMPT", {"A=1", "B="}, {kBanner, "A=1", "B="}},
      {"an over-long PROMPT",
       {"PROMPT=" + long_prompt, "Z=z"},
       {(kBanner + long_prompt).substr(0, 255), "Z=z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot(c.start);
    InitProgramState();
    EXPECT_EQ(pc::dos::Environment(), c.expected);
  }
  // The program's own look-ups (the PATH search) read the new environment.
  Boot({"PATH=/x:/y", "PROMPT=$p$g"});
  BuildChildEnvironment("PROMPT=new");
  EXPECT_EQ(pc::dos::GetEnv("PATH"), "/x:/y");
  EXPECT_EQ(pc::dos::GetEnv("PROMPT"), "new");
}

TEST_F(DosShellTest, TooLittleMemoryForTheEnvironmentEndsBeforeAnyScreen) {
  Boot({"A=1"});
  // The current block and 256 bytes more: one byte short, then just enough.
  std::size_t needed = pc::dos::EnvironmentBlock().size() + 256;
  // The free space is then one less than the size it is compared with, so the program halts before
  // it installs anything and PROMPT stays unset.
  pc::heap::SetSize(pc::heap::Used() + needed - 1);
  EXPECT_EQ(pc::RunUntilHalt([] { BuildChildEnvironment("PROMPT=x"); }), 0);
  EXPECT_EQ(device().Row(1), Padded("Insufficient memory", 80));
  EXPECT_EQ(pc::dos::GetEnv("PROMPT"), std::nullopt);
  Boot({"A=1"});
  pc::heap::SetSize(pc::heap::Used() + needed);
  // -1 means the function returned without a halt; a halt would give its exit code, 0 here.
  EXPECT_EQ(pc::RunUntilHalt([] { BuildChildEnvironment("PROMPT=x"); }), -1);
  EXPECT_EQ(pc::dos::GetEnv("PROMPT"), "x");
}

TEST_F(DosShellTest, TheShellRunsUnderTheTitleLineAndEachResultHasItsMessage) {
  struct Case {
    int result;  // what the start gives; -5: no swap space at all
    const char* message;
  };
  const Case cases[] = {
      {0, nullptr},
      {-5, "Unable to allocate memory!"},
      {15, "Command.Com not found"},
      {2, "Dos Error: 2"},
      {11, "Dos Error: 11"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    Boot({"PROMPT=$p$g", "COMSPEC=/bin/sh"});
    Shot during{};
    std::vector<std::string> child_environment;
    pc::process::SetChildRunner([&](const pc::process::ChildRequest& request) {
      during = TakeShot();
      child_environment = request.environment;
      return c.result;
    });
    // The launcher itself gives -5 here: with no swap space left the child runner is not called,
    // so the shot taken in it stays empty and is not checked.
    if (c.result == -5) {
      pc::ems::ResetEms(false, 0);
      pc::xms::ResetXms(false, 0);
      pc::drives::SetDrive(Cwd(), pc::drives::kFloppy, -1);
    }
    device().Key(keys::kEnter);
    device().Type("d");
    device().Type("qn");
    EXPECT_EQ(Run(), 0);
    bool ran = c.result != -5;
    if (ran) {
      EXPECT_EQ(during.Row(1), Padded("\xAE TOVE Config - Dos Shell \xAF", 80));
      EXPECT_EQ(during.Row(2), std::string(80, ' '));
      EXPECT_FALSE(during.cursor_hidden);
      ASSERT_FALSE(child_environment.empty());
      EXPECT_EQ(child_environment[0], kBanner + "$p$g");
    }
    std::vector<const ProgramPc::Delay*> waits;
    for (const auto& delay : device().delays())
      if (delay.ms == 2000) waits.push_back(&delay);
    if (c.message) {
      ASSERT_EQ(waits.size(), 1u);
      EXPECT_EQ(waits[0]->shot.Row(2), Padded(c.message, 80));
    } else {
      EXPECT_TRUE(waits.empty());
    }
    // Back on the main menu at the Dos item, the cursor hidden.
    const Shot& menu = Asked(device().asked().size() - 2);
    // The last question is the quit menu's, answered by n; the one before it is the main menu's,
    // answered by q.
    EXPECT_EQ(HighlightedItem(menu), 6);
    EXPECT_TRUE(menu.cursor_hidden);
  }
}

// With no private directory to be had, the shell still runs, unhooked, and
// the title screen says what it lacks.
TEST_F(DosShellTest, WithoutItsHooksTheShellIsStartedUnderALineSayingSo) {
  std::string nowhere = Cwd() + "/nowhere";
  Boot({"PROMPT=$p$g", "COMSPEC=/bin/bash", "TMPDIR=" + nowhere});
  pc::ResetPrivateDirectories(nowhere);
  Shot during{};
  pc::process::ChildRequest child;
  pc::process::SetChildRunner([&](const pc::process::ChildRequest& request) {
    during = TakeShot();
    child = request;
    return 0;
  });
  device().Key(keys::kEnter);
  device().Type("d");
  device().Type("qn");
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(during.Row(1), Padded("\xAE TOVE Config - Dos Shell \xAF", 80));
  // This notice takes the row that is blank when the shell starts with its hooks.
  EXPECT_EQ(during.Row(2), Padded("Prompt line and EXIT unavailable - Type \"exit\" to Return!", 80));
  EXPECT_EQ(child.program, "/bin/bash");
  EXPECT_TRUE(child.arguments.empty());
}

}  // namespace
