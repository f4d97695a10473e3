// Which modes beyond its entry each terminal type gets: the listed
// families by name, any other by what its entry says.
#include "platform/terminal_families.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/terminfo.h"

namespace {

using pc::MouseReports;

// Entries outside the families, compiled into a directory of their own.
constexpr const char* kEntries =
    "tove-sgr|mouse in SGR reports by kmous,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, kmous=\\E[<,\n"
    "tove-xm|normal kmous and an XM that names 1006,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, kmous=\\E[M, XM=\\E[?1006;1000%?%p1%{1}%=%th%el%;,\n"
    "tove-own|its own paste marks and cursor shapes,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH, BE=\\E[?2004h, BD=\\E[?2004l, Ss=\\E[%p1%d q,\n"
    "tove-plain|nothing beyond the basics,\n"
    "\tcup=\\E[%i%p1%d;%p2%dH,\n";

// The suite compiles kEntries once into a temporary directory, and each lookup loads its entry
// from there or, for the stock types, from the system's own database.
class TerminalFamiliesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char dir[] = "/tmp/tove-terminfo-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    const std::string source = dir_ + "/entries.src";
    FILE* file = std::fopen(source.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs(kEntries, file);
    std::fclose(file);
    // -x keeps capabilities outside the standard set, such as XM, BE, BD and Ss; without it the
    // entries would lose what the cases look for.
    const std::string tic = "tic -x -o " + dir_ + " " + source + " 2>/dev/null";
    ASSERT_EQ(std::system(tic.c_str()), 0);
  }
  static void TearDownTestSuite() { std::system(("rm -rf " + dir_).c_str()); }
  // TERMINFO is cleared so that no later test searches a directory this suite removes.
  void TearDown() override {
    pc::UnloadTerminfo();
    unsetenv("TERMINFO");
  }

  // pc::ModesOf reads capabilities of the loaded entry, so loading comes first. The result holds
  // its own strings and outlives the unloading.
  static pc::FamilyModes ModesOf(const char* term) {
    setenv("TERMINFO", dir_.c_str(), 1);
    std::string error;
    EXPECT_TRUE(pc::LoadTerminfo(term, -1, error)) << error;
    return pc::ModesOf(term);
  }

  static std::string dir_;
};
std::string TerminalFamiliesTest::dir_;

TEST_F(TerminalFamiliesTest, EachFamilyAndEachEntryGetTheirModes) {
  struct Case {
    const char* term;
    MouseReports mouse;
    bool paste, cursor_shapes;
  };
  // Two paths meet here. For tove-xm no family matches and kmous is the normal one, but XM
  // contains 1006, which gives kSgr. For xterm-mono the entry gives kNormal and the xterm prefix
  // then raises it to kSgr.
  for (const Case& c : std::vector<Case>{
           {"xterm-256color", MouseReports::kSgr, true, true},
           {"xterm-mono", MouseReports::kSgr, true, true},  // the family, though kmous is the normal one
           {"tmux-256color", MouseReports::kSgr, true, true},
           {"screen", MouseReports::kSgr, true, false},  // screen passes 1006 on; no shapes
           {"screen-256color", MouseReports::kSgr, true, false},
           {"linux", MouseReports::kNormal, false, false},  // the console knows only 9 and 1000
           {"vt100", MouseReports::kNone, false, false},
           {"ansi", MouseReports::kNone, false, false},
           {"rxvt-unicode", MouseReports::kNormal, false, false},  // its kmous alone
           {"tove-sgr", MouseReports::kSgr, false, false},
           {"tove-xm", MouseReports::kSgr, false, false},
           {"tove-own", MouseReports::kNone, true, true},
           {"tove-plain", MouseReports::kNone, false, false},
       }) {
    SCOPED_TRACE(c.term);
    pc::FamilyModes modes = ModesOf(c.term);
    EXPECT_EQ(modes.mouse, c.mouse);
    // The same bytes are expected whether they come from BE and BD, as for tove-own, or from the
    // family's defaults.
    EXPECT_EQ(modes.paste_on, c.paste ? "\x1b[?2004h" : "");
    EXPECT_EQ(modes.paste_off, c.paste ? "\x1b[?2004l" : "");
    EXPECT_EQ(modes.cursor_shapes, c.cursor_shapes);
    pc::UnloadTerminfo();
  }
}

}  // namespace
