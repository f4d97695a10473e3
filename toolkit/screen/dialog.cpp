#include "toolkit/screen/dialog.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/key_codes.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/core/mouse.h"
#include "toolkit/forms/boxes.h"
#include "toolkit/forms/color_stack.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/menu_support.h"
#include "toolkit/screen/video_state.h"
#include "toolkit/screen/window_stack.h"

DialogState Dialog;

namespace {

// A standing dialog's saved window goes with the PC's window stack, so the
// count of them goes too: the next PC has none to close.
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc([] { Dialog.StandingDialogs = 0; });

}  // namespace

void ResetDialog() {
  Dialog = DialogState{};
  SaveCursorShape();
}

void SaveCursorShape() {
  std::uint16_t shape = pc::CursorShape();
  if (pc::VideoMode() == 7 && shape == 0x0607) shape = 0x0C0D;
  Dialog.SavedCursorShape = shape;
}

void RestoreCursorShape() { SetCursorShape(Dialog.SavedCursorShape); }

void SetDialogTitle(std::uint8_t row, std::uint8_t frame_style, std::string_view title) {
  Dialog.DialogTopRow = row;
  Dialog.FrameStyle = frame_style;
  Dialog.DialogTitle = title;
}

void SetDialogColors(std::uint8_t frame_fg, std::uint8_t frame_bg, std::uint8_t text_fg,
                     std::uint8_t text_bg) {
  Dialog.FrameFg = frame_fg;
  Dialog.FrameBg = frame_bg;
  Dialog.TextFg = text_fg;
  Dialog.TextBg = text_bg;
}

void SetButtonColors(std::uint8_t normal_fg, std::uint8_t normal_bg, std::uint8_t selected_fg,
                     std::uint8_t selected_bg) {
  Dialog.ButtonFg = normal_fg;
  Dialog.ButtonBg = normal_bg;
  Dialog.SelectedFg = selected_fg;
  Dialog.SelectedBg = selected_bg;
}

namespace {

constexpr int kMaxLineWidth = static_cast<int>(kDialogLineWidth);
// Marks the character after it as text, never markup (DialogLiteral).
constexpr char kLiteralMark = '\x10';
constexpr std::string_view kPrompt = " Press any key... ";
constexpr int kPromptWidth = static_cast<int>(kPrompt.size());
constexpr int kScrollTicks = 3;
constexpr std::uint8_t kAnyRelease = kLeftReleased | kRightReleased | kMiddleReleased;
constexpr std::uint8_t kButtonEvents = kLeftDown | kLeftReleased;
// The time-out's deadline wraps one tick short of a day, and a deadline counts
// as passed for this many ticks after it.
constexpr std::uint32_t kDeadlineModulus = 1573039;
constexpr std::uint32_t kPassedWindow = 0x800B0;

// The count guards against popping a window that is not a standing box's. The cursor shape is left
// alone here; CloseStandingDialog adds that.
void CloseOneStandingDialog() {
  if (Dialog.StandingDialogs <= 0) return;
  PopWindow();
  --Dialog.StandingDialogs;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Cuts out the first match, in capitals or small letters. Blanks around the word stay and count in
// the line's width and centring.
bool TakeCenterText(std::string& message) {
  constexpr std::string_view kWord = "centertext";
  const std::size_t at = FindAnyCase(message, kWord);
  if (at == std::string::npos) return false;
  message.erase(at, kWord.size());
  return true;
}

// The time-out in ticks, counted in 16 bits as the BIOS clock's 18.2 a
// second: seconds above 360 wrap.
std::optional<std::uint16_t> TakeTimeout(std::string& message) {
  constexpr std::string_view kWord = "timeout=";
  const std::size_t at = FindAnyCase(message, kWord);
  if (at == std::string::npos) return std::nullopt;
  std::size_t end = at + kWord.size();
  std::uint32_t seconds = 0;
  // At most six digits are read, so seconds * 182 stays within 32 bits; a seventh digit remains in
  // the text.
  while (end < message.size() && end < at + kWord.size() + 6 && IsDigit(message[end]))
    seconds = seconds * 10 + static_cast<std::uint32_t>(message[end++] - '0');
  // Without a digit the word is ordinary text and is not removed.
  if (end == at + kWord.size()) return std::nullopt;
  message.erase(at, end - at);
  // Five seconds give 910 / 10 = 91 ticks. The product is cut to 16 bits before the division, so
  // 361 seconds give 65702 - 65536 = 166 and then 16.
  return static_cast<std::uint16_t>(static_cast<std::uint16_t>(seconds * 182) / 10);
}

// A marked character is taken as it is; a mark the message's cut parted
// from its character shows nothing.
std::vector<std::string> SplitLines(const std::string& message) {
  std::vector<std::string> lines(1);
  for (std::size_t i = 0; i < message.size(); ++i) {
    char c = message[i];
    if (c == ';') {
      lines.emplace_back();
      continue;
    }
    if (c == kLiteralMark) {
      if (++i == message.size()) break;
      c = message[i];
    }
    if (lines.back().size() < kDialogLineWidth) lines.back() += c;
  }
  return lines;
}

bool IsPromptResponse(std::string_view response) {
  return response == kDialogAnyKey || response == kDialogScrolling || response == kDialogFramePrompt;
}

// Packs the colours into an attribute byte: foreground in bits 0 to 3, background in bits 4 to 6,
// and the blink bit 7 taken from the foreground. 15 on 1 gives 15 + 16 = 0x1F.
std::uint8_t TextAttr(std::uint8_t fg, std::uint8_t bg) {
  return static_cast<std::uint8_t>((fg & 0x0F) + 16 * (bg & 7) + (fg & 0x80));
}

// ---------------------------------------------------------------------------
// Buttons

struct Button {
  std::string shown;  // the label as drawn
  int width = 0;      // the label's width in the row
  int column = 0;
  char hot_key = ' ';
};

// ParseButtons fills in the labels and widths; the row and the columns stay 0 until PlaceButtons
// knows the layout.
struct ButtonRow {
  std::vector<Button> buttons;
  int width = 0;
  int row = 0;
  int column = 0;
};

// The words after "buttons=", as many as fit in the box.
std::optional<ButtonRow> ParseButtons(std::string_view response) {
  constexpr std::string_view kWord = "buttons=";
  const std::size_t at = FindAnyCase(response, kWord);
  if (at == std::string::npos) return std::nullopt;
  std::string_view words = response.substr(at + kWord.size());
  words = words.substr(0, 80);
  const bool color = IsColorDisplay();
  // In colour "Yes" takes 1 + 3 + 3 = 7 cells, of which 5 are drawn; the other two hold the shadow
  // and a gap. In monochrome it takes 6, and the label is drawn the same.
  const int trailing = color ? 3 : 2;  // the last 2 (colour) or 1 are not drawn
  ButtonRow row;
  std::size_t i = 0;
  while (i < words.size()) {
    if (words[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t end = std::min(words.find(' ', i), words.size());
    const std::string word(words.substr(i, end - i));
    i = end;
    Button button;
    button.width = static_cast<int>(word.size()) + 1 + trailing;
    // The first word that does not fit ends the list, even if a later one would fit. The row may
    // have no button at all and still makes a button dialog.
    if (row.width + button.width > kMaxLineWidth) break;
    button.shown = " " + word + std::string(trailing - (color ? 2 : 1), ' ');
    button.hot_key = static_cast<char>(Upcase(static_cast<std::uint8_t>(word[0])));
    row.width += button.width;
    row.buttons.push_back(std::move(button));
  }
  return row;
}

void DrawButtons(ButtonRow& row, int selected) {
  const bool color = IsColorDisplay();
  const std::uint8_t text = TextAttr(Dialog.TextFg, Dialog.TextBg);
  const std::uint8_t shadow = TextAttr(0, Dialog.TextBg);
  const std::string blank(row.width, ' ');
  // Both rows are blanked first, which wipes the shadow of the button selected before.
  WriteCells(blank, row.row, row.column, text);
  WriteCells(blank, row.row + 1, row.column, text);
  for (int i = 0; i < static_cast<int>(row.buttons.size()); ++i) {
    const Button& b = row.buttons[i];
    const bool chosen = i == selected;
    WriteCells(
        b.shown, row.row, b.column,
        chosen ? TextAttr(Dialog.SelectedFg, Dialog.SelectedBg) : TextAttr(Dialog.ButtonFg, Dialog.ButtonBg));
    // The shadow is a lower half block right of the label and upper half blocks under it, shifted
    // one column. It falls on cells that no label uses.
    if (chosen && color) {
      const int len = static_cast<int>(b.shown.size());
      WriteCells("\xDC", row.row, b.column + len, shadow);
      WriteCells(std::string(len, '\xDF'), row.row + 1, b.column + 1, shadow);
    }
  }
  RefreshShadowBuffer();
}

// ---------------------------------------------------------------------------
// Waiting

std::uint32_t TicksSince(std::uint32_t tick) {
  // Adding a day before subtracting keeps the unsigned value from going below zero when midnight
  // lies between: from tick 1573000 to tick 10 is 50.
  return (pc::Ticks() + pc::kTicksPerDay - tick) % pc::kTicksPerDay;
}

struct Deadline {
  bool on = false;
  std::uint32_t tick = 0;

  static Deadline After(std::optional<std::uint16_t> ticks) {
    if (!ticks) return {};
    return {true, (pc::Ticks() + *ticks) % kDeadlineModulus};
  }
  bool Passed() const {
    if (!on) return false;
    // A deadline still ahead shows up as a very large lateness: 91 ticks ahead counts as 1572949
    // late, outside the window. Time-outs are at most 6553 ticks, so the two cannot be confused.
    // On the deadline's own tick it has not passed yet.
    const std::uint32_t late = TicksSince(tick);
    return late > 0 && late < kPassedWindow;
  }
};

// Sleeps until input, the next scroll step or the time-out, whichever is first.
void WaitForInput(const Deadline& deadline, std::optional<std::uint32_t> next_step) {
  std::optional<std::uint32_t> until;
  auto ahead = [](std::uint32_t tick) { return (tick + pc::kTicksPerDay - pc::Ticks()) % pc::kTicksPerDay; };
  // Passed is still false on the deadline's own tick, so the sleep goes one tick further.
  if (deadline.on) until = (deadline.tick + 1) % pc::kTicksPerDay;
  // Compared as distances from now, because plain tick numbers are out of order across midnight.
  if (next_step && (!until || ahead(*next_step) < ahead(*until))) until = next_step;
  if (until)
    pc::WaitInputUntil(*until);
  else
    pc::WaitInput();
}

// The button whose hot key the character is, in any case; none when no button has it.
const Button* ButtonWithHotKey(const ButtonRow& row, std::uint8_t ch) {
  // When two buttons share a letter the first is found; both would return the same hot key.
  const auto hit = std::find_if(row.buttons.begin(), row.buttons.end(), [&](const Button& b) {
    return static_cast<std::uint8_t>(b.hot_key) == Upcase(ch);
  });
  return hit != row.buttons.end() ? &*hit : nullptr;
}

// The selection after a key that moves it among `count` buttons; none for another key.
std::optional<int> MovedSelection(const InputEvent& event, int selected, int count) {
  // Extended keys come with Char 0 and are told apart by scan code. The count must not be 0, as
  // both moves divide by it. They wrap: left from button 0 of 3 gives (0 + 3 - 1) % 3 = 2.
  const bool extended = event.Char == 0;
  if ((!extended && (event.Char == kTab || event.Char == kSpace)) || (extended && event.Code == kScanRight)) {
    return (selected + 1) % count;
  }
  if (extended && (event.Code == kScanLeft || event.Code == kScanShiftTab)) {
    return (selected + count - 1) % count;
  }
  return std::nullopt;
}

std::uint8_t ButtonLoop(ButtonRow& row, const Deadline& deadline) {
  const int count = static_cast<int>(row.buttons.size());
  int selected = 0;
  auto select = [&](int i) {
    selected = i;
    DrawButtons(row, selected);
  };
  ZonesOn();
  std::uint8_t result = kEsc;
  for (;;) {
    if (!EventAvailableBeforeWait()) {
      if (deadline.Passed()) break;
      WaitForInput(deadline, std::nullopt);
      continue;
    }
    InputEvent event{};
    ReadEvent(event);
    if (event.Kind == kMouseEvent) {
      if (event.ZoneId == kWholeMenuZone) break;
      const int i = -event.ZoneId - 1;
      if (i < 0 || i >= count) continue;
      if (event.Buttons & kLeftReleased) {
        result = static_cast<std::uint8_t>(row.buttons[i].hot_key);
        break;
      }
      select(i);
      continue;
    }
    if (event.Char == kEsc) break;
    if (count == 0) continue;
    if (event.Char == kEnter) {
      result = static_cast<std::uint8_t>(row.buttons[selected].hot_key);
      break;
    }
    if (const std::optional<int> moved = MovedSelection(event, selected, count)) {
      select(*moved);
    } else if (event.Char != 0) {
      if (const Button* hit = ButtonWithHotKey(row, event.Char)) {
        result = static_cast<std::uint8_t>(hit->hot_key);
        break;
      }
    }
  }
  ZonesOff();
  return result;
}

// An empty response or one that asks for the prompt takes any key. Otherwise the key must be in
// the list, with case ignored on both sides.
bool EndsWait(std::uint8_t key, std::string_view response) {
  if (response.empty() || IsPromptResponse(response)) return true;
  const std::uint8_t upper = Upcase(key);
  return std::any_of(response.begin(), response.end(),
                     [&](char c) { return Upcase(static_cast<std::uint8_t>(c)) == upper; });
}

struct Prompt {
  bool scrolling = false;
  std::string text{kPrompt};
  int column = 0, row = 0;
  std::uint32_t last_step = 0;
};

std::uint8_t KeyLoop(std::string_view response, const Deadline& deadline, Prompt& prompt) {
  ZonesOn();
  std::uint8_t key = 0;
  for (;;) {
    if (prompt.scrolling && TicksSince(prompt.last_step) >= kScrollTicks) {
      std::rotate(prompt.text.begin(), prompt.text.begin() + 1, prompt.text.end());
      SayAt(prompt.column, prompt.row, prompt.text);
      prompt.last_step = pc::Ticks();
    }
    if (EventAvailableBeforeWait()) {
      InputEvent event{};
      ReadEvent(event);
      if (event.Kind == kMouseEvent) {
        if (event.ZoneId != kWholeMenuZone) continue;
        key = ' ';
      } else {
        key = event.Char != 0 ? event.Char : static_cast<std::uint8_t>(event.Code + 128);
      }
      if (EndsWait(key, response)) break;
      continue;
    }
    if (deadline.Passed()) {
      key = 0;
      break;
    }
    std::optional<std::uint32_t> next_step;
    if (prompt.scrolling) next_step = (prompt.last_step + kScrollTicks) % pc::kTicksPerDay;
    WaitForInput(deadline, next_step);
  }
  ZonesOff();
  return key;
}

}  // namespace

// The shape is restored even when no box stands.
void CloseStandingDialog() {
  CloseOneStandingDialog();
  RestoreCursorShape();
}

// Every character is marked: a mark between any two keeps the option words
// from being found in the text or across its edges.
std::string DialogLiteral(std::string_view text, std::size_t width) {
  constexpr std::string_view kCut = "...";
  std::string shown;
  if (text.size() <= width) {
    shown = text;
  } else if (width > kCut.size()) {
    shown = std::string(kCut) + std::string(text.substr(text.size() - (width - kCut.size())));
  } else {
    shown = text.substr(text.size() - width);
  }
  std::string marked;
  marked.reserve(2 * shown.size());
  for (char c : shown) {
    marked += kLiteralMark;
    marked += c;
  }
  return marked;
}

namespace {

// Where a dialog stands: its frame, the text's column and lines.
struct DialogLayout {
  std::vector<std::string> lines;
  bool centred = false;
  int width = 0;
  int text_column = 0;
  int left = 0, right = 0, top = 0, bottom = 0;
  int first_line = 0;
};

// Lines that cannot fit between the frame lines are dropped; the box is
// centred across the screen and kept on it.
DialogLayout LayOutDialog(const std::string& message, std::string_view response, bool centred,
                          const std::optional<ButtonRow>& buttons) {
  DialogLayout layout;
  layout.lines = SplitLines(message);
  const int rows = ScreenRows();
  // Buttons need three more rows: a blank line, the labels and their shadow.
  const int extra = buttons ? 3 : 0;
  // The frame takes two rows, so a 25-row screen leaves 23 lines, or 20 with buttons. The move up
  // from the bottom edge below relies on this limit.
  if (static_cast<int>(layout.lines.size()) > rows - 2 - extra) layout.lines.resize(rows - 2 - extra);
  // A message of one line is centred without the option word.
  layout.centred = centred || layout.lines.size() == 1;

  int width = buttons ? buttons->width : 0;
  for (const std::string& line : layout.lines) width = std::max(width, static_cast<int>(line.size()));
  if (IsPromptResponse(response)) width = std::max(width, kPromptWidth);
  layout.width = width;
  // Centres the text in columns 3 to 78: width 42 gives 34 / 2 + 3 = 20, with the frame at 18 and
  // 63.
  layout.text_column = (kMaxLineWidth - width) / 2 + 3;
  layout.left = layout.text_column - 2;
  layout.right = layout.text_column + width + 1;
  const int height = static_cast<int>(layout.lines.size()) + extra;
  int top = Dialog.DialogTopRow == kDialogCentred ? (rows - (height + 2)) / 2 : Dialog.DialogTopRow;
  top = std::max(top, 1);
  int bottom = top + height + 1;
  // A box that would run off the bottom moves up: 20 lines from row 8 would end on row 29, so it
  // starts at 4. As the lines were limited above, top stays at 1 or more. The setting in Dialog is
  // not touched.
  if (bottom > rows) {
    top -= bottom - rows;
    bottom = rows;
  }
  layout.top = top;
  layout.bottom = bottom;
  layout.first_line = top + 1;
  return layout;
}

int LineIndent(const DialogLayout& layout, std::size_t i) {
  return layout.centred ? (layout.width - static_cast<int>(layout.lines[i].size())) / 2 : 0;
}

// Where the first line's text starts, past the blanks it may begin with.
int FirstLineIndent(const DialogLayout& layout) {
  const std::string& line = layout.lines.front();
  const std::size_t text = line.find_first_not_of(' ');
  return LineIndent(layout, 0) + (text == std::string::npos ? 0 : static_cast<int>(text));
}

// The text area's colours and the message's lines inside the frame.
void DrawDialogText(const DialogLayout& layout) {
  for (int row = layout.top + 1; row < layout.bottom; ++row)
    ColorCells(layout.text_column - 1, row, layout.width + 2, Dialog.TextFg, Dialog.TextBg);
  SetSayColors(Dialog.TextFg, Dialog.TextBg);
  for (std::size_t i = 0; i < layout.lines.size(); ++i)
    SayAt(layout.text_column + LineIndent(layout, i), layout.first_line + static_cast<int>(i),
          layout.lines[i]);
}

// The buttons go a line below the text, each with a mouse zone of its own;
// the right button anywhere on the box is Esc.
void PlaceButtons(const DialogLayout& layout, ButtonRow& buttons) {
  buttons.row = layout.first_line + static_cast<int>(layout.lines.size()) + 1;
  buttons.column = layout.text_column + (layout.centred ? (layout.width - buttons.width) / 2 : 0);
  int column = buttons.column;
  for (std::size_t i = 0; i < buttons.buttons.size(); ++i) {
    Button& b = buttons.buttons[i];
    b.column = column;
    column += b.width;
    // The zone covers the drawn label, not its shadow or the gap.
    AddZone(b.column, buttons.row, b.column + static_cast<int>(b.shown.size()) - 1, buttons.row,
            static_cast<std::int16_t>(-static_cast<int>(i + 1)), kButtonEvents);
  }
  DrawButtons(buttons, 0);
  // This zone overlaps those of the buttons but takes a different event, so a left click between
  // buttons does nothing.
  AddZone(layout.left, layout.top, layout.right, layout.bottom, kWholeMenuZone, kRightReleased);
}

// Waits for the answer: a button, or a key (with the prompt on the frame's
// bottom line when the response asks for one), until the time-out.
std::uint8_t AwaitResponse(const DialogLayout& layout, std::string_view response,
                           std::optional<ButtonRow>& buttons, std::optional<std::uint16_t> timeout) {
  // The clock starts once the box is drawn, so the drawing takes nothing from the time-out.
  const Deadline deadline = Deadline::After(timeout);
  if (buttons) return ButtonLoop(*buttons, deadline);
  Prompt prompt;
  if (IsPromptResponse(response)) {
    // LayOutDialog made the box at least as wide as the prompt, so the difference is not negative.
    prompt.column = layout.text_column + (layout.width - kPromptWidth) / 2;
    prompt.row = layout.bottom;
    prompt.scrolling = response == kDialogScrolling;
    SayAt(prompt.column, prompt.row, prompt.text);
    if (response == kDialogFramePrompt)
      ColorCells(prompt.column, prompt.row, kPromptWidth, Dialog.FrameFg, Dialog.FrameBg);
    prompt.last_step = pc::Ticks();
  }
  return KeyLoop(response, deadline, prompt);
}

}  // namespace

std::uint8_t MessageDialog(std::string_view message_text, std::string_view response_text) {
  CloseOneStandingDialog();
  Dialog.DialogLeft = 40;
  Dialog.DialogTop = Dialog.DialogTopRow;

  std::string message(message_text.substr(0, 255));
  const std::string_view response = response_text.substr(0, 255);
  const bool centred = TakeCenterText(message);
  const std::optional<std::uint16_t> timeout = TakeTimeout(message);
  if (message.empty()) return 0;

  std::optional<ButtonRow> buttons = ParseButtons(response);
  const DialogLayout layout = LayOutDialog(message, response, centred, buttons);
  const int rows = ScreenRows();

  PushColors();
  SetSayColors(Dialog.FrameFg, Dialog.FrameBg);
  PushWindow(layout.left, layout.top, std::min(layout.right + 2, pc::kColumns),
             std::min(layout.bottom + 1, rows));
  ExplodeBox(layout.left, layout.top, layout.right, layout.bottom, Dialog.FrameStyle, Dialog.DialogTitle);
  PushMouse();
  const bool standing = response == kDialogStayOn || response == kDialogStayOnHidden;
  const bool starts_standing =
      !response.empty() && (response[0] == kDialogStayOn[0] || response[0] == kDialogStayOnHidden[0]);
  if (Mouse.MousePresent && !buttons && !starts_standing)
    AddZone(layout.left, layout.top, layout.right, layout.bottom, kWholeMenuZone, kAnyRelease);

  Dialog.DialogLeft = static_cast<std::uint8_t>(layout.left);
  Dialog.DialogTop = static_cast<std::uint8_t>(layout.top);
  const int cursor_row = pc::CursorRow(), cursor_column = pc::CursorColumn();
  SaveCursorShape();
  CursorOff();
  const pc::con::Rect text_window = pc::con::WindowRect();
  pc::con::Window(1, 1, pc::kColumns, rows);
  auto restore_window_and_cursor = [&](bool shape) {
    pc::con::Window(text_window.left + 1, text_window.top + 1, text_window.right + 1, text_window.bottom + 1);
    if (shape) RestoreCursorShape();
    pc::SetCursorPosition(cursor_row, cursor_column);
  };

  DrawDialogText(layout);
  // The message is what a reader should find, not the prompt redrawn beside it.
  pc::SetFocus(layout.first_line - 1, layout.text_column + FirstLineIndent(layout) - 1);
  if (buttons) PlaceButtons(layout, *buttons);

  if (standing) {
    restore_window_and_cursor(response == kDialogStayOn);
    PopColors();
    ++Dialog.StandingDialogs;
    PopMouse();
    return 0;
  }

  const std::uint8_t key = AwaitResponse(layout, response, buttons, timeout);
  restore_window_and_cursor(true);
  PopColors();
  PopWindow();
  PopMouse();
  return Upcase(key);
}
