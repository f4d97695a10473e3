#include "platform/terminal.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <string>
#include <string_view>

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>

#include "platform/bios.h"
#include "platform/cell_style.h"
#include "platform/cp437.h"
#include "platform/halt.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/signals.h"
#include "platform/video.h"
#include "platform/write_all.h"

namespace pc {
namespace {

constexpr int kDefaultEscDelayMs = 25;
constexpr int kMaxEscDelayMs = 1000;
// Bytes read but not decoded yet, at most; past it the terminal waits.
constexpr std::size_t kMaxPending = 64 * 1024;
constexpr std::uint32_t kNeverSent = 0xFFFFFFFF;
// Decoded keys that wait beyond the BIOS buffer, at most: room for a pasted
// program name, not for a flood replayed long after.
constexpr std::size_t kMaxTypeAhead = 64;

// Button-event tracking (1002) with the extended SGR encoding (1006); the
// terminal reports press and release separately and never folds clicks.
constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";
constexpr std::string_view kCursorShapeReset = "\x1b[0 q";
// DECSCUSR: 1 blinking block, 3 blinking underline (the PC's cursor blinks).
constexpr std::string_view kBlockCursor = "\x1b[1 q";
constexpr std::string_view kUnderlineCursor = "\x1b[3 q";

// What RestoreTerminalNow needs, ready before it can be called: it runs in
// signal handlers, so it only reads this (constant-initialised, no guard).
struct RestoreState {
  std::atomic<bool> active{false};
  int in_fd = -1, out_fd = -1;
  struct termios original {};
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  bool have_original = false;
};
constinit RestoreState g_restore;
std::atomic<bool> g_open{false};

// Mouse reports already on their way arrive within moments of reporting
// being switched off; read them away so that none reaches a shell.
void DrainInput(int fd) {
  char scratch[256];
  for (int round = 0; round < 10; ++round) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) break;
    if (read(fd, scratch, sizeof scratch) <= 0) break;
  }
  tcflush(fd, TCIFLUSH);
}

bool HungUp(int fd) {
  struct pollfd p = {fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL));
}

// A terminfo string, or empty when the terminal has none.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  // terminfo's (char*)-1 marks a name that is not a string capability.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Padding ("$<5>") is for the terminal library's own output routine.
std::string WithoutPadding(std::string text) {
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

TerminalFlavour FlavourOf(std::string_view term) {
  if (term.starts_with("rxvt")) return TerminalFlavour::kRxvt;
  if (term.starts_with("linux")) return TerminalFlavour::kLinux;
  return TerminalFlavour::kXterm;
}

bool XtermLike(std::string_view term) {
  for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "vte", "gnome", "konsole", "alacritty",
                                  "kitty", "foot", "wezterm", "st-", "putty"})
    if (term.starts_with(family)) return true;
  return false;
}

int EscDelayFromEnvironment() {
  const char* text = std::getenv("TOVECFG_ESCDELAY");
  if (text == nullptr) return kDefaultEscDelayMs;
  int ms = 0;
  const char* end = text + std::strlen(text);
  auto [stop, error] = std::from_chars(text, end, ms);
  if (error != std::errc() || stop != end || ms < 0) return kDefaultEscDelayMs;
  return std::min(ms, kMaxEscDelayMs);
}

// TOVECFG_MONO=1, or any non-empty NO_COLOR (the common convention).
bool MonochromeRequested() {
  const char* text = std::getenv("TOVECFG_MONO");
  const char* no_color = std::getenv("NO_COLOR");
  return (text != nullptr && std::string_view(text) == "1") || (no_color != nullptr && *no_color != '\0');
}

// Milliseconds since local midnight, now.
std::uint64_t LocalMsOfDay() {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  struct tm local {};
  localtime_r(&seconds, &local);
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return (static_cast<std::uint64_t>(local.tm_hour) * 3600 + static_cast<std::uint64_t>(local.tm_min) * 60 +
          static_cast<std::uint64_t>(local.tm_sec)) *
             1000 +
         static_cast<std::uint64_t>(ms);
}

// Line-drawing substitutes for terminals without UTF-8, by Unicode glyph.
chtype AlternateCharFor(char32_t cp) {
  switch (cp) {
    case 0x2500: case 0x2550: return ACS_HLINE;
    case 0x2502: case 0x2551: return ACS_VLINE;
    case 0x250C: case 0x2552: case 0x2553: case 0x2554: return ACS_ULCORNER;
    case 0x2510: case 0x2555: case 0x2556: case 0x2557: return ACS_URCORNER;
    case 0x2514: case 0x2558: case 0x2559: case 0x255A: return ACS_LLCORNER;
    case 0x2518: case 0x255B: case 0x255C: case 0x255D: return ACS_LRCORNER;
    case 0x251C: case 0x255E: case 0x255F: case 0x2560: return ACS_LTEE;
    case 0x2524: case 0x2561: case 0x2562: case 0x2563: return ACS_RTEE;
    case 0x252C: case 0x2564: case 0x2565: case 0x2566: return ACS_TTEE;
    case 0x2534: case 0x2567: case 0x2568: case 0x2569: return ACS_BTEE;
    case 0x253C: case 0x256A: case 0x256B: case 0x256C: return ACS_PLUS;
    case 0x2591: case 0x2592: case 0x2593: return ACS_CKBOARD;
    case 0x2588: case 0x25A0: return ACS_BLOCK;
    case 0x2191: case 0x25B2: return ACS_UARROW;
    case 0x2193: case 0x25BC: return ACS_DARROW;
    case 0x2192: case 0x25BA: return ACS_RARROW;
    case 0x2190: case 0x25C4: return ACS_LARROW;
    case 0x2666: return ACS_DIAMOND;
    case 0x00B0: return ACS_DEGREE;
    case 0x00B1: return ACS_PLMINUS;
    case 0x2219: case 0x00B7: case 0x2022: return ACS_BULLET;
    case 0x2264: return ACS_LEQUAL;
    case 0x2265: return ACS_GEQUAL;
    case 0x03C0: return ACS_PI;
    case 0x00A3: return ACS_STERLING;
    default: return 0;
  }
}

class Terminal final : public Device {
 public:
  explicit Terminal(const TerminalOptions& options) : in_fd_(options.in_fd), out_fd_(options.out_fd) {}
  ~Terminal() override;
  // Takes the terminal; false (with the reason on stderr) when it cannot.
  bool Open(const char* term);

  bool HasColour() const override { return depth_ != ColourDepth::kNone && !mono_forced_; }
  bool HasMouse() const override { return mouse_; }
  void Present() override;
  void WaitInput(int timeout_ms) override;
  std::uint64_t NowMs() override;
  void Sleep(unsigned ms) override;
  void Bell() override;
  void SoundOn(unsigned hz) override;
  void SoundOff() override {}
  void Suspend() override;
  void Resume() override;

 private:
  void PrimeSingleWrites();
  void SetUpInputModes();
  void SetUpColours();
  void SetUpGlyphs();
  void PrepareRestoreBytes();
  void Enter();
  void Leave();
  void CarryLinesOver();
  void Resize();
  void HandleWake();
  std::size_t ReadAvailable();
  void DeliverInput();
  bool DeliverPending(bool at_end);
  bool DeliverTypeAhead();
  void TakeKey(const DecodedInput& in);
  void DrawCell(int row, int column, std::uint8_t ch, std::uint8_t attr, bool monochrome);
  short PairFor(CellStyle& style) const;
  void DrawNotice(int shown_rows, int shown_columns);
  void ShowCursor(int shown_rows, int shown_columns);
  void SendCursorState();
  void WriteRaw(std::string_view bytes);
  bool Monochrome() const { return depth_ == ColourDepth::kNone || mono_forced_ || VideoMode() == 7; }

  int in_fd_, out_fd_;
  std::array<int, 2> wake_{-1, -1};
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  SCREEN* screen_ = nullptr;
  bool signals_installed_ = false;

  ColourDepth depth_ = ColourDepth::kNone;
  bool few_pairs_ = false;  // 64 pairs: black on black has no pair of its own
  bool mono_forced_ = false;
  bool utf8_ = false;
  bool mouse_ = false;
  bool cursor_shapes_ = false;
  bool alternate_screen_ = false;
  std::array<wchar_t, 256> glyph_{};
  std::array<chtype, 256> line_glyph_{};

  KeyDecoder decoder_;
  std::string pending_;
  // Keys decoded while the BIOS buffer was full, with their shift flags.
  std::deque<std::pair<KeyWord, std::uint8_t>> type_ahead_;
  bool dropping_ = false;  // keys of the current burst were dropped (and the bell rung)
  bool incomplete_ = false;  // pending_ begins with an unfinished sequence
  int esc_delay_ms_ = kDefaultEscDelayMs;
  bool input_lost_ = false;

  std::array<std::uint32_t, kMaxRows * kColumns> sent_{};
  bool full_redraw_ = true;
  std::uint64_t sent_generation_ = 0;
  int sent_rows_ = 0;
  bool sent_monochrome_ = false;
  bool cursor_shown_ = false;
  int cursor_visibility_ = -1;  // what curs_set last got; -1 unknown
  std::string_view cursor_shape_sent_;
  std::string_view cursor_shape_wanted_;

  bool suspended_ = false;
  std::uint64_t start_ms_ = 0;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

bool Terminal::Open(const char* term) {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  utf8_ = codeset != nullptr && std::strcmp(codeset, "UTF-8") == 0;

  g_restore.have_original = tcgetattr(in_fd_, &g_restore.original) == 0;
  if (!g_restore.have_original) {
    std::fprintf(stderr, "TOVECFG: cannot read the terminal's settings.\n");
    return false;
  }
  if (pipe(wake_.data()) != 0) {
    std::fprintf(stderr, "TOVECFG: cannot set up the terminal's wake-up pipe.\n");
    return false;
  }
  for (int fd : wake_) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  // Ours first: the terminal library leaves handlers alone that are set.
  InstallTerminalSignals(wake_[1]);
  signals_installed_ = true;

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
    std::fprintf(stderr, "TOVECFG: the terminal type \"%s\" is unknown.\n", name ? name : "");
    return false;
  }
  set_term(screen_);
  if (Capability("cup").empty()) {
    std::fprintf(stderr, "TOVECFG: the terminal type \"%s\" cannot place the cursor.\n", termname());
    return false;
  }
  SetUpInputModes();
  PrimeSingleWrites();
  SetUpColours();
  SetUpGlyphs();

  std::string_view name = termname();
  KeyDecoder::Options keys{FlavourOf(name), utf8_, {}};
  for (const std::string& cap : TerminfoKeyNames())
    if (std::string value = Capability(cap.c_str()); !value.empty()) keys.terminfo_keys.emplace_back(cap, value);
  decoder_ = KeyDecoder(std::move(keys));
  mouse_ = !Capability("kmous").empty() || XtermLike(name);
  cursor_shapes_ = !Capability("Ss").empty() || name.starts_with("xterm") || name.starts_with("tmux");
  mono_forced_ = MonochromeRequested();
  esc_delay_ms_ = EscDelayFromEnvironment();
  start_ms_ = LocalMsOfDay();
  start_ = std::chrono::steady_clock::now();

  PrepareRestoreBytes();
  if (mouse_) WriteRaw(kMouseOn);
  g_restore.active = true;
  return true;
}

// The terminal library sends its output after every cursor move until it has
// once come back from endwin; from then on each update goes out in one
// write. That round trip is made here with the library's output descriptor
// on the null device, so the terminal sees no switch of screens. It comes
// after the input modes, whose keypad call has sent what newterm queued (the
// switch to the program's screen); the first real update clears the screen.
void Terminal::PrimeSingleWrites() {
  const int out = fileno(out_file_);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0) return;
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

// Raw input: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ are keys of the
// program, Enter stays CR, and a read never blocks (poll decides).
void Terminal::SetUpInputModes() {
  raw();
  noecho();
  nonl();
  // Never cut a screen update short because input is waiting: the toolkit
  // alone decides when the screen is sent, and a cut update would stay cut.
  typeahead(-1);
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  idlok(stdscr, FALSE);

  struct termios t {};
  if (tcgetattr(in_fd_, &t) == 0) {
    t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | INPCK | PARMRK));
    t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ECHONL | ISIG | IEXTEN));
    t.c_cflag = (t.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    tcsetattr(in_fd_, TCSANOW, &t);
  }
  def_prog_mode();  // what the terminal library restores after endwin
}

void Terminal::SetUpColours() {
  if (!has_colors() || start_color() != OK) return;
  // Pair 0 (the monochrome display, the margins) keeps the terminal's own colours.
  use_default_colors();
  if (COLORS >= 16 && COLOR_PAIRS >= 129) {
    depth_ = ColourDepth::k16;
    for (short bg = 0; bg < 8; ++bg)
      for (short fg = 0; fg < 16; ++fg) init_pair(static_cast<short>(1 + bg * 16 + fg), fg, bg);
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    depth_ = ColourDepth::k8;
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
void Terminal::SetUpGlyphs() {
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

void Terminal::PrepareRestoreBytes() {
  std::string bytes;
  if (mouse_) bytes += kMouseOff;
  if (cursor_shapes_) bytes += kCursorShapeReset;
  bytes += WithoutPadding(Capability("sgr0"));
  bytes += WithoutPadding(Capability("cnorm"));
  // Without an alternate screen the program's last screen would stay under
  // the shell's prompt: clear it, as the program found a screen to use.
  std::string rmcup = WithoutPadding(Capability("rmcup"));
  alternate_screen_ = !rmcup.empty();
  bytes += alternate_screen_ ? rmcup : WithoutPadding(Capability("clear"));
  std::size_t length = std::min(bytes.size(), g_restore.bytes.size());
  std::memcpy(g_restore.bytes.data(), bytes.data(), length);
  g_restore.length = length;
  g_restore.in_fd = in_fd_;
  g_restore.out_fd = out_fd_;
}

Terminal::~Terminal() {
  if (screen_ != nullptr) {
    if (!suspended_) Leave();
    delscreen(screen_);
  }
  g_restore.active = false;
  if (signals_installed_) RemoveTerminalSignals();
  if (g_restore.have_original) tcsetattr(in_fd_, TCSANOW, &g_restore.original);
  g_restore.have_original = false;
  if (out_file_ != nullptr) std::fclose(out_file_);
  if (in_file_ != nullptr) std::fclose(in_file_);
  for (int fd : wake_)
    if (fd >= 0) close(fd);
  g_open = false;
}

// Gives the terminal back: reporting off, modes and screen restored, and
// whatever input is still in flight thrown away.
void Terminal::Leave() {
  g_restore.active = false;
  if (mouse_) WriteRaw(kMouseOff);
  if (!cursor_shape_sent_.empty()) WriteRaw(kCursorShapeReset);
  cursor_shape_sent_ = {};
  endwin();
  if (!alternate_screen_) WriteRaw(WithoutPadding(Capability("clear")));
  DrainInput(in_fd_);
  decoder_.ResetMouse();
}

// Takes the terminal again after Leave; the next Present redraws all of it,
// and its update, the first after endwin, puts the program's modes back.
void Terminal::Enter() {
  Resize();
  cursor_visibility_ = -1;
  if (mouse_) WriteRaw(kMouseOn);
  decoder_.ResetMouse();
  g_restore.active = true;
}

// The normal screen's lines go up into the scrollback (line ends written at
// its bottom row erase nothing), and the PC screen's rows above its cursor
// start the screen, so that the text written for the child stays in view
// with the child's output below it.
void Terminal::CarryLinesOver() {
  std::string cup = WithoutPadding(Capability("cup"));
  std::string bytes = tiparm(cup.c_str(), LINES - 1, 0);
  bytes.append(static_cast<std::size_t>(LINES), '\n');
  bytes += tiparm(cup.c_str(), 0, 0);
  const std::uint8_t* ram = VideoRamView();
  const int rows = std::min(CursorRow(), LINES - 1);
  for (int r = 0; r < rows; ++r) {
    std::string line;
    for (int c = 0; c < kColumns; ++c) line += static_cast<char>(ram[r * kRowBytes + c * 2]);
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

void Terminal::Suspend() {
  if (suspended_ || screen_ == nullptr) return;
  Present();
  Leave();
  CarryLinesOver();
  suspended_ = true;
  SetTerminalLent(true);
}

void Terminal::Resume() {
  if (!suspended_) return;
  SetTerminalLent(false);
  suspended_ = false;
  Enter();
  Present();
}

void Terminal::Resize() {
  struct winsize size {};
  if (ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resizeterm(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  full_redraw_ = true;
}

void Terminal::HandleWake() {
  unsigned char signals[64];
  bool resized = false, continued = false;
  for (ssize_t n; (n = read(wake_[0], signals, sizeof signals)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) {
      if (signals[i] == SIGWINCH) resized = true;
      if (signals[i] == SIGCONT) continued = true;
    }
  }
  if (suspended_) return;  // Resume redraws everything anyway
  if (resized || continued) Resize();
}

void Terminal::WriteRaw(std::string_view bytes) {
  std::fflush(out_file_);
  WriteAll(out_fd_, bytes.data(), bytes.size());
}

short Terminal::PairFor(CellStyle& style) const {
  if (depth_ == ColourDepth::k16) return static_cast<short>(1 + style.bg * 16 + style.fg);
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

void Terminal::DrawCell(int row, int column, std::uint8_t ch, std::uint8_t attr, bool monochrome) {
  CellStyle style = StyleFor(attr, monochrome, depth_);
  short pair = style.coloured ? PairFor(style) : short{0};
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  if (style.blank) ch = ' ';
  if (line_glyph_[ch] != 0) {
    mvwaddch(stdscr, row, column, line_glyph_[ch] | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
    return;
  }
  wchar_t text[2] = {glyph_[ch], L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row, column, &cell);
}

// A terminal smaller than the PC's screen shows its top-left part and says so
// on its last row.
void Terminal::DrawNotice(int shown_rows, int shown_columns) {
  char text[64];
  std::snprintf(text, sizeof text, " Terminal %dx%d, screen needs 80x%d ", COLS, LINES, ScreenRowsShown());
  int length = std::min(static_cast<int>(std::strlen(text)), shown_columns);
  int row = shown_rows - 1;
  if (row < 0 || length <= 0) return;
  int column = shown_columns - length;
  wattr_set(stdscr, A_REVERSE, 0, nullptr);
  mvwaddnstr(stdscr, row, column, text, length);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  for (int c = column; c < column + length; ++c) sent_[static_cast<std::size_t>(row * kColumns + c)] = kNeverSent;
}

void Terminal::ShowCursor(int shown_rows, int shown_columns) {
  int row = CursorRow(), column = CursorColumn();
  cursor_shown_ = !CursorHidden() && row >= 0 && row < shown_rows && column >= 0 && column < shown_columns;
  leaveok(stdscr, cursor_shown_ ? FALSE : TRUE);
  if (cursor_shown_) wmove(stdscr, row, column);
  cursor_shape_wanted_ = UnderlineCursor(CursorShape()) ? kUnderlineCursor : kBlockCursor;
}

void Terminal::SendCursorState() {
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

void Terminal::Present() {
  if (screen_ == nullptr || suspended_) return;
  if (WakeSignalArrived()) HandleWake();  // drawing for the old size would wrap on the new one
  if (!g_restore.active) {
    // A stop gave the terminal back from the signal handler, behind the
    // library's back: let it know, then take the terminal again.
    endwin();
    Enter();
  }
  if (!full_redraw_ && VideoGeneration() == sent_generation_) return;
  const int rows = ScreenRowsShown();
  const bool monochrome = Monochrome();
  if (rows != sent_rows_ || monochrome != sent_monochrome_) full_redraw_ = true;
  if (full_redraw_) {
    werase(stdscr);
    sent_.fill(kNeverSent);
  }
  const int shown_rows = std::min(rows, LINES);
  const int shown_columns = std::min(kColumns, COLS);
  const std::uint8_t* ram = VideoRamView();
  for (int r = 0; r < shown_rows; ++r) {
    for (int c = 0; c < shown_columns; ++c) {
      std::size_t at = static_cast<std::size_t>(r * kRowBytes + c * 2);
      std::uint32_t cell = ram[at] | static_cast<std::uint32_t>(ram[at + 1]) << 8;
      std::uint32_t& sent = sent_[static_cast<std::size_t>(r * kColumns + c)];
      if (sent == cell) continue;
      DrawCell(r, c, ram[at], ram[at + 1], monochrome);
      sent = cell;
    }
  }
  if (shown_rows < rows || shown_columns < kColumns) DrawNotice(shown_rows, shown_columns);
  ShowCursor(shown_rows, shown_columns);
  wnoutrefresh(stdscr);
  doupdate();
  SendCursorState();
  full_redraw_ = false;
  sent_generation_ = VideoGeneration();
  sent_rows_ = rows;
  sent_monochrome_ = monochrome;
}

std::size_t Terminal::ReadAvailable() {
  if (pending_.size() >= kMaxPending) return 0;
  char chunk[4096];
  ssize_t n = read(in_fd_, chunk, sizeof chunk);
  // Called once poll said the terminal is readable: nothing to read then is
  // its end when the terminal also says it hung up (rather than a signal
  // handler having drained it meanwhile); an error is its end too.
  if (n == 0 && HungUp(in_fd_)) input_lost_ = true;
  if (n < 0 && errno != EINTR && errno != EAGAIN) input_lost_ = true;
  if (n <= 0) return 0;
  pending_.append(chunk, static_cast<std::size_t>(n));
  return static_cast<std::size_t>(n);
}

// Moves waiting keys into the keyboard buffer while it has room; true when
// any went. A burst of dropped keys is over once all that waited is in.
bool Terminal::DeliverTypeAhead() {
  bool delivered = false;
  while (!type_ahead_.empty() && KeysBuffered() < kKeyBufferWords) {
    auto [key, modifiers] = type_ahead_.front();
    type_ahead_.pop_front();
    SetShiftFlags(static_cast<std::uint8_t>((ShiftFlags() & 0xF0) | modifiers));
    PushKey(key);
    delivered = true;
  }
  if (type_ahead_.empty()) dropping_ = false;
  return delivered;
}

// A decoded key goes to the keyboard buffer, else waits in the type-ahead;
// when that is full too it is dropped, with one bell for the burst, as the
// PC drops keys its full buffer cannot take.
void Terminal::TakeKey(const DecodedInput& in) {
  if (type_ahead_.size() < kMaxTypeAhead) {
    type_ahead_.emplace_back(in.key, in.modifiers);
    DeliverTypeAhead();
    return;
  }
  if (!dropping_) Bell();
  dropping_ = true;
}

// Hands decoded events to the keyboard buffer and the mouse driver, in the
// order they came, until the bytes run out, a sequence is unfinished, or one
// mouse report went out. True when anything was delivered.
bool Terminal::DeliverPending(bool at_end) {
  bool delivered = DeliverTypeAhead();
  std::size_t used = 0;
  incomplete_ = false;
  while (used < pending_.size()) {
    std::string_view rest(pending_.data() + used, pending_.size() - used);
    DecodedInput in = decoder_.Decode(rest, at_end);
    if (in.kind == DecodedInput::Kind::kNeedMore) {
      incomplete_ = true;
      break;
    }
    if (in.kind == DecodedInput::Kind::kKey) {
      TakeKey(in);
      delivered = true;
    } else if (in.kind == DecodedInput::Kind::kMouse) {
      // The keys typed before it come first; in a burst being dropped it
      // goes the way of the keys around it.
      if (dropping_) {
        used += in.consumed;
        continue;
      }
      if (!type_ahead_.empty()) break;
      SetShiftFlags(static_cast<std::uint8_t>((ShiftFlags() & 0xF0) | in.modifiers));
      MouseReport(in.buttons, std::clamp(in.column, 1, kColumns), std::clamp(in.row, 1, ScreenRowsShown()));
      // The driver keeps one report for the program: a release read in the
      // same gulp as its press waits until the press has been looked at.
      used += in.consumed;
      delivered = true;
      break;
    }
    used += in.consumed;
  }
  pending_.erase(0, used);
  return delivered;
}

void Terminal::DeliverInput() {
  for (;;) {
    DeliverPending(false);
    if (!incomplete_) return;
    // A sequence has begun: its rest gets the Esc delay to arrive, after
    // which what came is taken as it is (a lone ESC is the Esc key).
    struct pollfd p = {in_fd_, POLLIN, 0};
    if (poll(&p, 1, esc_delay_ms_) > 0 && (p.revents & POLLIN) && ReadAvailable() > 0) continue;
    DeliverPending(true);
    return;
  }
}

void Terminal::WaitInput(int timeout_ms) {
  // The terminal is gone: end as a user who left would, saving nothing.
  if (input_lost_) Halt(0);
  Present();
  if (!pending_.empty() || !type_ahead_.empty()) {  // held back while the keyboard buffer was full
    bool delivered = DeliverPending(false);
    if (incomplete_) {
      DeliverInput();
      return;
    }
    if (delivered) return;
  }
  std::array<struct pollfd, 2> fds = {{{wake_[0], POLLIN, 0}, {in_fd_, POLLIN, 0}}};
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return;
  if (fds[0].revents & POLLIN) HandleWake();
  if (fds[1].revents & POLLIN) {
    ReadAvailable();
    DeliverInput();
  } else if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    input_lost_ = true;
  }
  if (input_lost_) Halt(0);
}

std::uint64_t Terminal::NowMs() {
  auto elapsed = std::chrono::steady_clock::now() - start_;
  return start_ms_ + static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

// Sleeps the whole time, but redraws at once when the terminal is resized
// meanwhile; typed keys wait in the terminal until the next WaitInput.
void Terminal::Sleep(unsigned ms) {
  Present();
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return;
    struct pollfd p = {wake_[0], POLLIN, 0};
    int woke = poll(&p, 1, static_cast<int>(left.count()) + 1);
    if (woke > 0 || WakeSignalArrived()) {
      HandleWake();
      Present();
    }
  }
}

void Terminal::Bell() {
  if (screen_ != nullptr && !suspended_) beep();
}

void Terminal::SoundOn(unsigned) { Bell(); }

}  // namespace

std::unique_ptr<Device> MakeTerminalDevice() { return MakeTerminalDevice(TerminalOptions{}); }

std::unique_ptr<Device> MakeTerminalDevice(const TerminalOptions& options) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd)) {
    std::fprintf(stderr, "TOVECFG needs a terminal: standard input and output must both be one.\n");
    return nullptr;
  }
  if (g_open.exchange(true)) {
    std::fprintf(stderr, "TOVECFG: the terminal is already in use.\n");
    return nullptr;
  }
  auto terminal = std::make_unique<Terminal>(options);
  if (!terminal->Open(options.term)) return nullptr;  // the destructor gives back what was taken
  return terminal;
}

void RestoreTerminalNow() {
  if (!g_restore.active.exchange(false)) return;
  WriteAll(g_restore.out_fd, g_restore.bytes.data(), g_restore.length);
  DrainInput(g_restore.in_fd);
  tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.original);
}

}  // namespace pc
