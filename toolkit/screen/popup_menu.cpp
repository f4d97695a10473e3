/*
 * Turns a menu string into a box on the screen and lets the menu engine run over it. PopupMenu
 * takes the option words off the string, splits the rest into items, measures and places the box,
 * then saves window, cursor and colours before drawing. The engine finds the items by reading the
 * drawn cells, so writing each hot key in its own colours is what makes it work. The settings in
 * Popup are read and not changed by a run; the outcome is left in Menu. What was saved is put back
 * in the end, except that a popup asked to stay keeps its window on the stack.
 */
#include "toolkit/screen/popup_menu.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/boxes.h"
#include "toolkit/forms/color_stack.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/text_utils.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/menu_support.h"
#include "toolkit/screen/window_stack.h"

// Shared by all popups: settings stay in force from one popup to the next until they are set again
// or reset.
PopupState Popup;

void ResetPopup() { Popup = PopupState{}; }

void SetPopupPlacement(std::uint8_t column, std::uint8_t row, std::uint8_t frame_style,
                       std::string_view title) {
  // Columns and rows count from 1, so 0 is raised to 1. The value 255 passes through and means
  // centred.
  Popup.PopupColumn = column == 0 ? 1 : column;
  Popup.PopupRow = row == 0 ? 1 : row;
  Popup.PopupFrameStyle = frame_style;
  Popup.PopupTitle = title;
}

// Leaves the hot-key colours alone; those are set in Popup directly.
void SetPopupColors(std::uint8_t text_fg, std::uint8_t text_bg, std::uint8_t bar_fg, std::uint8_t bar_bg) {
  Popup.TextFg = text_fg;
  Popup.TextBg = text_bg;
  Popup.BarFg = bar_fg;
  Popup.BarBg = bar_bg;
}

namespace {

constexpr int kMaxMenuRows = 50;
constexpr std::string_view kErrorSuffix = " [(Menu) DIALOG]";

// Removes the first match in any case. The word includes its leading blank, and trimming
// afterwards keeps leftover blanks from widening the last item. "   STAYON" is reduced to an empty
// string this way.
bool TakeWord(std::string& s, std::string_view word) {
  const std::size_t at = FindAnyCase(s, word);
  if (at == std::string::npos) return false;
  s.erase(at, word.size());
  s = TrimRight(s);
  return true;
}

// " HEADING" (upper case only), at least one character, then "title".
bool TakeHeading(std::string& s, std::string& title) {
  constexpr std::string_view kHeading = " HEADING";
  const std::size_t at = s.find(kHeading);
  if (at == std::string::npos) return false;
  // The search starts one character past the word, which enforces the gap: in ' HEADING "Pick"'
  // that is exactly the opening quote. With a quote missing the string stays untouched and the
  // words remain item text.
  const std::size_t open = s.find('"', at + kHeading.size() + 1);
  if (open == std::string::npos) return false;
  const std::size_t close = s.find('"', open + 1);
  if (close == std::string::npos) return false;
  title = s.substr(open + 1, close - open - 1);
  s.erase(at, close + 1 - at);
  s = TrimRight(s);
  return true;
}

// An item as shown: brackets around one character removed ("[[A]]" keeps
// one pair), those characters marked as hot keys.
struct ShownItem {
  std::string text;
  std::vector<int> hot;  // offsets in text
};

// Scans left to right and records hot keys as offsets in the shortened text: "T[O]VE" becomes
// "TOVE" with offset 1. Brackets around no character or several stay as text.
ShownItem ShowItem(std::string_view item) {
  ShownItem shown;
  std::size_t i = 0;
  while (i < item.size()) {
    const std::size_t rest = item.size() - i;
    if (rest >= 5 && item[i] == '[' && item[i + 1] == '[' && item[i + 3] == ']' && item[i + 4] == ']') {
      shown.text += '[';
      // Taken after '[' was added, so the offset points at the character inside: "[[A]]ll" gives
      // "[A]ll" with offset 1.
      shown.hot.push_back(static_cast<int>(shown.text.size()));
      shown.text += item[i + 2];
      shown.text += ']';
      i += 5;
    } else if (rest >= 3 && item[i] == '[' && item[i + 2] == ']') {
      shown.hot.push_back(static_cast<int>(shown.text.size()));
      shown.text += item[i + 1];
      i += 3;
    } else {
      shown.text += item[i++];
    }
  }
  shown.text = TrimRight(shown.text);
  // Trimming may have removed a bracketed blank at the end. Its offset would then lie outside the
  // text, where WriteItem takes a substring.
  std::erase_if(shown.hot, [&](int at) { return at >= static_cast<int>(shown.text.size()); });
  return shown;
}

std::vector<ShownItem> ShowItems(const std::string& s) {
  std::vector<ShownItem> items;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = s.find(';', start);
    // For the last item end is npos, and the huge count is clipped to the rest of the string.
    // Empty items are kept, so the list is as long as the number of semicolons plus one.
    items.push_back(ShowItem(std::string_view(s).substr(start, end - start)));
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

// The same two values a cancelled menu leaves, so callers can treat an error or an empty string
// like Esc.
void NoChoice() {
  Menu.MenuChoice = 0;
  Menu.MenuHotKey = ' ';
}

// Screen coordinates counted from 1, with all edges inclusive.
struct Placement {
  bool frame = true;
  bool title_row = false;  // the title has a line of its own
  int left = 1, top = 1, right = 80, bottom = 25;
  int text_column = 1;
  int first_item_row = 1;
};

void PlaceAcross(Placement& p, int width) {
  // A width of 10 gives (80 - 10) / 2 + 1 = 36.
  const int centred_text = (pc::kColumns - width) / 2 + 1;
  p.text_column = centred_text;
  if (Popup.PopupColumn != kPopupCentred) {
    // The frame adds a border and a blank on each side. At column 75 a width of 10 needs 14
    // columns and would end at 88, so the box moves back by 8 to 67..80.
    const int span = p.frame ? width + 4 : width;
    int left = Popup.PopupColumn;
    int right = left + span - 1;
    if (right > pc::kColumns) {
      left -= right - pc::kColumns;
      right = pc::kColumns;
    }
    // A box too wide to keep its width at that column is centred instead.
    if (left >= 1) {
      p.left = left;
      p.right = right;
      p.text_column = p.frame ? left + 2 : left;
      return;
    }
  }
  p.left = !p.frame ? centred_text : centred_text - 2 < 2 ? 1 : centred_text - 2;
  // Mirrors the left edge, less one column for an odd width: width 10 gives 34..47, width 11 gives
  // 33..47.
  p.right = pc::kColumns - p.left + 1 - (width % 2);
}

void PlaceDown(Placement& p, int items, int rows) {
  if (!p.frame && items >= rows - 1) {
    // The items fill the screen: the popup takes its whole height.
    p.title_row = p.title_row && items + 1 <= rows;
    p.top = 1;
    p.bottom = rows;
  } else {
    const int height = p.frame ? items + 2 : items + (p.title_row ? 1 : 0);
    if (Popup.PopupRow != kPopupCentred) {
      p.top = Popup.PopupRow;
      p.bottom = p.top + height - 1;
      // Three framed items need 5 rows; from row 24 they would end at 28, so the box moves up to
      // 21..25.
      if (p.bottom > rows) {
        p.top -= p.bottom - rows;
        p.bottom = rows;
      }
    } else {
      p.top = std::max((rows - height) / 2, 1);
      p.bottom = std::min(p.top + height - 1, rows);
    }
  }
  p.first_item_row = p.frame || p.title_row ? p.top + 1 : p.top;
}

struct ItemColors {
  std::uint8_t text_fg, text_bg, bar_fg, bar_bg, hot_fg, hot_bg;
};

ItemColors PopupColors() {
  ItemColors c{Popup.TextFg, Popup.TextBg, Popup.BarFg, Popup.BarBg, Popup.HotKeyFg, Popup.HotKeyBg};
  // Works on the local copy, so the settings in Popup stay zero and follow the colours current at
  // the next call too.
  if (c.text_fg == 0 && c.text_bg == 0 && c.bar_fg == 0 && c.bar_bg == 0)
    GetColors(c.text_fg, c.text_bg, c.bar_fg, c.bar_bg);
  if (c.hot_fg == 0 && c.hot_bg == 0) {
    const std::uint8_t active = Colors.ActiveAttr;
    // An attribute holds the foreground in its low four bits and the background above them: 0x74
    // is 4 on 7.
    c.hot_fg = active != 0 ? active & 0x0F : 15;
    c.hot_bg = active != 0 ? active >> 4 : 0;
  }
  return c;
}

void WriteItem(const ShownItem& item, int column, int row, const ItemColors& c) {
  SayAt(column, row, item.text);
  for (int at : item.hot) {
    // The hot key overwrites one cell of the text just written; popping brings the text colours
    // back for the next item.
    PushColors();
    SetSayColors(c.hot_fg, c.hot_bg);
    SayAt(column + at, row, item.text.substr(at, 1));
    PopColors();
  }
}

}  // namespace

void PopupMenu(std::string_view menu_string) {
  std::string s = TrimRight(menu_string);  // also cut to 255 characters
  const bool centre = TakeWord(s, " CENTERTEXT");
  const bool stay_on = TakeWord(s, " STAYON");
  std::string title = Popup.PopupTitle.str();
  // A heading replaces the stored title for this call alone and is cut to 80 characters like it.
  if (std::string heading; TakeHeading(s, heading)) title = CountedString<80>(heading).str();
  if (s.empty()) {
    NoChoice();
    return;
  }

  const int rows = ScreenRows();
  const int limit = std::min(rows, kMaxMenuRows);
  // Counted before splitting, so a string with too many items is refused before anything is built
  // or drawn.
  const int count = static_cast<int>(std::count(s.begin(), s.end(), ';')) + 1;
  if (count > limit) {
    NoChoice();
    RaiseError(220, "Menu string has too many choices.  (Max allowed = " + std::to_string(limit) + ") " + s +
                        std::string(kErrorSuffix));
    return;
  }
  const std::vector<ShownItem> items = ShowItems(s);
  // Starts from the title, which therefore widens the box when it is longer than every item.
  int width = static_cast<int>(title.size());
  for (const ShownItem& item : items) width = std::max(width, static_cast<int>(item.text.size()));
  if (width > pc::kColumns) {
    NoChoice();
    RaiseError(220, "Menu too wide for screen: " + s + std::string(kErrorSuffix));
    return;
  }

  Placement p;
  // A frame needs a free column beside the centred text, so widths from 79 up go without, and two
  // free rows, so at most 23 items on 25 rows.
  p.frame = (pc::kColumns - width) / 2 + 1 != 1 && count < rows - 1;
  p.title_row = !title.empty();
  PlaceAcross(p, width);
  PlaceDown(p, count, rows);

  const pc::con::Rect text_window = pc::con::WindowRect();
  const int cursor_row = pc::CursorRow(), cursor_column = pc::CursorColumn();
  SaveCursorShape();
  // Box coordinates are screen coordinates, so the caller's text window must not be in force while
  // drawing.
  pc::con::Window(1, 1, pc::kColumns, rows);
  // Covers a margin of two columns and one row beyond the box, clipped to the screen, so that
  // popping restores those cells as well.
  PushWindow(p.left, p.top, std::min(p.right + 2, pc::kColumns), std::min(p.bottom + 1, rows));

  PushColors();
  // Must come before SetColors, because it may take over the SAY and GET colours still in force.
  const ItemColors c = PopupColors();
  SetColors(c.text_fg, c.text_bg, c.bar_fg, c.bar_bg);
  // Without a frame the low four bits of the style are cleared and the upper ones still passed on.
  const std::uint8_t style = p.frame ? Popup.PopupFrameStyle : Popup.PopupFrameStyle & 0xF0;
  ExplodeBox(p.left, p.top, p.right, p.bottom, style, p.title_row || p.frame ? title : "");
  for (int i = 0; i < count; ++i) {
    const ShownItem& item = items[i];
    const int indent = centre ? (width - static_cast<int>(item.text.size())) / 2 : 0;
    WriteItem(item, p.text_column + indent, p.first_item_row + i, c);
  }
  // In a frame the area includes the blank on each side of the text, so the bar fills the inside
  // of the box. At column 64 with width 10 that is 65 to 76.
  MenuAreaRun(p.frame ? p.text_column - 1 : p.text_column, p.first_item_row,
              std::min(p.text_column + width, pc::kColumns), p.first_item_row + count - 1, c.bar_fg,
              c.bar_bg);

  PopColors();
  if (!stay_on) PopWindow();
  // The saved rectangle counts from 0, while Window counts from 1.
  pc::con::Window(text_window.left + 1, text_window.top + 1, text_window.right + 1, text_window.bottom + 1);
  pc::SetCursorPosition(cursor_row, cursor_column);
  RestoreCursorShape();
}
