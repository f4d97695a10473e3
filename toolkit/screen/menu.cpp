/*
 * Runs a bar or a vertical menu over text that is already on the screen. RunMenuArea picks the
 * kind by the height of the rectangle; BarMenu and VerticalMenu then read the items and hot keys
 * from the cells and hand them over as a MenuShape, which RunMenu drives through one common loop.
 * There a key, mouse event or time-out becomes a MenuInput that moves the selection bar, ends the
 * run or is ignored. Settings and results share the global Menu, so a menu started from the
 * highlight procedure overwrites the results of the one around it.
 */
#include "toolkit/screen/menu.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "platform/bios.h"
#include "platform/video.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/key_codes.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/screen/menu_support.h"
#include "toolkit/screen/video_state.h"

MenuState Menu;

// Puts the settings back as well as the results, so an installed highlight procedure and a
// time-out are gone afterwards.
void ResetMenu() { Menu = MenuState{}; }

void SetHighlightProc(MenuProc proc) { Menu.HighlightProc = std::move(proc); }

void SetMenuTimeout(std::uint8_t seconds) { Menu.MenuTimeout = seconds; }

namespace {

constexpr std::uint8_t kNumLock = 0x20;
constexpr std::uint8_t kItemEvents = kLeftDown | kLeftReleased;
// Rounded down from the PC clock's rate of about 18.2 a second, so time-outs run slightly short:
// 180 seconds become 3240 ticks, about 178 seconds.
constexpr int kTicksPerSecond = 18;

// ---------------------------------------------------------------------------
// Reading the screen

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
};

// Column 0 is the last cell of the row above, as in screen memory.
Cell ReadCell(int row, int column) {
  std::array<std::uint8_t, 2> cell{' ', 0x07};
  CopyCellsFromScreen(ScreenOffset(row, column), cell.data(), 1);
  return {cell[0], cell[1]};
}

// Blanks, control characters and the line-drawing block separate words.
bool IsWordChar(std::uint8_t upper) { return (upper >= 0x21 && upper <= 0xAF) || upper >= 0xE0; }
// Narrower than IsWordChar: 0xA9 to 0xAF and 0xF1 to 0xFF can be part of a word but are passed
// over when an accented hot key is looked for.
bool IsHotKeyChar(std::uint8_t upper) {
  return (upper >= 0x21 && upper <= 0xA8) || (upper >= 0xE0 && upper <= 0xF0);
}
bool InOrdinarySet(std::uint8_t ch) { return IsHotKeyChar(ch) || ch == 0xFF; }
bool InWideSet(std::uint8_t ch) { return ch == ' ' || InOrdinarySet(ch); }

// Of a word longer than one character, the one cell drawn in another
// attribute than the cell before the word; otherwise its first character.
char RefineHotKey(int row, const MenuItem& item) {
  // The top left cell of the screen has no cell before it; a word there is compared with its own
  // first cell instead.
  const bool has_cell_before = ScreenOffset(row, item.first) >= 2;
  const std::uint8_t before = ReadCell(row, has_cell_before ? item.first - 1 : item.first).attr;
  int candidates = 0;
  std::uint8_t candidate = 0;
  for (int column = item.first; column <= item.last; ++column) {
    const Cell cell = ReadCell(row, column);
    const std::uint8_t upper = Upcase(cell.ch);
    if (cell.attr != before && IsHotKeyChar(upper)) {
      ++candidates;
      candidate = upper;
    }
  }
  // With " oPen" in 0x70 and the P in 0x74 there is one candidate and P wins. With P and E both in
  // 0x74 there are two, and the first character, O, stays the hot key.
  return candidates == 1 ? static_cast<char>(candidate) : item.hot_key;
}

std::string UpcasedCells(int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column)
    text += static_cast<char>(Upcase(ReadCell(row, column).ch));
  return text;
}

// The first word of a row (the bar's word rule).
std::string FirstWord(int row, int left, int right) {
  int column = left;
  while (column <= right && !IsWordChar(Upcase(ReadCell(row, column).ch))) ++column;
  int last = column;
  while (last <= right && IsWordChar(Upcase(ReadCell(row, last).ch))) ++last;
  // In a row without a word both columns stop at right + 1, so the range is empty and so is the
  // text.
  return UpcasedCells(row, column, last - 1);
}

// Where a row's text starts (its left edge when it has none).
int FirstTextColumn(int row, int left, int right) {
  for (int column = left; column <= right; ++column) {
    const std::uint8_t ch = ReadCell(row, column).ch;
    if (ch != ' ' && ch != 0 && ch != 0xFF) return column;
  }
  return left;
}

}  // namespace

std::vector<MenuItem> FindBarItems(int row, int left, int right) {
  std::vector<MenuItem> items;
  int column = left;
  // Words beyond the limit are dropped without an error; a word that crosses the right edge is cut
  // off there.
  while (column <= right && items.size() < kMaxBarItems) {
    const std::uint8_t upper = Upcase(ReadCell(row, column).ch);
    if (!IsWordChar(upper)) {
      ++column;
      continue;
    }
    MenuItem item;
    item.first = static_cast<std::uint8_t>(column);
    item.hot_key = static_cast<char>(upper);
    while (column <= right && IsWordChar(Upcase(ReadCell(row, column).ch))) ++column;
    item.last = static_cast<std::uint8_t>(column - 1);
    // A one-letter word keeps its letter whatever its attribute, as there is no other cell to
    // choose.
    if (item.last > item.first) item.hot_key = RefineHotKey(row, item);
    items.push_back(item);
  }
  return items;
}

// Takes two passes. The first counts the ordinary characters and remembers the first of them; the
// second looks for a single cell whose attribute differs from that of the first cell in the set.
// If there is not exactly one, the first ordinary character is the hot key, which also covers an
// accent on the first letter: in " Force Save " all the letters after F differ from it.
char FindRowHotKey(int row, int left, int right) {
  int ordinary = 0;
  std::uint8_t first_attr = 0;
  bool other_attr = false;
  char first_ordinary = kNotSelectable;
  for (int column = left; column <= right; ++column) {
    const Cell cell = ReadCell(row, column);
    if (!InOrdinarySet(cell.ch)) continue;
    if (ordinary == 0) {
      first_attr = cell.attr;
      first_ordinary = static_cast<char>(Upcase(cell.ch));
    } else if (cell.attr != first_attr) {
      other_attr = true;
    }
    ++ordinary;
  }
  // Two characters in two attributes: a blank may belong to the item.
  const bool wide = ordinary == 2 && other_attr;
  auto in_set = [wide](std::uint8_t upper) { return wide ? InWideSet(upper) : InOrdinarySet(upper); };

  int column = left;
  while (column <= right && !in_set(Upcase(ReadCell(row, column).ch))) ++column;
  // Blank rows and rows of line drawing end here, which is how separators are left out of a
  // vertical menu.
  if (column > right) return kNotSelectable;
  const std::uint8_t remembered = ReadCell(row, column).attr;
  int candidates = 0;
  std::uint8_t candidate = 0;
  for (++column; column <= right; ++column) {
    const Cell cell = ReadCell(row, column);
    const std::uint8_t upper = Upcase(cell.ch);
    if (cell.attr != remembered && in_set(upper)) {
      ++candidates;
      candidate = upper;
    }
  }
  // For " x y" with y accented the wide set starts at the leading blank, and y is the one cell
  // that differs, so Y is returned. In a menu two columns wide, "xy" has no room for a blank and
  // falls through to X.
  if (candidates == 1 && !(wide && right - left == 1)) return static_cast<char>(candidate);
  // A selectable row always has an ordinary character (the wide set needs two).
  return first_ordinary;
}

namespace {

// ---------------------------------------------------------------------------
// The selection bar

class SelectionBar {
 public:
  // attr_column: the cell whose attribute, XOR 0x77, colours the bar when
  // no highlight attribute is set.
  void Show(int row, int first, int last, int attr_column) {
    // The old bar must go before the cells are saved: neighbouring bars can share a cell, and a
    // bar shown twice on one item would otherwise save its own highlight and invert it again.
    Remove();
    row_ = row;
    first_ = first;
    // Keeps the copy within saved_, which is sized for one screen row; a reversed range counts as
    // zero cells.
    count_ = std::clamp(last - first + 1, 0, pc::kColumns);
    CopyCellsFromScreen(ScreenOffset(row_, first_), saved_.data(), count_);
    std::uint8_t attr = Menu.MenuHighlightAttr;
    // XOR 0x77 flips the three colour bits of foreground and background and leaves the bright and
    // blink bits alone: 0x70 becomes 0x07. The cell is read after Remove, so it has its own colour
    // again.
    if (attr == 0) attr = ReadCell(row, attr_column).attr ^ 0x77;
    SetCellAttributes(count_, row_, first_, attr);
    shown_ = true;
  }
  // Puts whole cells back, characters included, so text written under the bar in the meantime is
  // lost. A second call does nothing. No destructor calls it, which lets the final bar stay on the
  // screen after the menu returns.
  void Remove() {
    if (!shown_) return;
    CopyCellsToScreen(saved_.data(), ScreenOffset(row_, first_), count_);
    shown_ = false;
  }

 private:
  std::array<std::uint8_t, pc::kRowBytes> saved_{};
  int row_ = 0, first_ = 0, count_ = 0;
  bool shown_ = false;
};

// ---------------------------------------------------------------------------
// Reading a key

enum class Act { kIgnore, kNext, kPrevious, kSelect, kCancel, kExit, kLetter, kMoveTo, kSelectAt };
// The setting in Menu that must be on for a key to act; with it off the key is ignored.
enum class Needs { kNothing, kBarExitKeys, kSideExitKeys };

struct KeyAction {
  Act act = Act::kIgnore;
  std::uint8_t code = 0;
  Needs needs = Needs::kNothing;
};

// An extended key matches on its scan code (ch 0), an ordinary key on its
// character (scan 0).
struct KeyRule {
  std::uint8_t scan;
  std::uint8_t ch;
  KeyAction bar;
  KeyAction vertical;
};

constexpr KeyAction kNext{Act::kNext}, kPrevious{Act::kPrevious}, kLetter{Act::kLetter},
    kIgnored{Act::kIgnore};
constexpr KeyAction BarExit(std::uint8_t code) { return {Act::kExit, code, Needs::kBarExitKeys}; }
constexpr KeyAction SideExit(std::uint8_t code) { return {Act::kExit, code, Needs::kSideExitKeys}; }
// Exits that depend on no setting: the control characters in the table still end a bar when
// BarExitKeys is off.
constexpr KeyAction Exit(std::uint8_t code) { return {Act::kExit, code}; }

constexpr std::array kMenuKeys{
    KeyRule{0, kEnter, {Act::kSelect}, {Act::kSelect}},
    KeyRule{0, kEsc, {Act::kCancel}, {Act::kCancel}},
    KeyRule{0, kSpace, kNext, kNext},
    KeyRule{0, kTab, kNext, kNext},
    KeyRule{kScanShiftTab, 0, kPrevious, kPrevious},
    KeyRule{kScanRight, 0, kNext, SideExit(kMenuExitRight)},
    KeyRule{kScanLeft, 0, kPrevious, SideExit(kMenuExitLeft)},
    KeyRule{kScanUp, 0, BarExit(kMenuExitUp), kPrevious},
    KeyRule{kScanDown, 0, BarExit(kMenuExitDown), kNext},
    KeyRule{kScanPgUp, 0, BarExit(kMenuExitPgUp), kIgnored},
    KeyRule{kScanPgDn, 0, BarExit(kMenuExitPgDn), kIgnored},
    KeyRule{kScanHome, 0, BarExit(kMenuExitHome), kIgnored},
    KeyRule{kScanEnd, 0, BarExit(kMenuExitEnd), kIgnored},
    KeyRule{0, kCtrlE, Exit(kMenuExitUp), kLetter},
    KeyRule{0, kCtrlX, Exit(kMenuExitDown), kLetter},
    KeyRule{0, kCtrlR, Exit(kMenuExitPgUp), kLetter},
    KeyRule{0, kCtrlC, Exit(kMenuExitPgDn), kLetter},
    KeyRule{0, kCtrlA, Exit(kMenuExitHome), kLetter},
    KeyRule{0, kCtrlZ, Exit(kMenuExitEnd), kLetter},
    KeyRule{0, kCtrlS, kLetter, Exit(kMenuExitLeft)},
    KeyRule{0, kCtrlD, kLetter, Exit(kMenuExitRight)},
};

struct MenuInput {
  Act act = Act::kIgnore;
  int value = 0;  // exit code, letter, or zone id
};

bool Allowed(Needs needs) {
  switch (needs) {
    case Needs::kBarExitKeys: return Menu.BarExitKeys;
    case Needs::kSideExitKeys: return Menu.SideExitKeys;
    case Needs::kNothing: break;
  }
  return true;
}

// With EscAllowed off, Esc, a right-button release and the time-out all become ignored input, and
// the menu runs on.
MenuInput Cancel() { return {Menu.EscAllowed ? Act::kCancel : Act::kIgnore}; }

MenuInput TranslateKey(const InputEvent& event, bool bar) {
  const bool extended = event.Char == 0;
  const auto rule = std::find_if(kMenuKeys.begin(), kMenuKeys.end(), [&](const KeyRule& r) {
    return extended ? (r.ch == 0 && r.scan == event.Code) : (r.scan == 0 && r.ch == event.Char);
  });
  // Keys without a rule: an extended key is ignored, an ordinary character is tried as a hot key.
  KeyAction action = extended ? kIgnored : kLetter;
  if (rule != kMenuKeys.end()) action = bar ? rule->bar : rule->vertical;
  if (!Allowed(action.needs)) return {};
  switch (action.act) {
    case Act::kCancel: return Cancel();
    case Act::kLetter: return {Act::kLetter, Upcase(event.Char)};
    default: return {action.act, action.code};
  }
}

// The whole-menu zone is declared for the right button's release alone, so an event from it means
// cancel. On an item, a left press moves the bar and the release selects.
MenuInput TranslateMouse(const InputEvent& event) {
  if (event.ZoneId == kWholeMenuZone) return Cancel();
  if (event.Buttons & kLeftReleased) return {Act::kSelectAt, event.ZoneId};
  return {Act::kMoveTo, event.ZoneId};
}

// The idle time-out: a deadline in ticks that also passes across midnight.
struct IdleClock {
  std::uint32_t start = 0;
  std::uint32_t deadline = 0;
  bool on = false;

  static IdleClock Start() {
    IdleClock clock;
    clock.on = Menu.MenuTimeout != 0;
    clock.start = pc::Ticks();
    // May lie beyond the last tick of the day; Passed and Wait both allow for that.
    clock.deadline = clock.start + Menu.MenuTimeout * kTicksPerSecond;
    return clock;
  }
  bool Passed() const {
    if (!on) return false;
    const std::uint32_t now = pc::Ticks();
    if (now > deadline) return true;
    // The tick count starts again at midnight, so a count below the start belongs to the next day
    // and gets a day's ticks added before it is compared.
    return now < start && now + pc::kTicksPerDay > deadline;
  }
  void Wait() const {
    // Passed needs a tick greater than the deadline, hence the wait until one tick later; the
    // remainder turns a tick beyond midnight into one the clock will show.
    if (on)
      pc::WaitInputUntil((deadline + 1) % pc::kTicksPerDay);
    else
      pc::WaitInput();
  }
};

MenuInput ReadMenuKey(bool bar) {
  // A new clock for each input: the time-out measures idle time, not the length of the whole run.
  const IdleClock clock = IdleClock::Start();
  InputEvent event{};
  for (;;) {
    // Done again on each turn, since Num Lock may be switched on during the wait. RunMenuArea puts
    // the lock states back at the end.
    if (!VideoState.EnhancedKeyboard) pc::SetShiftFlags(pc::ShiftFlags() & ~kNumLock);
    // Looked at before the clock, so input that is already there wins over a deadline that has
    // passed.
    if (EventAvailableBeforeWait()) break;
    if (clock.Passed()) return Cancel();
    clock.Wait();
  }
  ReadEvent(event);
  if (event.Kind == kMouseEvent) return TranslateMouse(event);
  return TranslateKey(event, bar);
}

// ---------------------------------------------------------------------------
// Running a menu

void CallHighlightProc() {
  if (!Menu.HighlightProc) return;
  const std::uint8_t attr = Menu.MenuHighlightAttr;
  // A copy: the procedure may install another one for a menu of its own.
  MenuProc proc = Menu.HighlightProc;
  proc();
  // The procedure may run a menu through MenuAreaRun, which sets this attribute; without the
  // restore the outer bar would change colour at its next move. Other fields the procedure changes
  // are not put back here.
  Menu.MenuHighlightAttr = attr;
}

// Leaves MenuLastKey and MenuStartItem alone; the callers set the last key themselves.
void DescribeEsc() {
  Menu.MenuChoice = 0;
  Menu.MenuHotKey = ' ';
  Menu.MenuChoiceText = "";
}

// Needs a count of at least 1, as the bounds of the clamp would otherwise be reversed; both menu
// kinds turn away an empty list first. Of eight items, start item 9 gives index 7 and start item 0
// gives index 0.
int StartIndex(int count) { return std::clamp<int>(Menu.MenuStartItem, 1, count) - 1; }

enum class Ending { kRunning, kCancel, kExit, kSelect };

// The cursor is put back only when the menu found it shown.
class HiddenCursor {
 public:
  // The state is read in the initialiser, before the body hides the cursor.
  HiddenCursor() : was_visible_(CursorVisible()) { HideCursor(); }
  ~HiddenCursor() {
    if (was_visible_) RestoreCursor();
  }
  HiddenCursor(const HiddenCursor&) = delete;
  HiddenCursor& operator=(const HiddenCursor&) = delete;

 private:
  bool was_visible_;
};

// What a menu kind supplies to the shared loop.
struct MenuShape {
  // The functions capture locals of BarMenu or VerticalMenu by reference, so a shape must not
  // outlive the call that built it. The loop needs a count of at least 1 and one hot key per item.
  bool bar = true;
  int count = 0;
  std::function<void()> declare_zones;
  std::function<void(int)> show;         // the selection bar on item i
  std::function<void(int)> describe;     // the result globals for item i
  std::function<int(int)> item_of_zone;  // -1 when the zone is no item
  std::vector<char> hot_keys;            // of the items that can be selected
};

int ItemWithHotKey(const MenuShape& shape, int letter) {
  // The first of several items with the same hot key wins. The cast matters where char is signed:
  // a hot key of 0x80 or above would be negative and never equal the letter.
  for (int i = 0; i < shape.count; ++i)
    if (static_cast<std::uint8_t>(shape.hot_keys[i]) == letter) return i;
  return -1;
}

// Returns how the menu ended; `current` holds the item it ended on.
Ending RunLoop(const MenuShape& shape, int& current) {
  const int count = shape.count;
  for (;;) {
    const MenuInput input = ReadMenuKey(shape.bar);
    Ending ending = Ending::kRunning;
    int target = current;
    switch (input.act) {
      case Act::kIgnore: break;
      case Act::kNext: target = (current + 1) % count; break;
      // Adding the count first keeps the remainder from going negative: from index 0 of 8, (0 + 8
      // - 1) % 8 is 7.
      case Act::kPrevious: target = (current + count - 1) % count; break;
      case Act::kSelect:
        ending = Ending::kSelect;
        Menu.MenuLastKey = kMenuEnter;
        break;
      // Leaves at once, without another description or call of the procedure.
      case Act::kCancel: return Ending::kCancel;
      case Act::kExit:
        ending = Ending::kExit;
        Menu.MenuLastKey = static_cast<std::uint8_t>(input.value);
        break;
      case Act::kLetter: {
        const int found = ItemWithHotKey(shape, input.value);
        if (found >= 0) {
          target = found;
          ending = Ending::kSelect;
          Menu.MenuLastKey = static_cast<std::uint8_t>(input.value);
        }
        break;
      }
      case Act::kMoveTo:
      case Act::kSelectAt: {
        const int found = shape.item_of_zone(input.value);
        if (found < 0) break;
        target = found;
        if (input.act == Act::kSelectAt) {
          ending = Ending::kSelect;
          Menu.MenuLastKey = kMenuEnter;
        }
        break;
      }
    }
    if (target != current) {
      current = target;
      shape.show(current);
    }
    // A vertical menu stops calling the procedure once it is ending.
    if (shape.bar || ending == Ending::kRunning) {
      // Reached after ignored input too, so the procedure must expect repeated calls for the same
      // item. Describing comes first because the procedure reads the results.
      shape.describe(current);
      CallHighlightProc();
    }
    if (ending != Ending::kRunning) return ending;
  }
}

// Shared by both kinds: set-up, loop and the results.
void RunMenu(const MenuShape& shape, SelectionBar& bar) {
  PushMouse();
  shape.declare_zones();
  HiddenCursor cursor;
  int current = StartIndex(shape.count);
  shape.show(current);
  shape.describe(current);
  CallHighlightProc();
  ZonesOn();
  const Ending ending = RunLoop(shape, current);
  ZonesOff();
  PopMouse();
  // After a cancel this leaves the cells as they were before the run; for the other endings the
  // bar is shown again below.
  bar.Remove();
  // An exit code of a vertical menu leaves it like a selection.
  const bool selected = ending == Ending::kSelect || (!shape.bar && ending == Ending::kExit);
  if (ending == Ending::kCancel) {
    DescribeEsc();
    Menu.MenuLastKey = kMenuEsc;
  } else {
    shape.show(current);
    shape.describe(current);
    if (selected) {
      Menu.MenuStartItem = static_cast<std::int16_t>(current + 1);
      CallHighlightProc();
    }
  }
}

void BarMenu(int left, int row, int right) {
  const std::vector<MenuItem> items = FindBarItems(row, left, right);
  if (items.empty()) {
    // Nothing to choose from: the run ends as a cancel would.
    DescribeEsc();
    Menu.MenuLastKey = kMenuEsc;
    return;
  }
  SelectionBar bar;
  MenuShape shape;
  shape.bar = true;
  shape.declare_zones = [&] {
    for (std::size_t i = 0; i < items.size(); ++i)
      AddZone(items[i].first, row, items[i].last, row, static_cast<std::int16_t>(i + 1), kItemEvents);
    AddZone(left, row, right, row, kWholeMenuZone, kRightReleased);
  };
  shape.count = static_cast<int>(items.size());
  for (const MenuItem& item : items) shape.hot_keys.push_back(item.hot_key);
  shape.show = [&](int i) {
    // The bar reaches one cell beyond the word on either side unless the word touches the menu's
    // edge: a word in columns 11 to 19 is highlighted from 10 to 20.
    const int first = items[i].first == left ? left : items[i].first - 1;
    const int last = items[i].last == right ? right : items[i].last + 1;
    bar.Show(row, first, last, first + 1);
    pc::SetFocus(row - 1, items[i].first - 1);
  };
  shape.describe = [&](int i) {
    Menu.MenuChoice = static_cast<std::uint16_t>(i + 1);
    Menu.MenuHotKey = items[i].hot_key;
    Menu.MenuChoiceText = UpcasedCells(row, items[i].first, items[i].last);
  };
  // Undoes the i + 1 of the zone declaration; other ids are no item.
  shape.item_of_zone = [&](int zone) { return zone >= 1 && zone <= shape.count ? zone - 1 : -1; };
  RunMenu(shape, bar);
}

void VerticalMenu(int left, int top, int right, int bottom) {
  struct Row {
    int row;
    char hot_key;
  };
  std::vector<Row> rows;
  for (int row = top; row <= bottom; ++row) {
    const char hot_key = FindRowHotKey(row, left, right);
    // Unselectable rows must stay out of the list: their hot key, 0x01, is also what Ctrl-A sends,
    // and Ctrl-A counts as a letter in a vertical menu.
    if (hot_key != kNotSelectable) rows.push_back({row, hot_key});
  }
  if (rows.empty()) {
    RaiseError(254, "ERROR: No menu choices found.");
    return;
  }
  // Until an input ends the menu, the highlight procedure therefore finds kMenuEsc in MenuLastKey;
  // the other results are filled in before its first call.
  DescribeEsc();
  Menu.MenuLastKey = kMenuEsc;

  SelectionBar bar;
  MenuShape shape;
  shape.bar = false;
  shape.declare_zones = [&] {
    for (const Row& r : rows)
      AddZone(left, r.row, right, r.row, static_cast<std::int16_t>(r.row), kItemEvents);
    AddZone(left, top, right, bottom, kWholeMenuZone, kRightReleased);
  };
  shape.count = static_cast<int>(rows.size());
  for (const Row& r : rows) shape.hot_keys.push_back(r.hot_key);
  shape.show = [&](int i) {
    bar.Show(rows[i].row, left, right, left);
    pc::SetFocus(rows[i].row - 1, FirstTextColumn(rows[i].row, left, right) - 1);
  };
  shape.describe = [&](int i) {
    Menu.MenuChoice = static_cast<std::uint16_t>(i + 1);
    Menu.MenuHotKey = rows[i].hot_key;
    Menu.MenuChoiceText = FirstWord(rows[i].row, left, right);
  };
  // Zones of a vertical menu carry the screen row, not the item number, so the item is looked up;
  // skipped rows have no zone.
  shape.item_of_zone = [&](int zone) {
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (rows[i].row == zone) return static_cast<int>(i);
    return -1;
  };
  RunMenu(shape, bar);
}

}  // namespace

void RunMenuArea(int left, int top, int right, int bottom) {
  // Rectangles beyond the screen's 80 columns would read the next row's cells.
  left = std::max(left, 1);
  right = std::min(right, pc::kColumns);
  // Taken before the loop clears Num Lock. The mask keeps the upper four flags and drops the shift
  // keys held down: 0x61 is put back as 0x60.
  const std::uint8_t locks = pc::ShiftFlags() & 0xF0;
  // A bottom above the top also goes to VerticalMenu, which finds no rows and raises error 254.
  if (top == bottom)
    BarMenu(left, top, right);
  else
    VerticalMenu(left, top, right, bottom);
  if (!VideoState.EnhancedKeyboard) pc::SetShiftFlags(locks);
}

void MenuAreaRun(int left, int top, int right, int bottom, std::uint8_t fg, std::uint8_t bg) {
  // White on magenta, 15 and 5, gives 0x5F. The value stays set for later runs, and 0 on 0 gives
  // the setting that inverts the cells instead.
  Menu.MenuHighlightAttr = static_cast<std::uint8_t>(fg + 16 * bg);
  RunMenuArea(left, top, right, bottom);
}
