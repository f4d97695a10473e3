/*
 * Runs popups from menu strings on a headless PC and checks what they showed, what was chosen and
 * what was restored. A popup is usually gone when PopupMenu returns, so the tests look at the
 * screen from the highlight procedure, which is called while the box stands. Input is scripted
 * before the call, because PopupMenu returns after the menu has ended. Box corners, attributes and
 * item numbers are checked against values worked out from the string and the placement.
 */
#include "toolkit/screen/popup_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/video.h"
#include "toolkit/forms/colors.h"
#include "toolkit/screen/menu_test_support.h"
#include "toolkit/screen/window_stack.h"

namespace {

namespace keys = pc::keys;

// The check mark after the last item is plain text: it is shown and counts for the width, but is
// no hot key.
constexpr const char* kQuitMenu = "[F]orce Save;[S]ave;[N]o Save \xFB";

class PopupMenuTest : public MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    SetActiveColor(0x74, 7);  // red on light grey, as the program has it
    // What the popup showed, taken when it first highlighted an item.
    SetHighlightProc([this] {
      // Later calls, for moves and the selection, leave the first picture in place. The vector
      // belongs to the fixture, so it holds the first popup of a test.
      if (!shown.empty()) return;
      for (int row = 1; row <= 25; ++row) shown.push_back(Text(row, 1, 80));
    });
  }
  std::string Shown(int row, int column, int length) const {
    // Screen positions count from 1, string and vector from 0. If no menu ran, at() throws and the
    // test fails.
    return shown.at(row - 1).substr(column - 1, length);
  }
  std::vector<std::string> shown;
};

TEST_F(PopupMenuTest, TheQuitMenuShowsThreeRowsAndSSelectsTheSecond) {
  pc::SetCursorPosition(10, 5);
  pc::SetCursorShape(0x0607);
  // Taken after the cursor was set up and before the popup, for comparison once the box has been
  // removed.
  const std::vector<std::uint8_t> before = Cells();
  SetPopupPlacement(64, 3, 0x81, "");
  device().Type("s");
  PopupMenu(kQuitMenu);

  // The widest item, "Force Save", has 10 characters; blanks and borders make 14 columns, 64 to
  // 77.
  EXPECT_EQ(Shown(3, 64, 14), "\xDA" + std::string(12, '\xC4') + "\xBF");
  EXPECT_EQ(Shown(4, 64, 14), "\xB3 Force Save \xB3");
  EXPECT_EQ(Shown(5, 64, 14), "\xB3 Save       \xB3");
  EXPECT_EQ(Shown(6, 64, 14), "\xB3 No Save \xFB  \xB3");
  EXPECT_EQ(Shown(7, 64, 14), "\xC0" + std::string(12, '\xC4') + "\xD9");
  EXPECT_EQ(Menu.MenuChoice, 2);
  EXPECT_EQ(Menu.MenuHotKey, 'S');
  EXPECT_EQ(Menu.MenuLastKey, 'S');
  // Removed again, with the cursor where it was.
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(Windows.WindowStack, nullptr);
  EXPECT_EQ(pc::CursorRow(), 10);
  EXPECT_EQ(pc::CursorColumn(), 5);
  EXPECT_EQ(pc::CursorShape(), 0x0607);
}

TEST_F(PopupMenuTest, ItemsAreWrittenInTheTextColorsWithTheHotKeysInTheirOwn) {
  struct Case {
    std::uint8_t active, hot_fg, hot_bg;
    std::uint8_t hot_attr;
  };
  // Hot-key colours from ActiveAttr, the fallback of 15 on 0 when that is zero too, and explicit
  // colours: 14 on 1 is 0x1E.
  for (const Case& c : {Case{0x74, 0, 0, 0x74}, Case{0, 0, 0, 0x0F}, Case{0x74, 14, 1, 0x1E}}) {
    // Converted to int so that the trace prints a number and not a character.
    SCOPED_TRACE(int{c.hot_attr});
    Colors.ActiveAttr = c.active;
    Popup.HotKeyFg = c.hot_fg;
    Popup.HotKeyBg = c.hot_bg;
    SetPopupPlacement(10, 3, 1, "");
    std::vector<std::uint8_t> attrs;
    SetHighlightProc([&] {
      // With the box at column 10 and row 3 the text starts at column 12, and the items stand in
      // rows 4 and 5.
      if (attrs.empty()) attrs = {pc::AttrAt(5, 12), pc::AttrAt(5, 13), pc::AttrAt(4, 12)};
    });
    device().Key(keys::kEsc);
    PopupMenu("[F]orce Save;T[O]VE");
    ASSERT_EQ(attrs.size(), 3u);
    EXPECT_EQ(attrs[0], 0x70);        // T
    EXPECT_EQ(attrs[1], c.hot_attr);  // O
    EXPECT_EQ(attrs[2], 0x5F);        // the bar on the first row
    // The fallback is worked out for the one run and not written back to the settings.
    EXPECT_EQ(Popup.HotKeyFg, c.hot_fg);
  }
}

TEST_F(PopupMenuTest, WithAllColorsZeroTheSayAndGetColorsServe) {
  // Gives 0x1E for SAY (14 on 1) and 0x0F for GET (15 on 0), two values that cannot be confused
  // below.
  SetColors(14, 1, 15, 0);
  SetPopupColors(0, 0, 0, 0);
  SetPopupPlacement(10, 3, 1, "");
  std::vector<std::uint8_t> attrs;
  // Cell (4, 12) lies under the bar and shows the GET colours. Cell (5, 13) is the "w" of the
  // second item, next to its hot key, and shows the SAY colours.
  SetHighlightProc([&] { attrs = {pc::AttrAt(4, 12), pc::AttrAt(5, 13)}; });
  device().Key(keys::kEsc);
  PopupMenu("[O]ne;[T]wo");
  EXPECT_EQ(attrs, (std::vector<std::uint8_t>{0x0F, 0x1E}));
  EXPECT_EQ(Popup.TextFg + Popup.TextBg + Popup.BarFg + Popup.BarBg, 0);
  // The caller's colours are back after the popup.
  EXPECT_EQ(Colors.SayAttr, 0x1E);
}

TEST_F(PopupMenuTest, ABlankItemIsSkippedAndCannotBeChosen) {
  SetPopupPlacement(10, 3, 1, "");
  // Ctrl-A must not pick the blank row, and Down steps over it.
  device().Keys({keys::Ctrl('A'), keys::kDown, keys::kEnter});
  PopupMenu("[A]lpha;;[B]eta");
  EXPECT_EQ(Shown(5, 10, 9), "\xB3       \xB3");
  // "Beta" is third in the string but second to choose from, as blank items get no number.
  EXPECT_EQ(Menu.MenuChoice, 2);
  EXPECT_EQ(Menu.MenuHotKey, 'B');
  EXPECT_EQ(Menu.MenuChoiceText, "BETA");
}

TEST_F(PopupMenuTest, BracketsAroundOneCharacterMarkTheHotKey) {
  SetPopupPlacement(10, 3, 1, "");
  device().Type("a");
  // Double brackets keep one visible pair around the hot key. "[x y]" encloses three characters
  // and "[]" none, so both stay as they are.
  PopupMenu("[[A]]ll;[B]oth [x y];Emp[]ty");
  EXPECT_EQ(Shown(4, 12, 5), "[A]ll");
  EXPECT_EQ(Shown(5, 12, 10), "Both [x y]");
  EXPECT_EQ(Shown(6, 12, 7), "Emp[]ty");
  EXPECT_EQ(Menu.MenuChoice, 1);
  EXPECT_EQ(Menu.MenuHotKey, 'A');
}

TEST_F(PopupMenuTest, ASingleItemRunsAsABarWithEveryBracketedHotKey) {
  SetPopupPlacement(10, 3, 1, "");
  device().Type("n");
  // One row is run as a bar, where every word is an item of its own: "No" becomes choice 2
  // although the string has no semicolon.
  PopupMenu("[Y]es [N]o");
  EXPECT_EQ(Shown(4, 10, 10), "\xB3 Yes No \xB3");
  EXPECT_EQ(Menu.MenuChoice, 2);
  EXPECT_EQ(Menu.MenuHotKey, 'N');
}

TEST_F(PopupMenuTest, OptionWordsCentreKeepAndTitleThePopup) {
  SetPopupPlacement(10, 3, 1, " Default ");
  device().Type("o");
  // Two option words are in mixed or lower case, while HEADING has to be upper case. All are
  // removed before the widths are measured, so "Three" sets the width of 5.
  PopupMenu("[O]ne;[T]hree centertext HEADING \"Pick\" StayOn");
  EXPECT_EQ(Shown(3, 10, 9),
            "\xDA\xC4\xC4"
            "Pick"
            "\xC4\xBF");
  // Centring leaves (5 - 3) / 2 = 1 blank before "One".
  EXPECT_EQ(Shown(4, 10, 9), "\xB3  One  \xB3");
  EXPECT_EQ(Shown(5, 10, 9), "\xB3 Three \xB3");
  // The heading served for this call alone.
  EXPECT_EQ(Popup.PopupTitle, " Default ");
  // Left standing for the caller to remove.
  ASSERT_NE(Windows.WindowStack, nullptr);
  EXPECT_EQ(Text(4, 10, 9), "\xB3  One  \xB3");
  PopWindow();
  EXPECT_EQ(Text(4, 10, 9), std::string(9, ' '));
}

TEST_F(PopupMenuTest, AnEmptyStringDrawsNothing) {
  // A stale choice, so that the reset to 0 can be seen.
  Menu.MenuChoice = 3;
  const std::vector<std::uint8_t> before = Cells();
  PopupMenu("   STAYON  ");
  EXPECT_EQ(Menu.MenuChoice, 0);
  EXPECT_EQ(Menu.MenuHotKey, ' ');
  EXPECT_EQ(Cells(), before);
  EXPECT_EQ(Windows.WindowStack, nullptr);
}

TEST_F(PopupMenuTest, TheMouseSelectsOnReleaseAndCancelsWithTheRightButton) {
  SetPopupPlacement(64, 3, 0x81, "");
  // Row 6 is the third item of a box whose top border is in row 3.
  device().Click(70, 6);
  PopupMenu(kQuitMenu);
  EXPECT_EQ(Menu.MenuChoice, 3);
  EXPECT_EQ(Menu.MenuHotKey, 'N');
  EXPECT_EQ(Menu.MenuLastKey, 13);

  device().RightClick(70, 5);
  PopupMenu(kQuitMenu);
  EXPECT_EQ(Menu.MenuChoice, 0);
  EXPECT_EQ(Menu.MenuLastKey, 27);
}

struct PlaceCase {
  const char* what;
  std::uint8_t column, row;
  int items, width;
  int left, top, right, bottom;  // of the frame; left 0: no frame
  // Text position of the first item, which also tells whether the inner margin is right.
  int text_row, text_column;     // of the first item
};
void PrintTo(const PlaceCase& c, std::ostream* out) { *out << c.what; }

class PopupPlacementTest : public PopupMenuTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PopupPlacementTest, PlacesTheBox) {
  const PlaceCase& c = GetParam();
  SetPopupPlacement(c.column, c.row, 1, "");
  std::string menu;
  for (int i = 0; i < c.items; ++i) {
    if (i) menu += ';';
    // Each item has brackets around its letter and "x" up to the full width. The width must be at
    // least 2 for the "Ax" looked for below.
    menu += "[" + std::string(1, static_cast<char>('A' + i)) + "]" + std::string(c.width - 1, 'x');
  }
  device().Key(keys::kEsc);
  PopupMenu(menu);
  EXPECT_EQ(Shown(c.text_row, c.text_column, 2), "Ax");
  if (c.left == 0) {
    // No vertical border may appear anywhere on the screen.
    for (const std::string& row : shown) EXPECT_EQ(row.find('\xB3'), std::string::npos);
    return;
  }
  EXPECT_EQ(Shown(c.top, c.left, 1), "\xDA");
  EXPECT_EQ(Shown(c.bottom, c.right, 1), "\xD9");
}

// Width 10 needs 14 columns: at column 75 the box is pushed back to 67..80. Three items need 5
// rows: at row 24 it moves up to 21..25. Centred, the top is (25 - 5) / 2 = 10. A width of 79
// leaves no room for borders, and 24 items take the whole height, so the requested row 3 gives way
// to row 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupPlacementTest,
    ::testing::Values(
        PlaceCase{"centred, even width", kPopupCentred, kPopupCentred, 3, 10, 34, 10, 47, 14, 11, 36},
        PlaceCase{"centred, odd width", kPopupCentred, kPopupCentred, 3, 11, 33, 10, 47, 14, 11, 35},
        PlaceCase{"column 0 is 1, row 0 is 1", 0, 0, 2, 4, 1, 1, 8, 4, 2, 3},
        PlaceCase{"pushed back from the right edge", 75, 3, 2, 10, 67, 3, 80, 6, 4, 69},
        PlaceCase{"moved up from the bottom", 10, 24, 3, 4, 10, 21, 17, 25, 22, 12},
        PlaceCase{"a full-width item has no frame", kPopupCentred, 3, 2, 79, 0, 0, 0, 0, 3, 1},
        PlaceCase{"24 items fill the screen without frame", 10, 3, 24, 2, 0, 0, 0, 0, 1, 10}));

TEST_F(PopupMenuTest, TooManyOrTooWideItemsAreError220) {
  RecordErrors();
  struct Case {
    std::string menu;
    std::string message_start;
  };
  std::string many = "[A]";
  // 26 items in all, one more than the 25 rows.
  for (int i = 0; i < 25; ++i) many += ";x";
  // 81 characters once the brackets are gone, one more than the screen is wide.
  const std::string wide = "[A]" + std::string(80, 'w');
  for (const Case& c : {Case{many, "Menu string has too many choices.  (Max allowed = 25) [A];x;"},
                        Case{wide, "Menu too wide for screen: [A]www"}}) {
    Menu.MenuChoice = 1;
    PopupMenu(c.menu);
    EXPECT_EQ(Errors.ErrorCode, 220);
    const std::string message = Errors.ErrorMessage.str();
    EXPECT_EQ(message.substr(0, c.message_start.size()), c.message_start);
    // The suffix is 16 characters long.
    EXPECT_EQ(message.substr(message.size() - 16), " [(Menu) DIALOG]");
    EXPECT_EQ(Menu.MenuChoice, 0);
    // Both checks come before the window is pushed, so there is nothing to remove after an error.
    EXPECT_EQ(Windows.WindowStack, nullptr);
  }
}

}  // namespace
