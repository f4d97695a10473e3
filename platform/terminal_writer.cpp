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

// Decimal digits of a value that is not negative.
int DigitsOf(int value) {
  int digits = 1;
  for (; value >= 10; value /= 10) ++digits;
  return digits;
}

// A constant of a parameterised string at `at` ({digits} or 'c'), and its
// end; nothing when there is none.
std::optional<std::pair<int, std::size_t>> ConstantAt(const std::string& cap, std::size_t at) {
  if (cap.compare(at, 1, "'") == 0 && at + 2 < cap.size() && cap[at + 2] == '\'') {
    return std::make_pair(static_cast<int>(static_cast<unsigned char>(cap[at + 1])), at + 3);
  }
  if (cap.compare(at, 1, "{") != 0) return std::nullopt;
  const std::size_t end = cap.find_first_not_of("0123456789", at + 1);
  if (end == std::string::npos || end == at + 1 || end - at > 6 || cap[end] != '}') return std::nullopt;
  return std::make_pair(std::stoi(cap.substr(at + 1, end - at - 1)), end + 1);
}

// Reads a parameterised string as terminfo's stack machine would, where it
// only prints: each parameter pushed (%p1, %p2), perhaps offset by a
// constant (%{n}%+, %'c'%-), and printed at once as a character (%c, always
// one byte) or a decimal (%d); one %i adds one to both from there on. Sets
// the offset of each parameter printed as a decimal (once at most); false
// for any other string. The padding, "$<...>", is the same for all.
bool PrintsParametersOnly(const std::string& cap, std::array<std::optional<int>, 2>& decimal_offset) {
  int increment = 0;
  for (std::size_t at = 0; at < cap.size(); ++at) {
    if (cap[at] != '%') continue;
    if (++at == cap.size()) return false;
    if (cap[at] == '%') continue;
    if (cap[at] == 'i' && increment == 0) {
      increment = 1;
      continue;
    }
    if (cap[at] != 'p' || at + 1 == cap.size() || (cap[at + 1] != '1' && cap[at + 1] != '2')) return false;
    const auto param = static_cast<std::size_t>(cap[at + 1] - '1');
    at += 2;
    int offset = increment;
    if (cap.compare(at, 1, "%") == 0) {
      if (auto constant = ConstantAt(cap, at + 1)) {
        const std::size_t op = constant->second;
        if (cap.compare(op, 2, "%+") == 0) {
          offset += constant->first;
        } else if (cap.compare(op, 2, "%-") == 0) {
          offset -= constant->first;
        } else {
          return false;
        }
        at = op + 2;
      }
    }
    if (cap.compare(at, 2, "%c") == 0) {
      at += 1;
      continue;
    }
    if (cap.compare(at, 2, "%d") != 0 || decimal_offset[param]) return false;
    decimal_offset[param] = offset;
    at += 1;
  }
  return true;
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

CostedCap::CostedCap(std::string cap, int p1_limit, int p2_limit)
    : cap_(std::move(cap)), p1_limit_(p1_limit), p2_limit_(p2_limit) {
  by_digits_known_ = PrintsParametersOnly(cap_, decimal_offset_);
}

std::size_t CostedCap::Length(int p1, int p2) const {
  // The digits each parameter prints with (0: none); a negative one is measured.
  auto digits = [](int p, const std::optional<int>& offset) {
    return !offset ? 0 : p + *offset >= 0 ? DigitsOf(p + *offset) : -1;
  };
  const int digits1 = digits(p1, decimal_offset_[0]), digits2 = digits(p2, decimal_offset_[1]);
  std::uint16_t* kept = nullptr;
  if (by_digits_known_ && digits1 >= 0 && digits2 >= 0) {
    kept = &by_digits_[static_cast<std::size_t>(digits1 * kMostDigits + digits2)];
  } else if (p1 >= 0 && p1 < p1_limit_ && p2 >= 0 && p2 < p2_limit_) {
    if (lengths_.empty()) lengths_.assign(static_cast<std::size_t>(p1_limit_ * p2_limit_), 0);
    kept = &lengths_[static_cast<std::size_t>(p1 * p2_limit_ + p2)];
  }
  if (kept != nullptr && *kept != 0) return *kept - 1u;
  const std::size_t length = Bytes(p1, p2).size();
  if (kept != nullptr && length < 0xFFFF) *kept = static_cast<std::uint16_t>(length + 1);
  return length;
}

std::string CostedCap::Bytes(int p1, int p2) const { return PaddedWith(cap_, p1, p2); }

// A way to move: bytes as they stand, then (where `cap` is set) a
// parameterised string, formatted only for the way chosen.
struct Move {
  std::string lead;
  const CostedCap* cap = nullptr;
  int p1 = 0, p2 = 0;

  std::size_t Cost() const { return lead.size() + (cap != nullptr ? cap->Length(p1, p2) : 0); }
  void AppendTo(std::string& out) const {
    out += lead;
    if (cap != nullptr) out += cap->Bytes(p1, p2);
  }
};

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
                             {&c.cud1, "cud1"},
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
  // Parameters reach the picture's size at most: the columns of a row, the rows of the screen.
  cup_ = CostedCap(caps_.cup, kMaxRows, kColumns);
  hpa_ = CostedCap(caps_.hpa, kColumns);
  vpa_ = CostedCap(caps_.vpa, kMaxRows);
  cuf_ = CostedCap(caps_.cuf, kColumns + 1);
  cub_ = CostedCap(caps_.cub, kColumns + 1);
  cud_ = CostedCap(caps_.cud, kMaxRows + 1);
  cuu_ = CostedCap(caps_.cuu, kMaxRows + 1);
  ech_ = CostedCap(caps_.ech, kColumns + 1);
  rep_ = CostedCap(caps_.rep, 256, kColumns + 1);
  cr_ = Padded(caps_.cr);
  cud1_ = Padded(caps_.cud1);
  cuf1_ = Padded(caps_.cuf1);
  cub1_ = Padded(caps_.cub1);
  el_ = Padded(caps_.el);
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
  // Rows said to be unchanged are skipped only where the model holds the
  // last picture whole.
  const bool every_row = !known_ || picture.changed_rows == nullptr || picture.rows != known_rows_ ||
                         picture.columns != known_columns_;
  if (!known_) Repaint(out);
  for (int r = 0; r < picture.rows; ++r) {
    if (!every_row && !picture.changed_rows[r]) continue;
    for (int c = 0; c < picture.columns;) {
      const std::size_t at = static_cast<std::size_t>(r * kColumns + c);
      if (shown_[at] == picture.looks[at] || !Writable(r, c)) {
        ++c;
        continue;
      }
      c += RunDrawn(picture, r, c, out);
    }
  }
  known_rows_ = picture.rows;
  known_columns_ = picture.columns;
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
    std::optional<Move> erase;
    std::size_t cost = 0;
    if (column + run == picture.columns && !el_.empty() &&
        (picture.columns >= term_columns_ || !(look & kLookColored))) {
      erase = Move{el_};
      cost = el_.size();
    } else if (!ech_.empty()) {
      erase = Move{"", &ech_, run};
      const std::optional<Move> on = Forward(column, column + run);
      cost = erase->Cost() + (on ? on->Cost() : 8);
    }
    if (erase && cost < static_cast<std::size_t>(changed)) {
      erase->AppendTo(out);
      Mark(row, column, run, look);
      return run;
    }
  }
  if (run > 1) {
    const std::string& glyph = glyph_[ByteOf(look)];
    if (!rep_.empty() && glyph.size() == 1) {
      const int byte = static_cast<unsigned char>(glyph[0]);
      if (rep_.Length(byte, run) < static_cast<std::size_t>(changed)) {
        SetLineSet(line_set_[ByteOf(look)], out);
        out += rep_.Bytes(byte, run);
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

// Whether the byte shows as a space on this terminal.
bool TerminalWriter::ShowsBlank(std::uint8_t byte) const { return glyph_[byte] == " " && !line_set_[byte]; }

// A blank an erase can make: no underline or reverse to show, and the
// terminal's own background or one the erase takes from the rendition.
bool TerminalWriter::Erasable(Look look) const {
  if (!ShowsBlank(ByteOf(look)) || (look & (kLookUnderline | kLookReverse))) return false;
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

// The cheapest of the ways offered, by their cost in bytes; `moves`: it
// sends a move (rather than only writing again the cells on the way).
struct Way {
  Move move;
  std::size_t cost = 0;
  bool moves = true;

  explicit Way(Move first) : move(std::move(first)), cost(move.Cost()) {}
  void Consider(std::optional<Move> way, bool moving = true) {
    if (!way) return;
    const std::size_t way_cost = way->Cost();
    if (way_cost < cost) {
      move = std::move(*way);
      cost = way_cost;
      moves = moving;
    }
  }
  void Consider(std::optional<std::string> bytes, bool moving = true) {
    if (bytes) Consider(Move{std::move(*bytes)}, moving);
  }
};

void TerminalWriter::MoveTo(int row, int column, std::string& out) {
  if (!wrap_pending_ && row_ == row && column_ == column) return;
  Way way{Move{"", &cup_, row, column}};
  if (row_ >= 0 && column_ >= 0) {
    if (!wrap_pending_ && row_ == row) AlongTheRow(row, column, way);
    if (!wrap_pending_ && row_ != row && column_ == column) AlongTheColumn(row, way);
    FromTheRowStart(row, column, way);
  }
  if (way.moves) ReadyToMove(out);
  way.move.AppendTo(out);
  row_ = row;
  column_ = column;
  wrap_pending_ = false;
}

// Whether a move may go out as the terminal is: the line-drawing set known
// to be off, and the rendition one the entry lets the cursor move in.
bool TerminalWriter::MovesAsItIs() const {
  if (line_set_on_ != 0 || pen_ == kUnknown) return false;
  return caps_.msgr || !(pen_ & kLookAttributes);
}

// A move goes out with the line-drawing set off, and without moving the
// highlight modes along, the terminal must be out of them. (A way that
// rewrites cells after a move is only offered where nothing need change.)
void TerminalWriter::ReadyToMove(std::string& out) {
  if (!caps_.msgr && (pen_ == kUnknown || (pen_ & kLookAttributes))) SetPen(0, out);
  SetLineSet(false, out);
}

// From the start of the row: a return, and a step down to the next row.
void TerminalWriter::FromTheRowStart(int row, int column, Way& way) const {
  if (cr_.empty() || (row != row_ && (row != row_ + 1 || cud1_.empty()))) return;
  const std::string start = cr_ + (row == row_ ? "" : cud1_);
  if (MovesAsItIs())
    if (auto rest = Rewrite(row, 0, column)) way.Consider(start + *rest);
  if (auto rest = Forward(0, column)) {
    rest->lead.insert(0, start);
    way.Consider(std::move(rest));
  }
}

void TerminalWriter::AlongTheRow(int row, int column, Way& way) const {
  if (column > column_) {
    way.Consider(Rewrite(row, column_, column), false);
    way.Consider(Forward(column_, column));
  } else {
    const int back = column_ - column;
    if (!cub1_.empty() && back <= kMostSingleStepsBack) {
      std::string steps;
      for (int i = 0; i < back; ++i) steps += cub1_;
      way.Consider(Move{std::move(steps)});
    }
    if (!cub_.empty()) way.Consider(Move{"", &cub_, back});
  }
  if (!hpa_.empty()) way.Consider(Move{"", &hpa_, column});
}

void TerminalWriter::AlongTheColumn(int row, Way& way) const {
  if (!vpa_.empty()) way.Consider(Move{"", &vpa_, row});
  if (row == row_ + 1 && !cud1_.empty()) way.Consider(Move{cud1_});
  if (row > row_ && !cud_.empty()) way.Consider(Move{"", &cud_, row - row_});
  if (row < row_ && !cuu_.empty()) way.Consider(Move{"", &cuu_, row_ - row});
}

// A relative move right along a row (nothing when there is none).
std::optional<Move> TerminalWriter::Forward(int from, int to) const {
  if (to == from) return Move{};
  if (to - from == 1 && !cuf1_.empty()) return Move{cuf1_};
  if (!cuf_.empty()) return Move{"", &cuf_, to - from};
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

// The rendition to draw `look` in: its own, but a blank never blinks, and a
// plain one keeps the current rendition where only the background has to
// change (and the current one does not blink either).
Look TerminalWriter::PenFor(Look look) const {
  Look pen = PenOf(look);
  if (!ShowsBlank(ByteOf(look))) return pen;
  pen &= ~kLookBlink;
  constexpr Look kShowsOnBlank = kLookUnderline | kLookReverse;
  if ((pen & kShowsOnBlank) || pen_ == kUnknown || (pen_ & (kShowsOnBlank | kLookBlink)) ||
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
    // A reset that does not end the set with the entry's own rmacs may or
    // may not have ended it: the next cell says which it wants.
    line_set_on_ = sgr0_ends_line_set_ ? 0 : kUnknownAt;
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
