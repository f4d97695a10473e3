// Every screen of the library, as the program shows it (the loading screen,
// the main screen, each window over the main screen), sent to terminals of
// each kind and replayed into libvterm: each cell looks as on the PC, and
// no blank, written or erased, blinks.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "tests/support/vterm_replay_test_support.h"
#include "toolkit/core/core_init.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/screen/screen_init.h"
#include "toolkit/screen/screen_library.h"

namespace {

class LibraryScreensOnTerminals : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    InitCore();
    ToolkitInit();
    InitScreenToolkit();
    InitMenusAndDialogs();
  }
  // Draws a screen of the library (the main screen's menu bar left with Esc)
  // and keeps the PC's screen as it then stands.
  void Draw(std::string_view name) {
    if (name == "TCFGMAIN") screen().Key(pc::keys::kEsc);
    ASSERT_EQ(pc::RunUntilHalt([&] { PopLibMem(ScreenLibrary(), name); }), -1) << name;
    const pc::Frame frame = pc::VideoFrame();
    cells_.emplace_back(frame.cells, frame.cells + frame.rows * pc::kRowBytes);
    frames_.push_back(frame);
    names_.emplace_back(name);
  }

  std::vector<std::vector<std::uint8_t>> cells_;
  std::vector<pc::Frame> frames_;
  std::vector<std::string> names_;
};

TEST_F(LibraryScreensOnTerminals, EveryScreenLooksOnEachTerminalAsOnThePc) {
  Draw("LOADSCR");
  for (std::string_view window : {"SPECMSG", "CFGHLP1", "CFGLIST", "EDOPDATA", "EXPDATA", "ZUBEXHLP"}) {
    Draw("TCFGMAIN");
    Draw(window);
  }
  for (std::size_t i = 0; i < frames_.size(); ++i) {
    frames_[i].cells = cells_[i].data();
    frames_[i].generation = i + 1;
  }
  struct Terminal {
    const char* term;
    bool utf8;
  };
  for (const Terminal& t : {Terminal{"xterm-256color", true},
                            {"xterm-256color", false},
                            {"xterm", false},
                            {"screen-256color", false},
                            {"tmux-256color", true},
                            {"linux", true},
                            {"linux", false},
                            {"vt100", false},
                            {"xterm-mono", true},
                            {"vt220", true},
                            {"rxvt-unicode", true},
                            {"ansi", true}}) {
    SCOPED_TRACE(std::string(t.term) + (t.utf8 ? " C.UTF-8" : " C"));
    pctest::VtermReplay replay({t.term, t.utf8});
    ASSERT_EQ(replay.error(), "");
    for (std::size_t i = 0; i < frames_.size(); ++i)
      EXPECT_EQ(replay.Show(frames_[i]), std::vector<std::string>{}) << names_[i];
  }
}

}  // namespace
