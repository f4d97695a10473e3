/*
 * Shows the About box, the file list and the external programs help and compares what was on the
 * screen. The first two are reached through the whole program's menu with queued keys; the third
 * is called directly after the start-up steps. Shots come from two places: Asked(n) holds the
 * screen at a wait for a key, counted from 0, and a recorded delay holds the one shown during it.
 */
#include "app/info_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "app/program_test_support.h"
#include "config/config_files.h"
#include "platform/keys.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/screen/dialog.h"

namespace {

using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::WriteBytes;
namespace keys = pc::keys;

class InfoScreensTest : public ProgramTest {};

TEST_F(InfoScreensTest, AboutStaysUntilAKeyInItsOwnColors) {
  device().Key(keys::kEnter);
  device().Type("a");
  device().Pause(2000);  // long enough for the prompt to scroll
  device().Type("x");
  device().Type("qn");
  EXPECT_EQ(Run(), 0);
  const Shot& about = Asked(2);
  EXPECT_EQ(about.Text(9, 35, 11), "TOVECFG 1.0");
  EXPECT_EQ(about.Text(10, 27, 26), " Configuration Program For");
  EXPECT_EQ(about.Text(11, 18, 44), "TOVE and ZUB - The Ansi Text Editor Package!");
  // An attribute byte has the background in its high half and the text colour in its low half: 15
  // on 4 is 0x4F, and the frame's 12 on 4 is 0x4C.
  EXPECT_EQ(about.Attr(9, 35), 0x4F);
  EXPECT_EQ(about.Attr(8, 16), 0x4C);  // the frame's corner
  // The prompt on the bottom frame line has scrolled while it waited.
  const std::string prompt = " Press any key... ";
  const std::string shown = about.Text(12, 31, 18);
  EXPECT_NE(shown, prompt);
  // A text written twice in a row contains each of its rotations, so the prompt is found however
  // far it has scrolled.
  EXPECT_NE((shown + shown).find(prompt), std::string::npos) << shown;
  // The key closed it: the main screen again, on About.
  EXPECT_EQ(Asked(3).Text(9, 35, 11), std::string(11, '\xB1'));
  EXPECT_EQ(HighlightedItem(Asked(3)), 1);
  const DialogState& d = Dialog;
  EXPECT_EQ((std::vector<int>{d.FrameFg, d.FrameBg, d.TextFg, d.TextBg}), (std::vector<int>{11, 1, 15, 1}));
}

TEST_F(InfoScreensTest, TheFileListShowsBothNamesForThreeSecondsAndKeepsTheKeysTyped) {
  const std::string long_name(60, 'N');
  WriteBytes(At("TOVE.CFG"), EditorBytes(long_name));
  device().Key(keys::kEnter);
  device().Type("l");
  device().TypeDuringDelay(3000, keys::ForChar('q'));  // reaches the main menu
  device().Type("n");
  EXPECT_EQ(Run(), 0);
  const ProgramPc::Delay* list = nullptr;
  for (const auto& delay : device().delays())
    if (delay.ms == 3000) list = &delay;
  ASSERT_NE(list, nullptr);
  const Shot& shot = list->shot;
  EXPECT_EQ(pc::Cp437ToUtf8(shot.Text(18, 7, 66)),
            "┌────────────────────── Files Being Edited ──────────────────────┐");
  EXPECT_EQ(shot.Text(19, 9, 61), long_name + " ");  // the 60th character on column 68
  EXPECT_EQ(shot.Attr(19, 68), 0x1E);
  EXPECT_EQ(shot.Attr(19, 69), 0x1B);
  const std::string zub = Cwd() + "/ZUB.CFG (New)";
  EXPECT_EQ(shot.Text(20, 9, static_cast<int>(zub.size())), zub);
  EXPECT_EQ(shot.Attr(20, 9), 0x1E);
  // The "q" typed during the list opened the quit menu.
  EXPECT_EQ(device().asked().size(), 3u);
  // The buffered q is taken without a new wait, which leaves three: for Enter, for l, and for n in
  // this menu.
  EXPECT_EQ(Asked(2).Text(4, 66, 10), "Force Save");
}

TEST_F(InfoScreensTest, TheExternalProgramsHelpComesAndGoesOverTheScreen) {
  InitSubsystems();
  InitProgramState();
  SetToolkitDefaults();
  WriteAt("what the form showed", 5, 12, 0x1F);
  tovecfg::CursorOn();
  const Shot before = TakeShot();
  device().Key(keys::ForChar('x'));
  ShowExternalHelp();
  EXPECT_EQ(pc::Cp437ToUtf8(Asked(0).Text(4, 12, 59)),
            "╓────────────── External Program Help (ZUB) ──────────────╖");
  EXPECT_TRUE(Asked(0).cursor_hidden);
  EXPECT_EQ(TakeShot().cells, before.cells);
  EXPECT_EQ(pc::CursorShape(), 0x0506);
  // The x that closed the help was used up by it and must not reach the form.
  EXPECT_EQ(pc::KeysBuffered(), 0);
}

}  // namespace
