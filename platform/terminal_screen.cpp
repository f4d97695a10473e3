#include "platform/terminal_screen.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/quoted_text.h"
#include "platform/terminal_restore.h"
#include "platform/terminfo.h"

namespace pc {
namespace {

// Past this many bytes waiting for the terminal its reader has stopped, and
// drawing is better started again than queued on.
constexpr std::size_t kMostWaitingBytes = std::size_t{1} << 20;

// no_color_video's bits: the attributes a terminal cannot show with colours.
constexpr int kNcvUnderline = 2, kNcvReverse = 4, kNcvBlink = 8, kNcvBold = 32;

// The line-drawing set's character (as the VT100 numbers them) standing in
// for a Unicode glyph on terminals without UTF-8; 0 where there is none.
char LineSetCharFor(char32_t cp) {
  switch (cp) {
    case 0x2500:
    case 0x2550: return 'q';
    case 0x2502:
    case 0x2551: return 'x';
    case 0x250C:
    case 0x2552:
    case 0x2553:
    case 0x2554: return 'l';
    case 0x2510:
    case 0x2555:
    case 0x2556:
    case 0x2557: return 'k';
    case 0x2514:
    case 0x2558:
    case 0x2559:
    case 0x255A: return 'm';
    case 0x2518:
    case 0x255B:
    case 0x255C:
    case 0x255D: return 'j';
    case 0x251C:
    case 0x255E:
    case 0x255F:
    case 0x2560: return 't';
    case 0x2524:
    case 0x2561:
    case 0x2562:
    case 0x2563: return 'u';
    case 0x252C:
    case 0x2564:
    case 0x2565:
    case 0x2566: return 'w';
    case 0x2534:
    case 0x2567:
    case 0x2568:
    case 0x2569: return 'v';
    case 0x253C:
    case 0x256A:
    case 0x256B:
    case 0x256C: return 'n';
    case 0x2591:
    case 0x2592:
    case 0x2593: return 'a';
    case 0x2588:
    case 0x25A0: return '0';
    case 0x2191:
    case 0x25B2: return '-';
    case 0x2193:
    case 0x25BC: return '.';
    case 0x2192:
    case 0x25BA: return '+';
    case 0x2190:
    case 0x25C4: return ',';
    case 0x2666: return '`';
    case 0x00B0: return 'f';
    case 0x00B1: return 'g';
    case 0x2219:
    case 0x00B7:
    case 0x2022: return '~';
    case 0x2264: return 'y';
    case 0x2265: return 'z';
    case 0x03C0: return '{';
    case 0x00A3: return '}';
    default: return 0;
  }
}

// The notice's words in lines of at most `width` characters (a word longer
// than that is cut).
std::vector<std::string> WrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = std::min(text.find(' ', at), text.size());
    std::string word = text.substr(at, end - at).substr(0, static_cast<std::size_t>(std::max(width, 0)));
    at = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

TerminalScreen::~TerminalScreen() { Close(); }

bool TerminalScreen::Open(const char* term) {
  std::string error;
  if (!LoadTerminfo(term, out_fd_, error)) {
    std::fprintf(stderr, "TOVECFG: %s.\n", error.c_str());
    return false;
  }
  if (Capability("cup").empty()) {
    std::fprintf(stderr, "TOVECFG: the terminal type \"%s\" cannot place the cursor.\n",
                 QuotedText(TermName()).c_str());
    UnloadTerminfo();
    return false;
  }
  open_ = true;
  return true;
}

std::string_view TerminalScreen::TermName() const { return TerminfoName(); }

void TerminalScreen::Start(bool utf8, bool mono_forced) {
  utf8_ = utf8;
  mono_forced_ = mono_forced;
  caps_ = TerminalCaps::FromTerminfo();
  SetUpColors();
  SetUpPens(!HasColor());
  SetUpGlyphs();
  cursor_shapes_ = ModesOf(TermName()).cursor_shapes;
  alternate_screen_ = !WithoutPadding(Capability("rmcup")).empty();
  ReadSize();
  out_ += TakeBytes();
}

void TerminalScreen::Close() {
  if (!open_) return;
  UnloadTerminfo();
  open_ = false;
}

void TerminalScreen::ReadSize() {
  struct winsize size {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    rows_ = CapabilityNumber("lines") > 0 ? CapabilityNumber("lines") : 24;
    columns_ = CapabilityNumber("cols") > 0 ? CapabilityNumber("cols") : kColumns;
  }
  writer_.SetSize(rows_, columns_);
  redraw_ = true;
  looks_stale_ = true;
}

void TerminalScreen::SetUpColors() {
  const int colors = CapabilityNumber("colors");
  if (caps_.setaf.empty() || caps_.setab.empty()) return;
  if (colors >= 16) {
    depth_ = ColorDepth::k16;
  } else if (colors >= 8) {
    depth_ = ColorDepth::k8;
  }
}

// Each attribute's pen: the colours, or the monochrome display's renditions,
// less what the terminal cannot show together with colours.
void TerminalScreen::SetUpPens(bool monochrome) {
  for (int a = 0; a < 256; ++a) {
    CellStyle style = StyleFor(static_cast<std::uint8_t>(a), monochrome, depth_);
    Look pen = 0;
    if (style.colored) {
      pen |= kLookColored | static_cast<Look>(style.fg) << kLookFgShift |
             static_cast<Look>(style.bg) << kLookBgShift;
      if (caps_.ncv & kNcvBold) style.bold = false;
      if (caps_.ncv & kNcvBlink) style.blink = false;
      if (caps_.ncv & kNcvUnderline) style.underline = false;
      if (caps_.ncv & kNcvReverse) style.reverse = false;
    }
    if (style.bold) pen |= kLookBold;
    if (style.blink) pen |= kLookBlink;
    if (style.underline) pen |= kLookUnderline;
    if (style.reverse) pen |= kLookReverse;
    pen_[static_cast<std::size_t>(a)] = pen;
    blank_[static_cast<std::size_t>(a)] = style.blank;
  }
  pens_monochrome_ = monochrome;
  looks_stale_ = true;
}

// Each byte's glyph, where the terminal can show it in one cell; the line-
// drawing set where there is no Unicode, else an ASCII look-alike.
void TerminalScreen::SetUpGlyphs() {
  const std::string acsc = Capability("acsc");
  const bool line_set = !utf8_ && !caps_.smacs.empty() && !caps_.rmacs.empty();
  std::array<std::string, 256> glyphs;
  std::array<bool, 256> in_line_set{};
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    char32_t cp = Cp437ToUnicode(byte);
    std::string& glyph = glyphs[byte];
    if (utf8_ && wcwidth(static_cast<wchar_t>(cp)) == 1) {
      glyph = Cp437ToUtf8(std::string(1, static_cast<char>(byte)));
      continue;
    }
    glyph = std::string(1, Cp437ToAscii(byte));
    const char vt100 = line_set ? LineSetCharFor(cp) : '\0';
    for (std::size_t at = 0; vt100 != 0 && at + 1 < acsc.size(); at += 2) {
      if (acsc[at] != vt100) continue;
      glyph = std::string(1, acsc[at + 1]);
      in_line_set[byte] = true;
      break;
    }
  }
  writer_.Start(caps_, glyphs, in_line_set);
}

// The program's screen and the modes its drawing needs: the line-drawing set
// enabled, no insert mode, wrapping on, the keypad as the terminal's own.
// (The whole screen to scroll comes with the repaint that follows: the size
// just read leaves the writer knowing nothing of the screen.)
std::string TerminalScreen::TakeBytes() const {
  std::string bytes;
  for (const char* name : {"enacs", "smcup", "rmir", "smam", "rmkx"}) AppendPadded(bytes, Capability(name));
  return bytes;
}

// Plain characters and the normal set: sgr0, and rmacs where sgr0 does not
// end the line-drawing set itself (`padded`: with terminfo's padding).
std::string TerminalScreen::RenditionReset(bool padded) const {
  auto pad = [padded](const std::string& cap) { return padded ? Padded(cap) : WithoutPadding(cap); };
  std::string reset = pad(caps_.sgr0);
  const std::string rmacs = pad(caps_.rmacs);
  if (reset.find(rmacs) == std::string::npos) reset += rmacs;
  return reset;
}

std::string TerminalScreen::GiveBackBytes() const {
  std::string bytes;
  if (cursor_shapes_) bytes += kCursorShapeReset;
  bytes += RenditionReset(false);
  bytes += WithoutPadding(caps_.cnorm);
  // Without an alternate screen the program's last screen would stay under
  // the shell's prompt: clear it, as the program found a screen to use.
  bytes += WithoutPadding(Capability(alternate_screen_ ? "rmcup" : "clear"));
  return bytes;
}

void TerminalScreen::Leave() {
  if (!cursor_shape_sent_.empty()) out_ += kCursorShapeReset;
  cursor_shape_sent_ = {};
  out_ += RenditionReset(true);
  if (!writer_.CursorShown()) AppendPadded(out_, caps_.cnorm);
  AppendPadded(out_, WithParameters(caps_.cup, rows_ - 1, 0));
  AppendPadded(out_, Capability("rmcup"));
  AppendPadded(out_, caps_.cr);
  AppendPadded(out_, Capability("rmkx"));
  if (!alternate_screen_) AppendPadded(out_, caps_.clear);
  // The updates not begun would be wiped by what follows them; only the
  // one going out and the giving back need the terminal's second.
  queue_.DropUpdatesPast(0);
  Flush();
  queue_.Drain(kRestoreWaitMs);
  writer_.Forget();
}

void TerminalScreen::Enter() {
  ReadSize();
  out_ += TakeBytes();
}

void TerminalScreen::NoteGivenBack() {
  queue_.Discard();
  writer_.Forget();
  cursor_shape_sent_ = {};
  redraw_ = true;
}

// The normal screen's lines go up into the scrollback (scrolling at its
// bottom row erases nothing), and the PC screen's rows above its cursor
// start the screen, so that the text written for the child stays in view
// with the child's output below it.
void TerminalScreen::CarryLinesOver(const Frame& frame) {
  // The bottom row scrolls with ind; the rows are written a step down each
  // (some entries' ind scrolls wherever the cursor is).
  const std::string ind = WithoutPadding(Capability("ind"));
  const std::string cud1 = WithoutPadding(caps_.cud1);
  const std::string next_line = WithoutPadding(caps_.cr) + (cud1.empty() ? ind : cud1);
  std::string bytes = WithoutPadding(WithParameters(caps_.cup, rows_ - 1, 0));
  for (int r = 0; r < rows_; ++r) bytes += ind;
  bytes += WithoutPadding(WithParameters(caps_.cup, 0, 0));
  const int rows = std::min({frame.cursor_row, rows_ - 1, frame.rows});
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < kColumns; ++c) line += static_cast<char>(frame.cells[r * kRowBytes + c * 2]);
    line.erase(line.find_last_not_of(' ') + 1);
    if (utf8_) {
      bytes += Cp437ToUtf8(line);
    } else {
      for (char& ch : line) ch = Cp437ToAscii(static_cast<std::uint8_t>(ch));
      bytes += line;
    }
    bytes += next_line;
  }
  WriteRaw(bytes);
}

void TerminalScreen::Resize() { ReadSize(); }

void TerminalScreen::Beep() {
  const std::string bel = Capability("bel");
  AppendPadded(out_, bel.empty() ? std::string("\a") : bel);
}

void TerminalScreen::WriteRaw(std::string_view bytes) {
  queue_.DropUpdatesPast(0);  // the raw text stands for them
  out_ += bytes;
  Flush();
  queue_.Drain(kRestoreWaitMs);
}

// Queues what the next write sends and sends what the terminal takes. So
// much waiting means a reader that stopped: the updates not begun are
// dropped and the next update draws everything again.
void TerminalScreen::Flush(bool update) {
  QueueOut(update);
  SendWaiting();
}

void TerminalScreen::QueueOut(bool update) {
  if (!out_.empty()) queue_.Add(std::exchange(out_, {}), update);
}

void TerminalScreen::SendWaiting() {
  queue_.Send();
  if (!queue_.DropUpdatesPast(kMostWaitingBytes)) return;
  writer_.Forget();
  cursor_shape_sent_ = {};
  redraw_ = true;
}

std::vector<std::string> SmallTerminalNotice(int term_columns, int term_rows, int frame_rows, int width,
                                             int height) {
  char text[64];
  std::snprintf(text, sizeof text, "Terminal %dx%d, screen needs 80x%d", term_columns, term_rows, frame_rows);
  std::vector<std::string> lines = WrapWords(text, width - 2);
  if (lines.size() > static_cast<std::size_t>(std::max(height, 0)))
    lines.resize(static_cast<std::size_t>(height));
  std::size_t longest = 0;
  for (std::string& line : lines) {
    line.insert(0, 1, ' ');
    line += ' ';
    longest = std::max(longest, line.size());
  }
  for (std::string& line : lines)
    line.resize(std::min(longest, static_cast<std::size_t>(std::max(width, 0))), ' ');
  return lines;
}

// A terminal smaller than the PC's screen shows its top-left part and says
// so in its bottom-right corner.
void TerminalScreen::DrawNotice(int frame_rows, int shown_rows, int shown_columns) {
  const std::vector<std::string> lines =
      SmallTerminalNotice(columns_, rows_, frame_rows, shown_columns, shown_rows);
  const int top = shown_rows - static_cast<int>(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int left = shown_columns - static_cast<int>(lines[i].size());
    for (std::size_t c = 0; c < lines[i].size(); ++c) {
      std::size_t at = static_cast<std::size_t>((top + static_cast<int>(i)) * kColumns + left) + c;
      looks_[at] = MakeLook(static_cast<std::uint8_t>(lines[i][c]), kLookReverse);
    }
  }
}

// Turns the cells that changed since they were last turned into looks
// (every cell, after a change of pens, rows, size or notice) and marks their
// rows for the writer. The notice is drawn again over its rows' new looks.
void TerminalScreen::TakeLooks(const Frame& frame, int shown_rows, int shown_columns, bool notice) {
  const bool every_row = looks_stale_ || frame.rows != looked_rows_ || notice != looked_notice_;
  const auto row_bytes = static_cast<std::size_t>(shown_columns * 2);
  auto same_cell = [](const std::uint8_t* a, const std::uint8_t* b, int c) {
    return a[c * 2] == b[c * 2] && a[c * 2 + 1] == b[c * 2 + 1];
  };
  for (int r = 0; r < shown_rows; ++r) {
    const std::uint8_t* cells = frame.cells + r * kRowBytes;
    std::uint8_t* looked = looked_cells_.data() + r * kRowBytes;
    int first = 0, end = shown_columns;
    if (!every_row) {
      if (std::memcmp(cells, looked, row_bytes) == 0) {
        changed_rows_[static_cast<std::size_t>(r)] = false;
        continue;
      }
      // Only the cells from the first to the last that differ.
      while (same_cell(cells, looked, first)) ++first;
      while (same_cell(cells, looked, end - 1)) --end;
    }
    changed_rows_[static_cast<std::size_t>(r)] = true;
    std::memcpy(looked + first * 2, cells + first * 2, static_cast<std::size_t>((end - first) * 2));
    Look* looks = looks_.data() + r * kColumns;
    for (int c = first; c < end; ++c) {
      const std::uint8_t ch = cells[c * 2], attr = cells[c * 2 + 1];
      looks[c] = PlainBlank(MakeLook(blank_[attr] ? std::uint8_t{' '} : ch, pen_[attr]));
    }
  }
  looks_stale_ = false;
  looked_rows_ = frame.rows;
  looked_notice_ = notice;
}

// An update that more than the queue's limit waiting dropped is drawn again
// at once: no key need come for the screen to come right.
void TerminalScreen::Present(const Frame& frame) {
  PresentOnce(frame);
  if (redraw_) PresentOnce(frame);
}

void TerminalScreen::PresentOnce(const Frame& frame) {
  if (!redraw_ && frame.generation == sent_generation_) {
    Flush();
    return;
  }
  // What was queued before (a bell, the modes) is no update: it is never dropped.
  QueueOut(false);
  const bool monochrome = !HasColor() || frame.mono;
  if (frame.rows != sent_rows_ || monochrome != sent_monochrome_) writer_.Forget();
  if (monochrome != pens_monochrome_) SetUpPens(monochrome);
  const int shown_rows = std::min(frame.rows, rows_);
  const int shown_columns = std::min(kColumns, columns_);
  const bool notice = shown_rows < frame.rows || shown_columns < kColumns;
  TakeLooks(frame, shown_rows, shown_columns, notice);
  if (notice) DrawNotice(frame.rows, shown_rows, shown_columns);
  Picture picture{looks_.data(), shown_rows, shown_columns, false, frame.cursor_row, frame.cursor_column};
  picture.changed_rows = changed_rows_.data();
  picture.cursor_shown = CursorShows(frame, shown_rows, shown_columns);
  if (const Focus hidden = HiddenCursorCell(frame, shown_rows, shown_columns); hidden.set) {
    picture.cursor_row = hidden.row;
    picture.cursor_column = hidden.column;
    picture.cursor_placed = true;
    picture.cursor_shown = show_focus_ && frame.focus.set;
  }
  writer_.Update(picture, out_);
  const std::string_view shape = UnderlineCursor(frame.cursor_shape) ? kUnderlineCursor : kBlockCursor;
  if (cursor_shapes_ && picture.cursor_shown && shape != cursor_shape_sent_) {
    out_ += shape;
    cursor_shape_sent_ = shape;
  }
  redraw_ = false;
  sent_generation_ = frame.generation;
  sent_rows_ = frame.rows;
  sent_monochrome_ = monochrome;
  Flush(true);
}

}  // namespace pc
