#include "platform/terminal_writer.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "platform/terminfo.h"

namespace pc {
namespace {

constexpr Look kLookAttributes = kLookBold | kLookBlink | kLookUnderline | kLookReverse;
// Past this many bytes, rewriting the cells on the way is never the cheapest move.
constexpr std::size_t kLongestRewrite = 8;
// Past this many, single steps back cost more than any other way.
constexpr int kMostSingleStepsBack = 4;

std::string PaddedWith(const std::string& cap, int p1, int p2 = 0) {
  return cap.empty() ? std::string() : Padded(WithParameters(cap, p1, p2));
}

int FgOf(Look pen) { return static_cast<int>((pen >> kLookFgShift) & 0x0F); }
int BgOf(Look pen) { return static_cast<int>((pen >> kLookBgShift) & 0x07); }

// The parameters of the SGR sequence at `at` (ESC [ digits and semicolons m),
// and its end; nothing when none starts there.
std::optional<std::pair<std::string, std::size_t>> RenditionAt(const std::string& text, std::size_t at) {
  if (text.compare(at, 2, "\x1b[") != 0) return std::nullopt;
  std::size_t end = text.find_first_not_of("0123456789;", at + 2);
  if (end == std::string::npos || text[end] != 'm') return std::nullopt;
  return std::make_pair(text.substr(at + 2, end - at - 2), end + 1);
}

}  // namespace

TerminalCaps TerminalCaps::FromTerminfo() {
  TerminalCaps c;
  for (auto [field, name] : {std::pair{&c.cup, "cup"},
                             {&c.hpa, "hpa"},
                             {&c.vpa, "vpa"},
                             {&c.cuf, "cuf"},
                             {&c.cuf1, "cuf1"},
                             {&c.cub, "cub"},
                             {&c.cub1, "cub1"},
                             {&c.cuu, "cuu"},
                             {&c.cud, "cud"},
                             {&c.cr, "cr"},
                             {&c.clear, "clear"},
                             {&c.el, "el"},
                             {&c.ech, "ech"},
                             {&c.rep, "rep"},
                             {&c.csr, "csr"},
                             {&c.sgr0, "sgr0"},
                             {&c.op, "op"},
                             {&c.setaf, "setaf"},
                             {&c.setab, "setab"},
                             {&c.bold, "bold"},
                             {&c.blink, "blink"},
                             {&c.smul, "smul"},
                             {&c.rev, "rev"},
                             {&c.smacs, "smacs"},
                             {&c.rmacs, "rmacs"},
                             {&c.civis, "civis"},
                             {&c.cnorm, "cnorm"}})
    *field = Capability(name);
  c.am = CapabilityFlag("am");
  c.xenl = CapabilityFlag("xenl");
  c.bce = CapabilityFlag("bce");
  c.msgr = CapabilityFlag("msgr");
  c.ncv = std::max(0, CapabilityNumber("ncv"));
  return c;
}

std::string JoinRenditions(const std::string& text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    auto first = RenditionAt(text, at);
    if (!first) {
      out += text[at++];
      continue;
    }
    std::string params = first->first;
    at = first->second;
    bool joined = false;
    for (auto next = RenditionAt(text, at); next; next = RenditionAt(text, at)) {
      if (!joined && params.empty()) params = "0";
      params += ";" + (next->first.empty() ? std::string("0") : next->first);
      joined = true;
      at = next->second;
    }
    out += "\x1b[" + params + "m";
  }
  return out;
}

void TerminalWriter::Start(const TerminalCaps& caps, const std::array<std::string, 256>& glyphs,
                           const std::array<bool, 256>& line_set) {
  caps_ = caps;
  glyph_ = glyphs;
  line_set_ = line_set;
  const std::string rmacs = Padded(caps_.rmacs);
  sgr0_ends_line_set_ = !rmacs.empty() && Padded(caps_.sgr0).find(rmacs) != std::string::npos;
  Forget();
}

void TerminalWriter::SetSize(int rows, int columns) {
  term_rows_ = rows;
  term_columns_ = columns;
  Forget();
}

void TerminalWriter::Forget() {
  known_ = false;
  pen_ = kUnknown;
  line_set_on_ = kUnknownAt;
  row_ = column_ = kUnknownAt;
  wrap_pending_ = false;
  cursor_visible_ = kUnknownAt;
}

void TerminalWriter::Update(const Picture& picture, std::string& out) {
  if (!known_) Repaint(out);
  for (int r = 0; r < picture.rows; ++r) {
    for (int c = 0; c < picture.columns;) {
      const std::size_t at = static_cast<std::size_t>(r * kColumns + c);
      if (shown_[at] == picture.looks[at] || !Writable(r, c)) {
        ++c;
        continue;
      }
      c += RunDrawn(picture, r, c, out);
    }
  }
  SetLineSet(false, out);
  ShowCursor(picture, out);
}

// A clear screen in the terminal's own colours, everything known again.
void TerminalWriter::Repaint(std::string& out) {
  SetPen(0, out);
  SetLineSet(false, out);
  if (!caps_.csr.empty()) out += PaddedWith(caps_.csr, 0, term_rows_ - 1);
  if (caps_.clear.empty()) {
    shown_.fill(kUnknown);
    row_ = column_ = kUnknownAt;
  } else {
    AppendPadded(out, caps_.clear);
    shown_.fill(MakeLook(' ', 0));
    row_ = column_ = 0;
  }
  wrap_pending_ = false;
  known_ = true;
}

// Draws the cell at (row, column) and, where an erase or a repeat is
// cheaper than the cells themselves, the run of equal cells it starts;
// returns how many cells it took.
int TerminalWriter::RunDrawn(const Picture& picture, int row, int column, std::string& out) {
  const Look look = picture.looks[static_cast<std::size_t>(row * kColumns + column)];
  int changed = 0;
  const int run = RunLength(picture, row, column, &changed);
  MoveTo(row, column, out);
  SetPen(PenFor(look), out);
  if (run > 1 && Erasable(look)) {
    // An erase paints the current background out to the terminal's edge;
    // one that leaves the cursor behind costs a move on as well.
    std::string erase;
    std::size_t cost = 0;
    if (column + run == picture.columns && !caps_.el.empty() &&
        (picture.columns >= term_columns_ || !(look & kLookColored))) {
      erase = Padded(caps_.el);
      cost = erase.size();
    } else if (!caps_.ech.empty()) {
      erase = PaddedWith(caps_.ech, run);
      cost = erase.size() + Forward(column, column + run).value_or(std::string(8, ' ')).size();
    }
    if (!erase.empty() && cost < static_cast<std::size_t>(changed)) {
      out += erase;
      Mark(row, column, run, look);
      return run;
    }
  }
  if (run > 1) {
    const std::string& glyph = glyph_[ByteOf(look)];
    if (!caps_.rep.empty() && glyph.size() == 1) {
      std::string repeat = PaddedWith(caps_.rep, static_cast<unsigned char>(glyph[0]), run);
      if (repeat.size() < static_cast<std::size_t>(changed)) {
        SetLineSet(line_set_[ByteOf(look)], out);
        out += repeat;
        Mark(row, column, run, look);
        Advance(row, column + run - 1);
        return run;
      }
    }
  }
  Put(row, column, look, out);
  return 1;
}

// Equal looks from (row, column) on, and how many of them differ from what
// the terminal shows.
int TerminalWriter::RunLength(const Picture& picture, int row, int column, int* changed) const {
  const std::size_t base = static_cast<std::size_t>(row * kColumns);
  const Look look = picture.looks[base + static_cast<std::size_t>(column)];
  int length = 0;
  *changed = 0;
  for (int c = column; c < picture.columns && Writable(row, c); ++c, ++length) {
    const std::size_t at = base + static_cast<std::size_t>(c);
    if (picture.looks[at] != look) break;
    if (shown_[at] != look) ++*changed;
  }
  return length;
}

// A blank an erase can make: no underline or reverse to show, and the
// terminal's own background or one the erase takes from the rendition.
bool TerminalWriter::Erasable(Look look) const {
  const std::string& glyph = glyph_[ByteOf(look)];
  if (glyph != " " || line_set_[ByteOf(look)] || (look & (kLookUnderline | kLookReverse))) return false;
  return !(look & kLookColored) || caps_.bce;
}

// A terminal that wraps at once, without the deferred wrap, scrolls when its
// last cell is written: that cell stays as it is.
bool TerminalWriter::Writable(int row, int column) const {
  return !(caps_.am && !caps_.xenl && row == term_rows_ - 1 && column == term_columns_ - 1);
}

void TerminalWriter::Mark(int row, int column, int count, Look look) {
  for (int c = column; c < column + count; ++c) shown_[static_cast<std::size_t>(row * kColumns + c)] = look;
}

void TerminalWriter::Put(int row, int column, Look look, std::string& out) {
  SetLineSet(line_set_[ByteOf(look)], out);
  out += glyph_[ByteOf(look)];
  shown_[static_cast<std::size_t>(row * kColumns + column)] = look;
  Advance(row, column);
}

// Where the terminal's cursor goes after a glyph one cell wide at (row, column).
void TerminalWriter::Advance(int row, int column) {
  wrap_pending_ = false;
  row_ = row;
  column_ = column + 1;
  if (column_ < term_columns_) return;
  if (!caps_.am) {
    column_ = column;  // it stays in the last column
  } else if (caps_.xenl) {
    column_ = column;
    wrap_pending_ = true;
  } else {
    row_ = row + 1;  // never from the last row: Writable keeps that cell
    column_ = 0;
  }
}

// The cheapest of the ways offered; `rewrites`: it writes cells again (and
// so needs the current rendition, not a reset).
struct Way {
  std::string bytes;
  bool rewrites = false;
  void Consider(std::optional<std::string> way, bool rewriting = false) {
    if (way && way->size() < bytes.size()) {
      bytes = std::move(*way);
      rewrites = rewriting;
    }
  }
};

void TerminalWriter::MoveTo(int row, int column, std::string& out) {
  if (!wrap_pending_ && row_ == row && column_ == column) return;
  Way way{PaddedWith(caps_.cup, row, column)};
  if (row_ >= 0 && column_ >= 0) {
    if (!wrap_pending_ && row_ == row) AlongTheRow(row, column, way);
    if (!wrap_pending_ && row_ != row && column_ == column) AlongTheColumn(row, way);
    // From the start of the row: a return, and a line feed to the next row.
    if (!caps_.cr.empty() && (row == row_ || row == row_ + 1)) {
      const std::string start = Padded(caps_.cr) + (row == row_ ? "" : "\n");
      if (auto rest = Rewrite(row, 0, column)) way.Consider(start + *rest, true);
      if (auto rest = Forward(0, column)) way.Consider(start + *rest);
    }
  }
  // Without moving the highlight modes along, the terminal must be out of them.
  if (!way.rewrites && !caps_.msgr && pen_ != kUnknown && (pen_ & kLookAttributes)) SetPen(0, out);
  out += way.bytes;
  row_ = row;
  column_ = column;
  wrap_pending_ = false;
}

void TerminalWriter::AlongTheRow(int row, int column, Way& way) const {
  if (column > column_) {
    way.Consider(Rewrite(row, column_, column), true);
    way.Consider(Forward(column_, column));
  } else {
    const int back = column_ - column;
    if (!caps_.cub1.empty() && back <= kMostSingleStepsBack) {
      std::string steps;
      for (int i = 0; i < back; ++i) steps += Padded(caps_.cub1);
      way.Consider(steps);
    }
    if (!caps_.cub.empty()) way.Consider(PaddedWith(caps_.cub, back));
  }
  if (!caps_.hpa.empty()) way.Consider(PaddedWith(caps_.hpa, column));
}

void TerminalWriter::AlongTheColumn(int row, Way& way) const {
  if (!caps_.vpa.empty()) way.Consider(PaddedWith(caps_.vpa, row));
  if (row > row_ && !caps_.cud.empty()) way.Consider(PaddedWith(caps_.cud, row - row_));
  if (row < row_ && !caps_.cuu.empty()) way.Consider(PaddedWith(caps_.cuu, row_ - row));
}

// A relative move right along a row (nothing when there is none).
std::optional<std::string> TerminalWriter::Forward(int from, int to) const {
  if (to == from) return std::string();
  if (to - from == 1 && !caps_.cuf1.empty()) return Padded(caps_.cuf1);
  if (!caps_.cuf.empty()) return PaddedWith(caps_.cuf, to - from);
  return std::nullopt;
}

// The cells from `from` up to `to` written again as the terminal shows them,
// when the current rendition and character set draw them so.
std::optional<std::string> TerminalWriter::Rewrite(int row, int from, int to) const {
  if (pen_ == kUnknown || line_set_on_ == kUnknownAt) return std::nullopt;
  std::string bytes;
  for (int c = from; c < to; ++c) {
    const Look look = shown_[static_cast<std::size_t>(row * kColumns + c)];
    if (look == kUnknown || PenFor(look) != pen_ || line_set_[ByteOf(look)] != (line_set_on_ == 1))
      return std::nullopt;
    bytes += glyph_[ByteOf(look)];
    if (bytes.size() > kLongestRewrite) return std::nullopt;
  }
  return bytes;
}

// The rendition to draw `look` in: its own, but a plain blank keeps the
// current one where only the background has to change.
Look TerminalWriter::PenFor(Look look) const {
  const Look pen = PenOf(look);
  constexpr Look kShowsOnBlank = kLookUnderline | kLookReverse;
  if (ByteOf(look) != ' ' || (pen & kShowsOnBlank) || pen_ == kUnknown || (pen_ & kShowsOnBlank) ||
      (pen_ & kLookColored) != (pen & kLookColored))
    return pen;
  return (pen_ & ~kLookBgMask) | (pen & kLookBgMask);
}

void TerminalWriter::SetPen(Look want, std::string& out) {
  if (pen_ == want) return;
  std::string sgr;
  Look current = pen_;
  const bool reset = current == kUnknown || (current & kLookAttributes & ~want) != 0 ||
                     ((current & kLookColored) && !(want & kLookColored));
  if (reset) {
    AppendPadded(sgr, caps_.sgr0);
    if ((current == kUnknown || (current & kLookColored)) && !(want & kLookColored))
      AppendPadded(sgr, caps_.op);
    if (sgr0_ends_line_set_) line_set_on_ = 0;
    current = 0;
  }
  for (auto [flag, cap] : {std::pair{kLookBold, &caps_.bold},
                           {kLookBlink, &caps_.blink},
                           {kLookUnderline, &caps_.smul},
                           {kLookReverse, &caps_.rev}})
    if ((want & flag) && !(current & flag)) AppendPadded(sgr, *cap);
  if (want & kLookColored) {
    const bool had = (current & kLookColored) != 0;
    if (!had || FgOf(current) != FgOf(want)) sgr += PaddedWith(caps_.setaf, FgOf(want));
    if (!had || BgOf(current) != BgOf(want)) sgr += PaddedWith(caps_.setab, BgOf(want));
  }
  out += JoinRenditions(sgr);
  pen_ = want;
}

void TerminalWriter::SetLineSet(bool on, std::string& out) {
  const int wanted = on ? 1 : 0;
  if (line_set_on_ == wanted) return;
  AppendPadded(out, on ? caps_.smacs : caps_.rmacs);
  line_set_on_ = wanted;
}

void TerminalWriter::ShowCursor(const Picture& picture, std::string& out) {
  if (!picture.cursor_shown) {
    if (cursor_visible_ != 0) AppendPadded(out, caps_.civis);
    cursor_visible_ = 0;
    // Screen readers and braille displays follow even a hidden cursor: it
    // ends each update where the focus is.
    if (picture.cursor_placed) MoveTo(picture.cursor_row, picture.cursor_column, out);
    return;
  }
  MoveTo(picture.cursor_row, picture.cursor_column, out);
  if (cursor_visible_ != 1) AppendPadded(out, caps_.cnorm);
  cursor_visible_ = 1;
}

}  // namespace pc
