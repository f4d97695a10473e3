#include "platform/process.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos.h"
#include "platform/drives.h"
#include "platform/environment_block.h"
#include "tests/support/pc_test_support.h"

namespace {

namespace fs = std::filesystem;

class ProcessTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    pc::process::SetChildRunner(nullptr);  // really start them
    dir_ = fs::temp_directory_path() / ("process-test-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    PcTest::TearDown();
  }
  std::string File(const std::string& name, const std::string& text, fs::perms perms) {
    fs::path path = dir_ / name;
    std::ofstream(path) << text;
    fs::permissions(path, perms);
    return path.string();
  }
  fs::path dir_;
};

TEST_F(ProcessTest, AFailedStartGivesTheDosErrorNumber) {
  const auto exec = fs::perms::owner_all;
  struct Case {
    const char* what;
    std::string program;
    int result;
  };
  const Case cases[] = {
      {"a program that ends with its own code", "/bin/sh", 0},
      {"not there", (dir_ / "missing").string(), 2},
      {"under a file, not a directory", "/bin/sh/x", 3},
      {"not executable", File("plain", "#!/bin/sh\n", fs::perms::owner_read), 5},
      {"a directory", dir_.string(), 5},
      {"not a program at all", File("junk", "\x7f\x01\x02 junk", exec), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(pc::process::RunChild({c.program, {"-c", "exit 3"}, {}}), c.result);
  }
}

// The child gets the environment it is given, no PATH search, and the
// signal mask the process started with rather than the one in force.
TEST_F(ProcessTest, TheChildGetsItsEnvironmentAndTheStartUpSignalMask) {
  std::string out = (dir_ / "out").string();
  sigset_t usr1, old;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  sigprocmask(SIG_BLOCK, &usr1, &old);
  int rc =
      pc::process::RunChild({"/bin/sh",
                             {"-c", "echo \"$ONLY\" > " + out + "; grep SigBlk /proc/self/status >> " + out},
                             {"ONLY=this"}});
  sigprocmask(SIG_SETMASK, &old, nullptr);
  EXPECT_EQ(rc, 0);
  std::ifstream in(out);
  std::string line, mask;
  std::getline(in, line);
  std::getline(in, mask);
  EXPECT_EQ(line, "this");
  EXPECT_EQ(mask.find_first_not_of("SigBlk:\t0"), std::string::npos) << mask;
  EXPECT_EQ(pc::process::RunChild({"sh", {}, {}}), 2);
}

// The child is not the session's leader, so the terminal's hang-up reaches
// it only through the program: as SIGHUP (with SIGCONT), while it runs.
TEST_F(ProcessTest, TheTerminalHangingUpIsPassedOnToTheChild) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  std::string out = (dir_ / "out").string();
  pid_t session = fork();
  ASSERT_GE(session, 0);
  if (session == 0) {
    // The program, on a terminal of its own session. It leads that session,
    // so the kernel's SIGHUP comes to it: ignored, to leave the pass-on alone.
    close(master);
    signal(SIGHUP, SIG_IGN);
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    for (int fd : {0, 1, 2}) dup2(slave, fd);
    close(slave);
    // perl (always there: Debian's perl-base is essential) takes the signal
    // even where the test was started with hang-ups ignored, as under
    // nohup: a shell started so may not trap them.
    std::string script =
        "$SIG{HUP} = sub { open(my $f, '>', $ARGV[0]); print $f \"hang-up\\n\"; exit 0 };"
        " $| = 1; print \"ready\\n\"; sleep 30";
    int rc = pc::process::RunChild({"/usr/bin/perl", {"-e", script, out}, {"PATH=/usr/bin:/bin"}});
    _exit(rc);
  }
  close(slave);
  std::string seen;
  char buffer[64];
  for (ssize_t n; seen.find("ready") == std::string::npos && (n = read(master, buffer, sizeof buffer)) > 0;)
    seen.append(buffer, static_cast<std::size_t>(n));
  close(master);  // the terminal goes away
  int status = 0;
  ASSERT_EQ(waitpid(session, &status, 0), session);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "hang-up");
}

TEST_F(ProcessTest, DrivesAnswerForTheirDirectories) {
  EXPECT_EQ(pc::drives::DriveFree((dir_ / "missing").string()), -1);
  EXPECT_GT(pc::drives::DriveFree(dir_.string()), 0);
  pc::drives::SetDrive(dir_.string(), pc::drives::kOptical, 1234);
  EXPECT_EQ(pc::drives::DriveKind(dir_.string()), pc::drives::kOptical);
  EXPECT_EQ(pc::drives::DriveFree(dir_.string()), 1234);
  pc::drives::ResetDrives();
  EXPECT_NE(pc::drives::DriveKind(dir_.string()), pc::drives::kOptical);
}

TEST_F(ProcessTest, TheEnvironmentBlockIsTheStringsThenTheProgramsPath) {
  Boot(pc::Headless::Options{}, pc::BootOptions{0, {"A=1", "BB=22"}});
  std::vector<std::uint8_t> block = pc::dos::EnvironmentBlock();
  std::string text(block.begin(), block.end());
  EXPECT_EQ(block.size() % 16, 0u);
  EXPECT_TRUE(text.starts_with(std::string("A=1\0BB=22\0\0\x01\0", 13)));
  std::string path = text.substr(13, text.find('\0', 13) - 13);
  EXPECT_EQ(fs::path(path), fs::canonical("/proc/self/exe"));
  std::string other("C=3\0D=\0\0", 8);
  pc::dos::InstallEnvironmentBlock(reinterpret_cast<const std::uint8_t*>(other.data()), other.size());
  EXPECT_EQ(pc::dos::Environment(), (std::vector<std::string>{"C=3", "D="}));
}

}  // namespace
