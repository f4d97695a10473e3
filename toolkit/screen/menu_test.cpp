/*
 * Runs the menu engine on a scripted PC: a test draws rows of cells, queues keys, mouse events or
 * pauses, and then starts a menu, which takes its input from that script. Afterwards it checks the
 * results in the global Menu, the attributes left on the screen and the calls of the highlight
 * procedure. The script has to be queued before the run, because the call returns only when the
 * menu has ended. Tables of cases cover the rules for finding items and the keys of both menu
 * kinds.
 */
#include "toolkit/screen/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "toolkit/screen/menu_test_support.h"
#include "toolkit/screen/screen_library.h"

namespace {

using pc::KeyWord;
namespace keys = pc::keys;

constexpr int kBarRow = 2, kBarLeft = 2, kBarRight = 69;
// The attribute that RunBar's colours produce: 15 + 16 * 5 is 95, or 0x5F.
constexpr std::uint8_t kBarAttr = 0x5F;

class MenuTest : public MenuTestBase {
 protected:
  void SetUp() override {
    MenuTestBase::SetUp();
    DrawMainBar();
  }
  // Runs the main bar after the given keys were scripted.
  static void RunBar() { MenuAreaRun(kBarLeft, kBarRow, kBarRight, kBarRow, 15, 5); }
  // Records MenuChoice at every call of the highlight procedure.
  void RecordHighlights() {
    // The procedure is kept in the global Menu and holds this fixture's address, so no menu may
    // call it once the fixture is gone.
    SetHighlightProc([this] { highlights.push_back(Menu.MenuChoice); });
  }
  std::vector<int> highlights;
};

// --- reading the items off the screen ---------------------------------------

TEST_F(MenuTest, TheMainBarYieldsItsEightItemsAndHotKeys) {
  const std::vector<MenuItem> items = FindBarItems(kBarRow, kBarLeft, kBarRight);
  std::string hot_keys;
  for (const MenuItem& item : items) hot_keys += item.hot_key;
  // The second letter is O although the word is EDOPTIONS: one cell in another attribute overrides
  // the first letter.
  EXPECT_EQ(hot_keys, "AOECHDLQ");
  ASSERT_EQ(items.size(), 8u);
  EXPECT_EQ(items[1].first, 11);
  EXPECT_EQ(items[1].last, 19);
  // The last word ends one column before the bar's right edge, which leaves room for the
  // highlight's extra cell in column 69.
  EXPECT_EQ(items[7].first, 65);
  EXPECT_EQ(items[7].last, 68);
}

struct BarCase {
  const char* what;
  std::string text;           // drawn from column 1 in attribute 0x70
  std::vector<int> accented;  // columns drawn in 0x74
  std::string hot_keys;       // expected, one per item
};
// GoogleTest finds this by its name and prints the description when a case fails, instead of the
// raw bytes of the struct.
void PrintTo(const BarCase& c, std::ostream* out) { *out << c.what; }

class BarItemTest : public MenuTestBase, public ::testing::WithParamInterface<BarCase> {};

TEST_P(BarItemTest, FindsWordsAndHotKeys) {
  const BarCase& c = GetParam();
  // The run for the whole row comes first and the accented columns follow as runs of one cell that
  // lie over it.
  std::vector<Run> runs{{1, 80, 0x70}};
  for (int column : c.accented) runs.push_back({column, column, 0x74});
  // Padded to the full row, as the search covers all 80 columns. A text longer than 80 would make
  // the unsigned subtraction wrap.
  DrawRow(5, 1, c.text + std::string(80 - c.text.size(), ' '), runs);
  std::string hot_keys;
  for (const MenuItem& item : FindBarItems(5, 1, 80)) hot_keys += item.hot_key;
  EXPECT_EQ(hot_keys, c.hot_keys);
}

// The literals are split after \xB3, \xC4 and \xAA because a hex escape would take a following c,
// e or b as a further digit. In the 0xAA case the accented cell belongs to the word but cannot be
// a hot key, so A stays. In the last case 26 words are drawn and Y and Z fall beyond the limit.
INSTANTIATE_TEST_SUITE_P(Rules, BarItemTest,
                         ::testing::Values(BarCase{"first letter without accents", " open close", {}, "OC"},
                                           BarCase{"one accented letter", " oPen cLose", {3, 8}, "PL"},
                                           BarCase{
                                               "two accented letters: the first stays", " oPEn", {3, 4}, "O"},
                                           BarCase{"lower case is upper-cased", " foo", {3}, "O"},
                                           BarCase{"line drawing separates words",
                                                   " ab\xB3"
                                                   "cd\xC4"
                                                   "ef",
                                                   {},
                                                   "ACE"},
                                           BarCase{"a character past 0xA8 is no hot key",
                                                   " a\xAA"
                                                   "b",
                                                   {3},
                                                   "A"},
                                           BarCase{"a one-letter word", " x y", {2}, "XY"},
                                           BarCase{"at most 24 items",
                                                   " a b c d e f g h i j k l m n o p q r s t u v w x y z",
                                                   {},
                                                   "ABCDEFGHIJKLMNOPQRSTUVWX"}));

// Unlike a bar case, this one has its own search range, since the width of the menu can change the
// answer.
struct RowCase {
  const char* what;
  std::string text;  // from column 10 in attribute 0x70
  std::vector<int> accented;
  int left, right;
  char hot_key;
};
void PrintTo(const RowCase& c, std::ostream* out) { *out << c.what; }

class RowHotKeyTest : public MenuTestBase, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowHotKeyTest, ReadsTheRowsHotKey) {
  const RowCase& c = GetParam();
  // Covers just the text: four characters from column 10 give a run from 10 to 13.
  std::vector<Run> runs{{10, 10 + static_cast<int>(c.text.size()) - 1, 0x70}};
  for (int column : c.accented) runs.push_back({column, column, 0x74});
  DrawRow(6, 10, c.text, runs);
  EXPECT_EQ(FindRowHotKey(6, c.left, c.right), c.hot_key);
}

// In " TOVE Colors " the O in column 12 is the one cell that differs from the T, so it wins. The
// check mark 0xFB lies outside the hot-key ranges and is not counted. The last two cases both have
// two characters in two attributes, but the menu of two columns falls back on its first character.
INSTANTIATE_TEST_SUITE_P(
    Rules, RowHotKeyTest,
    ::testing::Values(RowCase{"blank row", "          ", {}, 10, 19, kNotSelectable},
                      RowCase{"hot key first", " Force Save ", {11}, 10, 21, 'F'},
                      RowCase{"hot key inside", " TOVE Colors ", {12}, 10, 22, 'O'},
                      RowCase{"no accent: first character", " save ", {}, 10, 15, 'S'},
                      RowCase{"two accents: first character", " sAVe ", {12, 13}, 10, 15, 'S'},
                      RowCase{"check mark is shown, not a hot key", " No Save \xFB ", {}, 10, 20, 'N'},
                      RowCase{"two characters, two attributes", " x y", {13}, 10, 13, 'Y'},
                      RowCase{"two characters in a two-column menu", "xy", {11}, 10, 11, 'X'}));

// --- the bar menu ----------------------------------------------------------

TEST_F(MenuTest, AHotKeyLetterSelectsItsItem) {
  RecordHighlights();
  // Typed in lower case: the engine upper-cases the key, so O is what ends up in MenuLastKey.
  device().Type("o");
  RunBar();
  EXPECT_EQ(Menu.MenuHotKey, 'O');
  EXPECT_EQ(Menu.MenuChoice, 2);
  EXPECT_EQ(Menu.MenuChoiceText, "EDOPTIONS");
  EXPECT_EQ(Menu.MenuLastKey, 'O');
  EXPECT_EQ(Menu.MenuStartItem, 2);
  // Opening on item 1, the move, and once more for the selection.
  EXPECT_EQ(highlights, (std::vector<int>{1, 2, 2}));
  // The chosen item stays highlighted, with one cell either side.
  EXPECT_EQ(pc::AttrAt(kBarRow, 10), kBarAttr);
  EXPECT_EQ(pc::AttrAt(kBarRow, 20), kBarAttr);
  // The word fills columns 11 to 19 and the highlight 10 to 20, so this is the first cell beyond
  // it.
  EXPECT_EQ(pc::AttrAt(kBarRow, 21), 0x70);
}

TEST_F(MenuTest, DownEndsTheBarWithItsExitCodeAndKeepsTheItem) {
  Menu.MenuStartItem = 3;
  device().Key(keys::kDown);
  RunBar();
  EXPECT_EQ(Menu.MenuLastKey, kMenuExitDown);
  EXPECT_EQ(Menu.MenuHotKey, 'E');
  EXPECT_EQ(Menu.MenuChoice, 3);
  EXPECT_EQ(Menu.MenuStartItem, 3);
  // Column 23 is the first character of the third item, which stays highlighted after an exit
  // code.
  EXPECT_EQ(pc::AttrAt(kBarRow, 23), kBarAttr);
}

// Used for bars and vertical menus alike; each suite runs the keys on its own menu.
struct KeyCase {
  const char* what;
  int start;
  std::vector<KeyWord> keys;
  int choice;
  std::uint8_t last_key;
};
void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.what; }

class BarKeyTest : public MenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(BarKeyTest, EndsWhereTheKeysLeadIt) {
  const KeyCase& c = GetParam();
  // Set after the fixture's set-up and before the run, which reads it once to place the bar.
  Menu.MenuStartItem = static_cast<std::int16_t>(c.start);
  for (const KeyWord& key : c.keys) device().Key(key);
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, c.choice);
  EXPECT_EQ(Menu.MenuLastKey, c.last_key);
}

// Space and Tab lead from item 2 to 4 and Shift-Tab back to 3. Start items outside 1 to 8 are
// clamped to the nearest end. Ctrl-S is not an exit in a bar: it is tried as a letter, matches
// nothing, and the Enter after it does the selecting. The same holds for the z.
INSTANTIATE_TEST_SUITE_P(
    Keys, BarKeyTest,
    ::testing::Values(KeyCase{"Right on the last wraps to the first", 8, {keys::kRight, keys::kEnter}, 1, 13},
                      KeyCase{"Left on the first wraps to the last", 1, {keys::kLeft, keys::kEnter}, 8, 13},
                      KeyCase{"Space and Tab go on, Shift-Tab back",
                              2,
                              {keys::kSpace, keys::kTab, keys::kShiftTab, keys::kEnter},
                              3,
                              13},
                      KeyCase{"start item 9 opens on item 8", 9, {keys::kEnter}, 8, 13},
                      KeyCase{"start item 0 opens on item 1", 0, {keys::kEnter}, 1, 13},
                      KeyCase{"Up ends with 5", 4, {keys::kUp}, 4, kMenuExitUp},
                      KeyCase{"PgUp ends with 18", 4, {keys::kPgUp}, 4, kMenuExitPgUp},
                      KeyCase{"PgDn ends with 3", 4, {keys::kPgDn}, 4, kMenuExitPgDn},
                      KeyCase{"Home ends with 1", 4, {keys::kHome}, 4, kMenuExitHome},
                      KeyCase{"End ends with 26", 4, {keys::kEnd}, 4, kMenuExitEnd},
                      KeyCase{"Ctrl-X ends with 24", 4, {keys::Ctrl('X')}, 4, kMenuExitDown},
                      KeyCase{"Ctrl-S is a letter no item has", 4, {keys::Ctrl('S'), keys::kEnter}, 4, 13},
                      KeyCase{"other extended keys and letters are ignored",
                              4,
                              {keys::F(1), keys::kIns, pc::keys::ForChar('z'), keys::kEnter},
                              4,
                              13},
                      KeyCase{"a hot key with the bar elsewhere", 1, {pc::keys::ForChar('L')}, 7, 'L'}));

TEST_F(MenuTest, WithoutBarExitKeysUpAndDownAreIgnored) {
  Menu.BarExitKeys = false;
  Menu.MenuStartItem = 2;
  // If Down still ended the bar, the last key would be its exit code; 13 shows that the run got as
  // far as Enter.
  device().Keys({keys::kDown, keys::kUp, keys::kEnter});
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, 2);
  EXPECT_EQ(Menu.MenuLastKey, 13);
}

TEST_F(MenuTest, EscLeavesNoChoiceAndTheScreenAsItWas) {
  const std::vector<std::uint8_t> before = Cells();
  Menu.MenuStartItem = 5;
  RecordHighlights();
  device().Keys({keys::kRight, keys::kEsc});
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, 0);
  EXPECT_EQ(Menu.MenuHotKey, ' ');
  EXPECT_EQ(Menu.MenuChoiceText, "");
  EXPECT_EQ(Menu.MenuLastKey, 27);
  // The bar had moved to item 6, but a cancelled run does not write the start item back.
  EXPECT_EQ(Menu.MenuStartItem, 5);
  EXPECT_EQ(Cells(), before);
  // One call on opening and one for Right; Esc makes none.
  EXPECT_EQ(highlights, (std::vector<int>{5, 6}));
}

TEST_F(MenuTest, WhileRunningTheResultsDescribeTheHighlightedItem) {
  std::vector<std::string> seen;
  SetHighlightProc(
      [&] { seen.push_back(std::string(1, Menu.MenuHotKey) + ":" + Menu.MenuChoiceText.str()); });
  device().Keys({keys::kRight, keys::kRight, keys::kEnter});
  RunBar();
  // Enter accounts for the last two entries: a bar describes its item for the ending input as
  // well, and once more when the selection is final.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"A:ABOUT", "O:EDOPTIONS", "E:EXTERNAL", "E:EXTERNAL", "E:EXTERNAL"}));
}

TEST_F(MenuTest, WithoutAHighlightAttributeTheBarInvertsTheCells) {
  Menu.MenuStartItem = 2;
  device().Key(keys::kEnter);
  // Called directly because RunBar would set a highlight attribute; this test needs it to be 0.
  RunMenuArea(kBarLeft, kBarRow, kBarRight, kBarRow);
  // The attribute of the cell right of the bar's first one, 0x70, XOR 0x77.
  EXPECT_EQ(pc::AttrAt(kBarRow, 10), 0x07);
  EXPECT_EQ(pc::AttrAt(kBarRow, 13), 0x07);
}

TEST_F(MenuTest, TheMainScreenFromTheLibraryRunsTheSameBar) {
  // Queued before the screen is drawn, because drawing this one runs its menu bar as well and
  // returns when the menu has ended.
  device().Type("q");
  PopLibMem(ScreenLibrary(), "tCfgMain");
  EXPECT_EQ(Menu.MenuChoice, 8);
  EXPECT_EQ(Menu.MenuChoiceText, "QUIT");
  EXPECT_EQ(pc::AttrAt(kBarRow, 64), kBarAttr);
  EXPECT_EQ(pc::AttrAt(kBarRow, 69), kBarAttr);
}

// --- waiting ---------------------------------------------------------------

TEST_F(MenuTest, TheIdleTimeOutActsAsEsc) {
  SetMenuTimeout(180);
  const std::uint32_t start = pc::Ticks();
  // No input is queued, so the deadline is the one thing that can end this run.
  RunBar();
  EXPECT_EQ(Menu.MenuLastKey, 27);
  EXPECT_EQ(Menu.MenuChoice, 0);
  // 180 * 18 ticks, about 178 seconds: passed on the first tick beyond.
  const std::uint32_t waited = pc::Ticks() - start;
  // The deadline is 3240 ticks after the start and passes on the next one, 3241; one more is
  // allowed for a tick that falls between the readings.
  EXPECT_GE(waited, 3241u);
  EXPECT_LE(waited, 3242u);
}

TEST_F(MenuTest, AKeyJustBeforeTheTimeOutStillCounts) {
  SetMenuTimeout(180);
  // 177 seconds are about 3222 ticks, just short of the 3240 of the deadline.
  device().Pause(177000);
  device().Type("d");
  RunBar();
  EXPECT_EQ(Menu.MenuHotKey, 'D');
}

TEST_F(MenuTest, TheTimeOutPassesAcrossMidnight) {
  pc::Headless::Options options;
  options.start_ms = 24ull * 3600 * 1000 - 60 * 1000;  // a minute to midnight
  // Starts the PC again at the new time, so the bar has to be drawn once more.
  Boot(options);
  DrawMainBar();
  SetMenuTimeout(180);
  const std::uint32_t start = pc::Ticks();
  RunBar();
  EXPECT_EQ(Menu.MenuLastKey, 27);
  // The count starts again at 0 on the way, so the end is smaller than the start; adding a day
  // first keeps the unsigned difference from wrapping.
  const std::uint32_t waited = (pc::Ticks() + pc::kTicksPerDay - start) % pc::kTicksPerDay;
  EXPECT_GE(waited, 3241u);
  EXPECT_LE(waited, 3242u);
}

TEST_F(MenuTest, WithoutEnhancedKeyboardNumLockIsOffWhileWaitingAndLocksComeBack) {
  struct Case {
    bool enhanced;
    std::uint8_t during, after;
  };
  // Without the enhanced flag 0x61 loses Num Lock while waiting and comes back as 0x60, the shift
  // key's bit dropped. With it the engine leaves the flags alone, so 0x61 remains.
  for (const Case& c : {Case{false, 0x00, 0x60}, Case{true, 0x20, 0x61}}) {
    SCOPED_TRACE(c.enhanced);
    DrawMainBar();
    VideoState.EnhancedKeyboard = c.enhanced;
    pc::SetShiftFlags(0x61);  // Num Lock, Caps Lock, right shift
    std::vector<std::uint8_t> during;
    SetHighlightProc([&] { during.push_back(pc::ShiftFlags() & 0x20); });
    device().Keys({keys::kRight, keys::kEsc});
    RunBar();
    ASSERT_EQ(during.size(), 2u);
    // The second call is the one to check: the first is made on opening, before the loop has read
    // a key and cleared Num Lock.
    EXPECT_EQ(during[1], c.during);
    EXPECT_EQ(pc::ShiftFlags(), c.after);
  }
}

// A paste is text for a field: none of it is a hot key or Enter. The menu
// drops the pastes that came before its key; one after it is left for the
// field the choice may open.
TEST_F(MenuTest, APasteIsIgnoredWhole) {
  // Typed as keys, this text would select Quit with its first character; the O below shows that
  // nothing in it counted.
  device().Paste("q\r\nh");
  device().Type("o");
  RunBar();
  EXPECT_EQ(Menu.MenuHotKey, 'O');
  EXPECT_TRUE(device().ScriptDone());

  device().PasteAhead("q");
  device().TypeAhead(keys::ForChar('h'));
  device().PasteAhead("for the form");
  RunBar();
  // H comes from the typed key; had the paste before it counted, the result would be Q.
  EXPECT_EQ(Menu.MenuHotKey, 'H');
  ASSERT_TRUE(pc::PastePending());
  EXPECT_EQ(pc::TakePaste().text, "for the form");
  EXPECT_FALSE(pc::PastesWaiting());
}

// --- the mouse -------------------------------------------------------------

TEST_F(MenuTest, AClickOnAnItemSelectsIt) {
  // A click is a press and a release: the press moves the bar to the item and the release selects
  // it, with Enter's code as the last key.
  device().Click(45, kBarRow);  // Help
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, 5);
  EXPECT_EQ(Menu.MenuHotKey, 'H');
  EXPECT_EQ(Menu.MenuLastKey, 13);
  EXPECT_EQ(Menu.MenuStartItem, 5);
}

TEST_F(MenuTest, APressMovesTheBarAndOnlyAReleaseOnTheItemSelects) {
  RecordHighlights();
  device().Mouse(1, 53, kBarRow);  // press on Dos
  device().Mouse(0, 53, 10);       // released off the menu: no event
  device().Key(keys::kEnter);
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, 6);
  EXPECT_EQ(Menu.MenuLastKey, 13);
  // The calls are the opening, the press, Enter and the closing one for the selection. The release
  // in row 10 lies outside the zones and adds none.
  EXPECT_EQ(highlights, (std::vector<int>{1, 6, 6, 6}));
}

TEST_F(MenuTest, ARightClickInTheMenuCancels) {
  // Column 30 lies on the third item, yet the right button cancels: item zones take the left
  // button, and the whole menu's zone takes the right one's release.
  device().RightClick(30, kBarRow);
  RunBar();
  EXPECT_EQ(Menu.MenuChoice, 0);
  EXPECT_EQ(Menu.MenuLastKey, 27);
}

// --- vertical menus --------------------------------------------------------

class VerticalMenuTest : public MenuTestBase {
 protected:
  // Rows 5 to 9, columns 20 to 31: three items and a blank row between.
  void SetUp() override {
    MenuTestBase::SetUp();
    DrawRow(5, 20, " Force Save ", {{20, 31, 0x70}, {21, 21, 0x74}});
    DrawRow(6, 20, " Save       ", {{20, 31, 0x70}, {21, 21, 0x74}});
    DrawRow(7, 20, "            ", {{20, 31, 0x70}});
    DrawRow(8, 20, " No Save    ", {{20, 31, 0x70}, {21, 21, 0x74}});
    // Set for all tests of this fixture, so the key cases run with a highlight procedure installed
    // too.
    SetHighlightProc([this] { highlights.push_back(Menu.MenuChoice); });
  }
  // Row 7 lies inside the rectangle but has no item, so item 3 is in row 8.
  static void Run() { MenuAreaRun(20, 5, 31, 8, 15, 5); }
  std::vector<int> highlights;
};

class VerticalKeyTest : public VerticalMenuTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(VerticalKeyTest, EndsWhereTheKeysLeadIt) {
  const KeyCase& c = GetParam();
  Menu.MenuStartItem = static_cast<std::int16_t>(c.start);
  for (const KeyWord& key : c.keys) device().Key(key);
  Run();
  EXPECT_EQ(Menu.MenuChoice, c.choice);
  EXPECT_EQ(Menu.MenuLastKey, c.last_key);
}

// The letter s picks item 2, because the hot key of "Force Save" is its accented F. Ctrl-A sends
// 0x01, the mark of a row that cannot be selected; such rows are not in the list, so it matches
// nothing. Left and Right end the menu here, while PgDn, Home and End, which end a bar, do
// nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, VerticalKeyTest,
    ::testing::Values(
        KeyCase{"Down skips the blank row", 2, {keys::kDown, keys::kEnter}, 3, 13},
        KeyCase{"Up from the first wraps to the last", 1, {keys::kUp, keys::kEnter}, 3, 13},
        KeyCase{"Down from the last wraps to the first", 3, {keys::kDown, keys::kEnter}, 1, 13},
        KeyCase{"a letter selects its row", 1, {pc::keys::ForChar('n')}, 3, 'N'},
        KeyCase{"a letter selects its row wherever the bar is", 3, {pc::keys::ForChar('s')}, 2, 'S'},
        KeyCase{"Ctrl-A selects no blank row", 1, {keys::Ctrl('A'), keys::kEnter}, 1, 13},
        KeyCase{
            "PgDn, Home and End are ignored", 2, {keys::kPgDn, keys::kHome, keys::kEnd, keys::kEnter}, 2, 13},
        KeyCase{"Right ends like a selection", 2, {keys::kRight}, 2, kMenuExitRight},
        KeyCase{"Left ends like a selection", 3, {keys::kLeft}, 3, kMenuExitLeft},
        KeyCase{"Ctrl-D ends with 4", 1, {keys::Ctrl('D')}, 1, kMenuExitRight},
        KeyCase{"Ctrl-X is a letter here", 1, {keys::Ctrl('X'), keys::kEnter}, 1, 13},
        KeyCase{"start item beyond the last opens on the last", 7, {keys::kEnter}, 3, 13}));

TEST_F(VerticalMenuTest, ASelectionResultsInTheRowsFirstWordAndStartItem) {
  device().Keys({keys::kDown, keys::kDown, keys::kEnter});
  Run();
  EXPECT_EQ(Menu.MenuChoice, 3);
  EXPECT_EQ(Menu.MenuHotKey, 'N');
  // Only the first word of " No Save" is reported, unlike a bar, where the item is a single word
  // anyway.
  EXPECT_EQ(Menu.MenuChoiceText, "NO");
  EXPECT_EQ(Menu.MenuStartItem, 3);
  // No call for the ending input itself, one for the selection.
  EXPECT_EQ(highlights, (std::vector<int>{1, 2, 3, 3}));
  // The highlight of a vertical menu runs from edge to edge of the rectangle, not just around the
  // text.
  EXPECT_EQ(pc::AttrAt(8, 20), 0x5F);
  EXPECT_EQ(pc::AttrAt(8, 31), 0x5F);
}

TEST_F(VerticalMenuTest, WithoutSideExitKeysLeftAndRightAreIgnored) {
  Menu.SideExitKeys = false;
  // Either of the first two keys would end the menu with its own exit code if it were still
  // allowed; the 13 comes from Enter.
  device().Keys({keys::kRight, keys::kLeft, keys::kEnter});
  Run();
  EXPECT_EQ(Menu.MenuChoice, 1);
  EXPECT_EQ(Menu.MenuLastKey, 13);
}

TEST_F(VerticalMenuTest, EscCallsNoMoreHighlightsAndRestoresTheRows) {
  const std::vector<std::uint8_t> before = Cells();
  Menu.MenuStartItem = 2;
  device().Key(keys::kEsc);
  Run();
  EXPECT_EQ(Menu.MenuChoice, 0);
  EXPECT_EQ(Menu.MenuHotKey, ' ');
  EXPECT_EQ(Menu.MenuStartItem, 2);
  // The opening call alone: a cancelled menu describes nothing further.
  EXPECT_EQ(highlights, (std::vector<int>{2}));
  EXPECT_EQ(Cells(), before);
}

TEST_F(VerticalMenuTest, MouseOnRowsAndTheBlankRow) {
  // Row 7 has no item zone, and the whole menu's zone does not take the left button, so the run
  // goes on to the second click.
  device().Click(25, 7);  // the blank row: no item
  device().Click(25, 8);
  Run();
  EXPECT_EQ(Menu.MenuChoice, 3);
  EXPECT_EQ(Menu.MenuLastKey, 13);
}

TEST_F(VerticalMenuTest, ARectangleWithoutItemsIsError254) {
  RecordErrors();
  DrawRow(12, 20, "            ", {{20, 31, 0x70}});
  // 0xC4 is line drawing and outside the hot-key ranges, so a row holding nothing else counts as
  // empty, like the blank one above it.
  DrawRow(13, 20, "  \xC4\xC4\xC4       ", {{20, 31, 0x70}});
  // Two rows are needed to get a vertical menu; a single row without words would run as a bar and
  // end like a cancel, with no error.
  RunMenuArea(20, 12, 31, 13);
  EXPECT_EQ(Errors.ErrorCode, 254);
  EXPECT_EQ(Errors.ErrorMessage, "ERROR: No menu choices found.");
}

}  // namespace
