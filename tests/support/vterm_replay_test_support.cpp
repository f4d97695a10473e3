/*
 * Draws PC frames through the real terminal writer onto a pseudo-terminal, replays the bytes it
 * sent into libvterm, and reports where the resulting picture differs from the frame. The
 * constructor opens the terminal and starts a reader thread, which gathers output in received_
 * under mutex_. For each picture, Show presents the frame, cuts its bytes out of that buffer with
 * ReadUpdate, feeds them to libvterm and to the EntryModel, then compares cells and cursor. When
 * the constructor sets error_ it returns early and libvterm is never created, so Show and Resize
 * need a replay that was built without an error.
 */
#include "tests/support/vterm_replay_test_support.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwchar>
#include <map>
#include <utility>

#include "platform/cp437.h"
#include "platform/terminfo.h"

namespace pctest {
namespace {

// no_color_video's bits: what the entry cannot show together with colours.
constexpr int kNcvUnderline = 2, kNcvReverse = 4, kNcvBlink = 8, kNcvBold = 32;

// The VT100 line-drawing character that draws a glyph of the PC's (its
// single-line form for double lines), 0 where none does.
char LineDrawingFor(char32_t glyph) {
  // Built once, on the first call, and then only read.
  static const std::map<char32_t, char> kDrawn = [] {
    std::map<char32_t, char> drawn;
    // Several glyphs share one VT100 character: both U+2500 and U+2550 map to 'q', so a double
    // line is expected as a single one.
    const std::pair<std::u32string_view, char> kGroups[] = {
        {U"─═", 'q'},   {U"│║", 'x'},   {U"┌╒╓╔", 'l'}, {U"┐╕╖╗", 'k'}, {U"└╘╙╚", 'm'},
        {U"┘╛╜╝", 'j'}, {U"├╞╟╠", 't'}, {U"┤╡╢╣", 'u'}, {U"┬╤╥╦", 'w'}, {U"┴╧╨╩", 'v'},
        {U"┼╪╫╬", 'n'}, {U"░▒▓", 'a'},  {U"█■", '0'},   {U"↑▲", '-'},   {U"↓▼", '.'},
        {U"→►", '+'},   {U"←◄", ','},   {U"♦", '`'},    {U"°", 'f'},    {U"±", 'g'},
        {U"∙·•", '~'},  {U"≤", 'y'},    {U"≥", 'z'},    {U"π", '{'},    {U"£", '}'}};
    for (auto [glyphs, vt100] : kGroups)
      for (char32_t g : glyphs) drawn[g] = vt100;
    return drawn;
  }();
  auto it = kDrawn.find(glyph);
  return it == kDrawn.end() ? '\0' : it->second;
}

// How a VT100 (and libvterm) shows a character of its line-drawing set.
char32_t DecGraphic(char ch) {
  constexpr std::u32string_view kFrom96 = U"◆▒␉␌␍␊°±␤␋┘┐┌└┼⎺⎻─⎼⎽├┤┴┬│⩽⩾π≠£·";
  // The table starts at 0x60: 'q' is 0x71, index 17, the horizontal line. Characters outside 0x60
  // to 0x7E stand for themselves.
  if (ch >= 0x60 && ch <= 0x7E) return kFrom96[static_cast<std::size_t>(ch - 0x60)];
  return static_cast<char32_t>(ch);
}

// An uncoloured cell must have the terminal's default colour, not merely one that looks alike.
// libvterm marks defaults with flags kept apart from the colour's type, so a default colour may
// also carry an index; the flags are ruled out before the index counts.
bool ColorIs(const VTermColor& color, bool colored, int index, bool foreground) {
  if (!colored) return foreground ? VTERM_COLOR_IS_DEFAULT_FG(&color) : VTERM_COLOR_IS_DEFAULT_BG(&color);
  return VTERM_COLOR_IS_INDEXED(&color) && !VTERM_COLOR_IS_DEFAULT_FG(&color) &&
         !VTERM_COLOR_IS_DEFAULT_BG(&color) && color.indexed.idx == index;
}

std::string ColorText(const VTermColor& color) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&color) || VTERM_COLOR_IS_DEFAULT_BG(&color)) return "default";
  if (VTERM_COLOR_IS_INDEXED(&color)) return std::to_string(color.indexed.idx);
  return "rgb";
}

std::string CodeText(char32_t code) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
  return text;
}

std::string StyleText(const pc::CellStyle& s) {
  std::string text = s.colored ? std::to_string(s.fg) + "/" + std::to_string(s.bg) : "default";
  if (s.bold) text += " bold";
  if (s.blink) text += " blink";
  if (s.underline) text += " underline";
  if (s.reverse) text += " reverse";
  return text;
}

}  // namespace

// libvterm keeps a property's new value only when this returns nonzero, so properties not followed
// here are accepted too.
int VtermReplay::OnTermProp(int prop, void* value, void* user) {
  if (prop == VTERM_PROP_CURSORVISIBLE)
    static_cast<VtermReplay*>(user)->cursor_visible_ = static_cast<VTermValue*>(value)->boolean != 0;
  return 1;
}

// A cell drawn in the last column, for the wrap libvterm defers.
int VtermReplay::OnDamage(int end_column, void* user) {
  // The end column is exclusive: in an 80-column terminal, 80 means that column index 79 was
  // touched. Show clears the flag before each byte.
  auto* self = static_cast<VtermReplay*>(user);
  if (end_column >= self->options_.columns) self->drew_last_column_ = true;
  return 1;
}

// The writer never scrolls the screen: a scroll is noted where it happened.
int VtermReplay::OnScroll(void* user) {
  static_cast<VtermReplay*>(user)->scrolled_ = true;
  return 1;
}

namespace {

// The entries are positional, in the order of libvterm's struct; a null one is an event nobody
// here needs. libvterm keeps the pointer, so the table has to outlive every terminal.
const VTermScreenCallbacks kCallbacks = {
    [](VTermRect rect, void* user) { return VtermReplay::OnDamage(rect.end_col, user); },
    [](VTermRect, VTermRect, void* user) { return VtermReplay::OnScroll(user); },
    nullptr,
    [](VTermProp prop, VTermValue* value, void* user) { return VtermReplay::OnTermProp(prop, value, user); },
    nullptr,
    nullptr,
    nullptr,
    nullptr};

}  // namespace

// What a cell should look like: its glyph (unchecked where libvterm cannot
// show it) and its rendition.
struct VtermReplay::Want {
  char32_t glyph = ' ';
  bool check_glyph = true;
  bool by_model = false;  // drawn by the line-drawing set in a way libvterm cannot show apart
  pc::CellStyle style;
};

VtermReplay::VtermReplay(const Options& options) : options_(options) {
  struct winsize size = {static_cast<unsigned short>(options.rows),
                         static_cast<unsigned short>(options.columns), 0, 0};
  // Each early return leaves later members unset; the destructor therefore tests every one before
  // releasing it.
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
    error_ = "no pseudo-terminal";
    return;
  }
  struct termios raw {};
  // Raw mode turns off output processing, which could otherwise turn a line feed into carriage
  // return and line feed, and the bytes read would not be those the screen sent.
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  // The reader must run before anything is written: a pseudo-terminal buffers little, and a large
  // update would block its writer with nobody draining the other end.
  reader_ = std::thread([this] { ReadLoop(); });

  // Copied, because the next setlocale call may overwrite the string returned. The character
  // locale is process-wide, so both ways out below put it back.
  const std::string locale = std::setlocale(LC_CTYPE, nullptr);
  std::setlocale(LC_CTYPE, options.utf8 ? "C.UTF-8" : "C");
  screen_ = std::make_unique<pc::TerminalScreen>(slave_);
  if (!screen_->Open(options.term.c_str())) {
    error_ = "no terminfo entry for " + options.term;
    std::setlocale(LC_CTYPE, locale.c_str());
    return;
  }
  screen_->Start(options.utf8, options.mono_forced);
  // With both colour strings present, 256 colours give k16, 8 give k8 and fewer give kNone.
  const int colors = pc::CapabilityNumber("colors");
  if (!pc::Capability("setaf").empty() && !pc::Capability("setab").empty())
    depth_ = colors >= 16 ? pc::ColorDepth::k16 : colors >= 8 ? pc::ColorDepth::k8 : pc::ColorDepth::kNone;
  // A negative number would have nearly every bit set and forbid all the attributes, so it counts
  // as no restriction.
  ncv_ = std::max(0, pc::CapabilityNumber("ncv"));
  const std::string smacs = pc::WithoutPadding(pc::Capability("smacs"));
  has_line_set_ = !options.utf8 && !smacs.empty() && !pc::Capability("rmacs").empty();
  // These two strings select the set in a way libvterm follows: designating it as G0, or shifting
  // to G1. With any other string the glyphs are left to the model.
  dec_line_set_ = smacs == "\x1b(0" || smacs == "\x0e";
  has_bold_ = !pc::Capability("bold").empty();
  has_blink_ = !pc::Capability("blink").empty();
  has_underline_ = !pc::Capability("smul").empty();
  has_reverse_ = !pc::Capability("rev").empty();
  acsc_ = pc::Capability("acsc");
  // Such a terminal wraps as soon as the last column is drawn, while libvterm waits for the next
  // character; Show makes up the difference.
  wraps_late_ = pc::CapabilityFlag("am") && !pc::CapabilityFlag("xenl");
  can_hide_cursor_ = !pc::Capability("civis").empty();
  model_ = std::make_unique<EntryModel>(EntryModel::Options{options.term, options.utf8});
  // Zero marks a character that is not expected as its own glyph, either without UTF-8 or where
  // its width is not one column; WantFor then falls back. wcwidth depends on the locale, so this
  // runs before the locale is restored.
  for (int b = 0; b < 256; ++b) {
    const char32_t glyph = pc::Cp437ToUnicode(static_cast<std::uint8_t>(b));
    glyph_[b] = options.utf8 && wcwidth(static_cast<wchar_t>(glyph)) == 1 ? glyph : U'\0';
  }
  std::setlocale(LC_CTYPE, locale.c_str());

  vterm_ = vterm_new(options.rows, options.columns);
  vterm_set_utf8(vterm_, options.utf8 ? 1 : 0);
  vscreen_ = vterm_obtain_screen(vterm_);
  // Without this libvterm has no second buffer and refuses a switch to the alternate screen.
  vterm_screen_enable_altscreen(vscreen_, 1);
  vterm_screen_set_callbacks(vscreen_, &kCallbacks, this);
  // The reset comes after the callbacks are set, so that it reports the cursor's initial
  // visibility through OnTermProp.
  vterm_screen_reset(vscreen_, 1);
}

// The order matters: the screen goes while its descriptor is still open, closing the slave makes
// the reader's read fail and end its loop, and only after the join is the master closed, so the
// thread never reads a closed descriptor.
VtermReplay::~VtermReplay() {
  screen_.reset();
  if (slave_ >= 0) close(slave_);
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
  if (vterm_ != nullptr) vterm_free(vterm_);
}

void VtermReplay::ReadLoop() {
  char chunk[65536];
  for (;;) {
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::lock_guard lock(mutex_);
    received_.append(chunk, static_cast<std::size_t>(n));
    arrived_.notify_all();
  }
  // Set under the mutex, so that a waiter between testing its condition and going to sleep cannot
  // miss it.
  std::lock_guard lock(mutex_);
  ended_ = true;
  arrived_.notify_all();
}

// What the screen wrote since the last call: a mark of our own written
// after it tells where it ends (an APC string, which the screen never sends).
std::string VtermReplay::ReadUpdate() {
  // The number grows with each call, so one update's mark is never taken for another's.
  const std::string mark = "\x1b_" + std::to_string(++sync_) + "\x1b\\";
  if (write(slave_, mark.data(), mark.size()) != static_cast<ssize_t>(mark.size())) return {};
  std::unique_lock lock(mutex_);
  std::size_t at = std::string::npos;
  // The whole buffer is searched on each wake-up, so a mark split between two reads is still
  // found. If the reader has ended, whatever arrived is returned without one.
  arrived_.wait(lock, [&] { return (at = received_.find(mark)) != std::string::npos || ended_; });
  if (at == std::string::npos) return std::exchange(received_, {});
  std::string update = received_.substr(0, at);
  received_.erase(0, at + mark.size());
  return update;
}

// The pseudo-terminal, the screen, libvterm and options_ must agree on the size: Show takes its
// bounds from options_ and its cells from libvterm.
void VtermReplay::Resize(int rows, int columns) {
  options_.rows = rows;
  options_.columns = columns;
  struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
  ioctl(slave_, TIOCSWINSZ, &size);
  screen_->Resize();
  vterm_set_size(vterm_, rows, columns);
}

VtermReplay::Want VtermReplay::WantFor(std::uint8_t ch, std::uint8_t attr, bool monochrome) const {
  Want want;
  want.style = pc::StyleFor(attr, monochrome, depth_);
  pc::CellStyle& s = want.style;
  s.bold = s.bold && has_bold_;
  s.blink = s.blink && has_blink_;
  s.underline = s.underline && has_underline_;
  s.reverse = s.reverse && has_reverse_;
  // The entry's restriction applies only together with colours: an ncv of 10 (2 + 8) drops
  // underline and blink from a coloured cell and leaves an uncoloured one alone.
  if (s.colored) {
    if (ncv_ & kNcvBold) s.bold = false;
    if (ncv_ & kNcvBlink) s.blink = false;
    if (ncv_ & kNcvUnderline) s.underline = false;
    if (ncv_ & kNcvReverse) s.reverse = false;
  }
  if (s.blank) return want;
  if (glyph_[ch] != U'\0') {
    want.glyph = glyph_[ch];
    return want;
  }
  want.glyph = static_cast<char32_t>(static_cast<unsigned char>(pc::Cp437ToAscii(ch)));
  const char vt100 = has_line_set_ ? LineDrawingFor(pc::Cp437ToUnicode(ch)) : '\0';
  for (std::size_t at = 0; vt100 != '\0' && at + 1 < acsc_.size(); at += 2) {
    if (acsc_[at] != vt100) continue;
    const auto drawn = static_cast<unsigned char>(acsc_[at + 1]);
    // libvterm drops bit 7 without UTF-8, and shows only the VT100's set:
    // such a cell is the model's.
    want.check_glyph = dec_line_set_ && drawn >= 0x20 && drawn < 0x80;
    // (It keeps + , - . 0 as ASCII: the right byte, the set unproven.)
    want.by_model = !want.check_glyph ||
                    std::string_view("+,-.0").find(static_cast<char>(drawn)) != std::string_view::npos;
    want.glyph = DecGraphic(static_cast<char>(drawn));
    break;
  }
  return want;
}

std::string VtermReplay::Compare(const Want& want, int row, int column) {
  ++cells_;
  VTermScreenCell cell{};
  vterm_screen_get_cell(vscreen_, VTermPos{row, column}, &cell);
  const char32_t got = cell.chars[0] == 0 ? U' ' : cell.chars[0];
  const pc::CellStyle& s = want.style;
  // A blank shows no bold, and its foreground is visible only when reversed, so those differences
  // are not faults. Blinking is one even there.
  const bool blank = want.glyph == U' ';
  std::string wrong;
  if (want.by_model) ++unchecked_glyphs_;
  if (want.check_glyph && got != want.glyph)
    wrong += " glyph " + CodeText(got) + " for " + CodeText(want.glyph);
  if (!ColorIs(cell.bg, s.colored, s.bg, false)) wrong += " background " + ColorText(cell.bg);
  if (cell.attrs.reverse != (s.reverse ? 1u : 0u)) wrong += " reverse";
  if ((cell.attrs.underline != 0) != s.underline) wrong += " underline";
  if (blank) {
    if (cell.attrs.blink != 0) wrong += " a blinking blank";
    if (s.reverse && !ColorIs(cell.fg, s.colored, s.fg, true)) wrong += " foreground " + ColorText(cell.fg);
  } else {
    if (!ColorIs(cell.fg, s.colored, s.fg, true)) wrong += " foreground " + ColorText(cell.fg);
    if ((cell.attrs.bold != 0) != s.bold) wrong += " bold";
    if ((cell.attrs.blink != 0) != s.blink) wrong += " blink";
  }
  if (wrong.empty()) return wrong;
  return "row " + std::to_string(row + 1) + " column " + std::to_string(column + 1) + " (want " +
         StyleText(s) + "):" + wrong;
}

void VtermReplay::CompareCursor(const pc::Frame& frame, int shown_rows, int shown_columns,
                                std::vector<std::string>& faults) {
  // A cursor outside the part of the frame that fits counts as hidden, and a hidden cursor's
  // position is not checked.
  const bool shown = !frame.cursor_hidden && frame.cursor_row >= 0 && frame.cursor_row < shown_rows &&
                     frame.cursor_column >= 0 && frame.cursor_column < shown_columns;
  VTermPos at{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &at);
  if (shown && (at.row != frame.cursor_row || at.col != frame.cursor_column))
    faults.push_back("the cursor at " + std::to_string(at.row + 1) + "," + std::to_string(at.col + 1) +
                     ", not " + std::to_string(frame.cursor_row + 1) + "," +
                     std::to_string(frame.cursor_column + 1));
  if (shown && !cursor_visible_) faults.emplace_back("the cursor hidden where the PC shows it");
  if (!shown && can_hide_cursor_ && cursor_visible_)
    faults.emplace_back("the cursor shown where the PC hides it");
}

std::vector<std::string> VtermReplay::Show(const pc::Frame& frame) {
  screen_->Present(frame);
  const std::string update = ReadUpdate();
  last_update_ = update;
  ++pictures_;
  bytes_ += update.size();
  std::vector<std::string> faults;
  scrolled_ = false;
  VTermPos before{};
  // Offsets in the scroll message below count in this expanded text, not in the bytes as sent.
  const std::string replayed = model_->WithoutRepeats(update);
  VTermState* state = vterm_obtain_state(vterm_);
  // One byte at a time, so that a scroll or a finished row can be tied to the byte that caused it.
  for (std::size_t at = 0; at < replayed.size(); ++at) {
    vterm_state_get_cursorpos(state, &before);
    drew_last_column_ = false;
    vterm_input_write(vterm_, replayed.data() + at, 1);
    VTermPos after{};
    // After drawing index 79 of 80, libvterm's cursor stays there; the added carriage return and
    // line feed take it to the next row. On the bottom row they would scroll, so they are left
    // out.
    vterm_state_get_cursorpos(state, &after);
    // A terminal without the deferred wrap is on the next row at once.
    if (wraps_late_ && drew_last_column_ && after.col == options_.columns - 1 && after.row == before.row &&
        after.row < options_.rows - 1)
      vterm_input_write(vterm_, "\r\n", 2);
    if (!scrolled_) continue;
    scrolled_ = false;
    const std::size_t from = at >= 60 ? at - 60 : 0;
    if (faults.empty())
      faults.push_back("the screen scrolled at byte " + std::to_string(at) + " from row " +
                       std::to_string(before.row + 1) + ": " +
                       EntryModel::Printable(replayed.substr(from, at + 1 - from)));
  }
  // The model gets the bytes as sent, since the repeats are among the strings it checks.
  model_->Read(update);
  // The model's list runs across updates; faults_seen_ keeps earlier faults from being reported
  // again.
  for (std::size_t i = faults_seen_; i < model_->Faults().size(); ++i)
    faults.push_back("model: " + model_->Faults()[i]);
  faults_seen_ = model_->Faults().size();

  if (!options_.compare) return faults;
  const bool monochrome = !screen_->HasColor() || frame.mono;
  const int shown_rows = std::min(frame.rows, options_.rows);
  const int shown_columns = std::min(pc::kColumns, options_.columns);
  std::vector<std::string> notice;
  if (shown_rows < frame.rows || shown_columns < pc::kColumns)
    notice = pc::SmallTerminalNotice(options_.columns, options_.rows, frame.rows, shown_columns, shown_rows);
  // The notice fills the lowest rows: two lines on 24 shown rows start at row index 22. Without a
  // notice this equals shown_rows, so line stays negative and every cell comes from the frame.
  const int notice_top = shown_rows - static_cast<int>(notice.size());
  for (int r = 0; r < shown_rows; ++r) {
    for (int c = 0; c < shown_columns; ++c) {
      Want want;
      const int line = r - notice_top;
      // Each line is flush right: 30 characters on 80 columns start at column index 50, and the
      // frame shows to their left.
      const int left =
          line >= 0 ? shown_columns - static_cast<int>(notice[static_cast<std::size_t>(line)].size()) : 0;
      if (line >= 0 && c >= left) {
        want.glyph =
            static_cast<char32_t>(notice[static_cast<std::size_t>(line)][static_cast<std::size_t>(c - left)]);
        want.style.reverse = true;
      } else {
        const std::uint8_t* cell = frame.cells + r * pc::kRowBytes + c * 2;
        want = WantFor(cell[0], cell[1], monochrome);
      }
      // On a terminal that wraps at once, drawing the bottom right cell would scroll the screen,
      // so its content is not compared.
      if (wraps_late_ && r == options_.rows - 1 && c == options_.columns - 1) continue;
      std::string wrong = Compare(want, r, c);
      // Eight faults are enough to read; the remaining cells are still compared and counted.
      if (!wrong.empty() && faults.size() < 8) faults.push_back(std::move(wrong));
    }
  }
  CompareCursor(frame, shown_rows, shown_columns, faults);
  return faults;
}

}  // namespace pctest
