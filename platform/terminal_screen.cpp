#include "platform/terminal_screen.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/cp437.h"
#include "platform/quoted_text.h"
#include "platform/terminfo.h"
#include "platform/write_all.h"

namespace pc {
namespace {

constexpr std::uint32_t kNeverSent = 0xFFFFFFFF;
// DECSCUSR: 1 blinking block, 3 blinking underline (the PC's cursor blinks).
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";

static_assert(sizeof(chtype) <= sizeof(std::uint32_t), "line glyphs are kept in 32 bits");

// Line-drawing substitutes for terminals without UTF-8, by Unicode glyph.
chtype AlternateCharFor(char32_t cp) {
  switch (cp) {
    case 0x2500:
    case 0x2550: return ACS_HLINE;
    case 0x2502:
    case 0x2551: return ACS_VLINE;
    case 0x250C:
    case 0x2552:
    case 0x2553:
    case 0x2554: return ACS_ULCORNER;
    case 0x2510:
    case 0x2555:
    case 0x2556:
    case 0x2557: return ACS_URCORNER;
    case 0x2514:
    case 0x2558:
    case 0x2559:
    case 0x255A: return ACS_LLCORNER;
    case 0x2518:
    case 0x255B:
    case 0x255C:
    case 0x255D: return ACS_LRCORNER;
    case 0x251C:
    case 0x255E:
    case 0x255F:
    case 0x2560: return ACS_LTEE;
    case 0x2524:
    case 0x2561:
    case 0x2562:
    case 0x2563: return ACS_RTEE;
    case 0x252C:
    case 0x2564:
    case 0x2565:
    case 0x2566: return ACS_TTEE;
    case 0x2534:
    case 0x2567:
    case 0x2568:
    case 0x2569: return ACS_BTEE;
    case 0x253C:
    case 0x256A:
    case 0x256B:
    case 0x256C: return ACS_PLUS;
    case 0x2591:
    case 0x2592:
    case 0x2593: return ACS_CKBOARD;
    case 0x2588:
    case 0x25A0: return ACS_BLOCK;
    case 0x2191:
    case 0x25B2: return ACS_UARROW;
    case 0x2193:
    case 0x25BC: return ACS_DARROW;
    case 0x2192:
    case 0x25BA: return ACS_RARROW;
    case 0x2190:
    case 0x25C4: return ACS_LARROW;
    case 0x2666: return ACS_DIAMOND;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x2219:
    case 0x00B7:
    case 0x2022: return ACS_BULLET;
    case 0x2264: return ACS_LEQUAL;
    case 0x2265: return ACS_GEQUAL;
    case 0x03C0: return ACS_PI;
    case 0x00A3: return ACS_STERLING;
    default: return 0;
  }
}

}  // namespace

TerminalScreen::~TerminalScreen() {
  Close();
  if (out_file_ != nullptr) std::fclose(out_file_);
  if (in_file_ != nullptr) std::fclose(in_file_);
}

bool TerminalScreen::Open(const char* term) {
  int out_copy = dup(out_fd_), in_copy = dup(in_fd_);
  if (out_copy >= 0) fcntl(out_copy, F_SETFD, FD_CLOEXEC);
  if (in_copy >= 0) fcntl(in_copy, F_SETFD, FD_CLOEXEC);
  out_file_ = out_copy >= 0 ? fdopen(out_copy, "w") : nullptr;
  in_file_ = in_copy >= 0 ? fdopen(in_copy, "r") : nullptr;
  if (out_file_ == nullptr || in_file_ == nullptr) {
    if (out_file_ == nullptr && out_copy >= 0) close(out_copy);
    if (in_file_ == nullptr && in_copy >= 0) close(in_copy);
    std::fprintf(stderr, "TOVECFG: cannot open the terminal.\n");
    return false;
  }
  screen_ = newterm(term, out_file_, in_file_);
  if (screen_ == nullptr) {
    const char* name = term ? term : std::getenv("TERM");
    std::fprintf(stderr, "TOVECFG: the terminal type \"%s\" is unknown.\n",
                 QuotedText(name ? name : "").c_str());
    return false;
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    std::fprintf(stderr, "TOVECFG: the terminal type \"%s\" cannot place the cursor.\n",
                 QuotedText(termname()).c_str());
    return false;
  }
  return true;
}

std::string_view TerminalScreen::TermName() const { return termname(); }

void TerminalScreen::Start(bool utf8, bool mono_forced) {
  utf8_ = utf8;
  mono_forced_ = mono_forced;
  PrimeSingleWrites();
  SetUpColors();
  SetUpGlyphs();
  std::string_view name = TermName();
  cursor_shapes_ = !Capability("Ss").empty() || name.starts_with("xterm") || name.starts_with("tmux");
  alternate_screen_ = !WithoutPadding(Capability("rmcup")).empty();
}

void TerminalScreen::Close() {
  if (screen_ == nullptr) return;
  delscreen(screen_);
  screen_ = nullptr;
}

// The terminal library sends its output after every cursor move until it has
// once come back from endwin; from then on each update goes out in one
// write. That round trip is made here with the library's output descriptor
// on the null device, so the terminal sees no switch of screens. It comes
// after what newterm queued (the switch to the program's screen, the line-
// drawing set, the scrolling region) has gone out with an update of the
// still blank screen: the keypad call sends it only where the terminal has
// keypad strings (not TERM=linux, whose line drawing would be lost). The
// first real update clears the screen.
void TerminalScreen::PrimeSingleWrites() {
  const int out = fileno(out_file_);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
  doupdate();
  std::fflush(out_file_);
  if (dup2(null, out) >= 0) {
    endwin();
    doupdate();
    std::fflush(out_file_);
    dup2(out_fd_, out);
    fcntl(out, F_SETFD, FD_CLOEXEC);
  }
  close(null);
  clearok(curscr, TRUE);
}

void TerminalScreen::SetUpColors() {
  if (!has_colors() || start_color() != OK) return;
  // Pair 0 (the monochrome display, the margins) keeps the terminal's own colours.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    depth_ = ColorDepth::k16;
    for (short bg = 0; bg < 8; ++bg)
      for (short fg = 0; fg < 16; ++fg) init_pair(static_cast<short>(1 + bg * 16 + fg), fg, bg);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth_ = ColorDepth::k8;
    few_pairs_ = COLOR_PAIRS < 65;
    for (short bg = 0; bg < 8; ++bg) {
      for (short fg = 0; fg < 8; ++fg) {
        auto pair = static_cast<short>(bg * 8 + fg + (few_pairs_ ? 0 : 1));
        if (pair > 0) init_pair(pair, fg, bg);
      }
    }
  }
}

// Each byte's glyph, where the terminal can show it in one cell.
void TerminalScreen::SetUpGlyphs() {
  for (int b = 0; b < 256; ++b) {
    auto byte = static_cast<std::uint8_t>(b);
    char32_t cp = Cp437ToUnicode(byte);
    if (utf8_ && wcwidth(static_cast<wchar_t>(cp)) == 1) {
      glyph_[byte] = static_cast<wchar_t>(cp);
    } else {
      glyph_[byte] = static_cast<wchar_t>(static_cast<unsigned char>(Cp437ToAscii(byte)));
      if (!utf8_) line_glyph_[byte] = AlternateCharFor(cp);
    }
  }
}

std::string TerminalScreen::GiveBackBytes() const {
  std::string bytes;
  if (cursor_shapes_) bytes += kCursorShapeReset;
  bytes += WithoutPadding(Capability("sgr0"));
  bytes += WithoutPadding(Capability("cnorm"));
  // Without an alternate screen the program's last screen would stay under
  // the shell's prompt: clear it, as the program found a screen to use.
  bytes += WithoutPadding(Capability(alternate_screen_ ? "rmcup" : "clear"));
  return bytes;
}

void TerminalScreen::Leave() {
  if (!cursor_shape_sent_.empty()) WriteRaw(kCursorShapeReset);
  cursor_shape_sent_ = {};
  endwin();
  if (!alternate_screen_) WriteRaw(WithoutPadding(Capability("clear")));
}

void TerminalScreen::Enter() {
  Resize();
  cursor_visibility_ = -1;
}

void TerminalScreen::NoteGivenBack() { endwin(); }

// The normal screen's lines go up into the scrollback (line ends written at
// its bottom row erase nothing), and the PC screen's rows above its cursor
// start the screen, so that the text written for the child stays in view
// with the child's output below it.
void TerminalScreen::CarryLinesOver(const Frame& frame) {
  std::string cup = WithoutPadding(Capability("cup"));
  std::string bytes = tiparm(cup.c_str(), LINES - 1, 0);
  bytes.append(static_cast<std::size_t>(LINES), '\n');
  bytes += tiparm(cup.c_str(), 0, 0);
  const int rows = std::min({frame.cursor_row, LINES - 1, frame.rows});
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
    bytes += "\r\n";
  }
  WriteRaw(bytes);
}

void TerminalScreen::Resize() {
  struct winsize size {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  full_redraw_ = true;
}

void TerminalScreen::Beep() { beep(); }

void TerminalScreen::WriteRaw(std::string_view bytes) const {
  std::fflush(out_file_);
  WriteAll(out_fd_, bytes.data(), bytes.size());
}

short TerminalScreen::PairFor(CellStyle& style) const {
  if (depth_ == ColorDepth::k16) return static_cast<short>(1 + style.bg * 16 + style.fg);
  int combination = style.bg * 8 + style.fg;
  if (!few_pairs_) return static_cast<short>(combination + 1);
  if (combination == 0) {
    // Pair 0 is the terminal's own colours; black on black borrows light
    // grey on black and shows only a bright foreground (dark grey as grey).
    style.blank = !style.bold;
    style.bold = false;
    combination = 7;
  }
  return static_cast<short>(combination);
}

void TerminalScreen::DrawCell(int row, int column, std::uint8_t ch, std::uint8_t attr, bool monochrome) {
  CellStyle style = StyleFor(attr, monochrome, depth_);
  short pair = style.colored ? PairFor(style) : short{0};
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blank) ch = ' ';
  if (line_glyph_[ch] != 0) {
    mvwaddch(stdscr, row, column,
             static_cast<chtype>(line_glyph_[ch]) | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
    return;
  }
  wchar_t text[2] = {glyph_[ch], L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &cell);
}

// A terminal smaller than the PC's screen shows its top-left part and says so
// on its last row.
void TerminalScreen::DrawNotice(int frame_rows, int shown_rows, int shown_columns) {
  char text[64];
  std::snprintf(text, sizeof text, " Terminal %dx%d, screen needs 80x%d ", COLS, LINES, frame_rows);
  int length = std::min(static_cast<int>(std::strlen(text)), shown_columns);
  int row = shown_rows - 1;
  if (row < 0 || length <= 0) return;
  int column = shown_columns - length;
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  mvwaddnstr(stdscr, row, column, text, length);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  for (int c = column; c < column + length; ++c)
    sent_[static_cast<std::size_t>(row * kColumns + c)] = kNeverSent;
}

void TerminalScreen::ShowCursor(const Frame& frame, int shown_rows, int shown_columns) {
  int row = frame.cursor_row, column = frame.cursor_column;
  cursor_shown_ =
      !frame.cursor_hidden && row >= 0 && row < shown_rows && column >= 0 && column < shown_columns;
  leaveok(stdscr, cursor_shown_ ? FALSE : TRUE);
  if (cursor_shown_) wmove(stdscr, row, column);
  cursor_shape_wanted_ = UnderlineCursor(frame.cursor_shape) ? kUnderlineCursor : kBlockCursor;
}

void TerminalScreen::SendCursorState() {
  int visibility = cursor_shown_ ? 1 : 0;
  if (visibility != cursor_visibility_) {
    curs_set(visibility);
    cursor_visibility_ = visibility;
  }
  if (cursor_shapes_ && cursor_shown_ && cursor_shape_wanted_ != cursor_shape_sent_) {
    WriteRaw(cursor_shape_wanted_);
    cursor_shape_sent_ = cursor_shape_wanted_;
  }
}

void TerminalScreen::Present(const Frame& frame) {
  if (!full_redraw_ && frame.generation == sent_generation_) return;
  const bool monochrome = !HasColor() || frame.mono;
  if (frame.rows != sent_rows_ || monochrome != sent_monochrome_) full_redraw_ = true;
  if (full_redraw_) {
    werase(stdscr);
    sent_.fill(kNeverSent);
  }
  const int shown_rows = std::min(frame.rows, LINES);
  const int shown_columns = std::min(kColumns, COLS);
  for (int r = 0; r < shown_rows; ++r) {
    for (int c = 0; c < shown_columns; ++c) {
      std::size_t at = static_cast<std::size_t>(r * kRowBytes + c * 2);
      std::uint32_t cell = frame.cells[at] | static_cast<std::uint32_t>(frame.cells[at + 1]) << 8;
      std::uint32_t& sent = sent_[static_cast<std::size_t>(r * kColumns + c)];
      if (sent == cell) continue;
      DrawCell(r, c, frame.cells[at], frame.cells[at + 1], monochrome);
      sent = cell;
    }
  }
  if (shown_rows < frame.rows || shown_columns < kColumns) DrawNotice(frame.rows, shown_rows, shown_columns);
  ShowCursor(frame, shown_rows, shown_columns);
  wnoutrefresh(stdscr);
  doupdate();
  SendCursorState();
  full_redraw_ = false;
  sent_generation_ = frame.generation;
  sent_rows_ = frame.rows;
  sent_monochrome_ = monochrome;
}

}  // namespace pc
