// The model of a terminfo entry that the screen tests read the writer's
// bytes through: what it must refuse, and what it must let pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminfo.h"
#include "tests/support/entry_model_test_support.h"

namespace {

struct Case {
  const char* term;
  bool utf8;
  std::string bytes;
  const char* fault;  // what the first fault says (nullptr: none)
};

TEST(EntryModelTest, RefusesWhatTheEntryDoesNotLicense) {
  for (const Case& c : std::vector<Case>{
           // Recorded from the writer before the reset was counted as ending
           // the line-drawing set only by the entry's own rmacs: ansi's sgr0
           // (\E[0;10m) ends it, and the line went out as ASCII.
           {"ansi", false, "\x1b[10m \x1b[9;33H\x1b[34m\x1b[11m\xc0\x1b[0;10;30;44m\xc4",
            "a line-drawing byte with the set's state unknown"},
           {"ansi", false, "\x1b[10m\x1b[9;33H\x1b[11m\xc0\x1b[0;10;30;44m\x1b[11m\xc4\x1b[10m", nullptr},
           {"ansi", false, "\x1b[10mA\x80", "a byte past ASCII outside the line-drawing set"},
           {"screen", false, "\x1b[m\x0f\x0eqq\x1b[3;1H", "cup with the line-drawing set selected"},
           {"screen", false, "\x1b[m\x0f\x0eqq\x0f\x1b[3;1H", nullptr},
           {"xterm-mono", false, "\x1b[m\x1b[1;1H", "cup with the line-drawing set perhaps selected"},
           {"xterm-mono", false, "\x1b[m\x0f\x1b[1;1Hq", nullptr},
           {"mach-color", false, "\x1b[0m\x1b[7mAB\r\n", "cr in a highlight mode, and the entry has no msgr"},
           {"mach-color", false, "\x1b[0m\x1b[7mAB\x1b[0m\r\n", nullptr},
           {"xterm-256color", true, "\x1b(B\x1b[m\x1b[5mA \x1b[K", "a blank written blinking"},
           {"xterm-256color", true, "\x1b(B\x1b[m\x1b[5mA\x1b[K", "el erasing blinking"},
           // Renditions side by side go out joined; each part is the entry's.
           {"xterm-256color", true, "\x1b(B\x1b[0;5;93mA\x1b(B\x1b[0;39;49m\x1b[2;2H\xe2\x94\x80", nullptr},
           {"xterm-256color", true, "\x1b(B\x1b[0;77mA", "none of the entry's strings"},
           {"xterm-256color", true, "\x1b(B\x1b[m\x1b[?1003h", "none of the entry's strings"},
           {"xterm-256color", true, "\x1b(B\x1b[m\x1b[?1002h\x1b[?1006h\x1b[?2004h\x1b[3 q", nullptr},
           {"linux", true, "\x1b[m\x0f\x1b[?1002h\x1b[?1006h", "none of the entry's strings"},
           {"linux", true, "\x1b[m\x0f\x1b[?1000h\xe2\x94", "no UTF-8 character"},
       }) {
    SCOPED_TRACE(std::string(c.term) + " " + testing::PrintToString(c.bytes));
    std::string error;
    ASSERT_TRUE(pc::LoadTerminfo(c.term, -1, error)) << error;
    pctest::EntryModel model({c.term, c.utf8});
    model.Read(c.bytes);
    if (c.fault == nullptr) {
      EXPECT_EQ(model.FaultCount(), 0u) << testing::PrintToString(model.Faults());
    } else {
      ASSERT_FALSE(model.Faults().empty());
      EXPECT_EQ(model.Faults()[0].substr(0, std::string(c.fault).size()), c.fault)
          << testing::PrintToString(model.Faults());
    }
    pc::UnloadTerminfo();
  }
}

}  // namespace
