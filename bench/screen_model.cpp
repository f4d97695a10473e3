/*
 * Rebuilds the picture a terminal shows from the bytes a program sends it, and works out how few
 * bytes would turn one such picture into another. Feed splits the stream into controls, escape
 * sequences and glyphs, whose handlers move one shared cursor, change the current pen and fill
 * cells. Cells are stored in a normal form, so plain comparison tells whether two look alike.
 * MinimumBytes then walks two pictures in row order and adds up cursor moves, rendition changes
 * and glyphs, using the same pen and erase rules as the model.
 */
#include "bench/screen_model.h"

#include <algorithm>
#include <cstdlib>

namespace bench {
namespace {

// A missing parameter and a 0 both give the fallback, so ESC [ H and ESC [ 0 ; 0 H go to the same
// place as ESC [ 1 ; 1 H.
int Param(const std::vector<int>& params, std::size_t i, int fallback) {
  return i < params.size() && params[i] > 0 ? params[i] : fallback;
}

// An empty field becomes 0 and keeps its position: "5;;7" gives 5, 0, 7. Empty text still gives a
// single 0, which is why a bare ESC [ m reaches Sgr as a reset.
std::vector<int> Numbers(const std::string& text) {
  std::vector<int> numbers;
  std::size_t at = 0;
  while (at <= text.size()) {
    std::size_t end = text.find(';', at);
    if (end == std::string::npos) end = text.size();
    numbers.push_back(end > at ? std::atoi(text.substr(at, end - at).c_str()) : 0);
    at = end + 1;
  }
  return numbers;
}

// A blank shows only its background (and an underline or reverse video):
// its foreground, brightness and blinking are invisible and left out, so
// that two blanks that look alike compare equal.
Cell Normalised(Cell cell) {
  if (cell.glyph == " " && !cell.pen.underline && !cell.pen.reverse) cell.pen = Pen{-1, cell.pen.bg};
  return cell;
}

// The rendition a cell can be written in from `current`: a blank takes the
// current one with its background.
Pen NeededPen(const Pen& current, const Cell& want) {
  if (want.glyph != " " || want.pen.underline || want.pen.reverse) return want.pen;
  // Bold, blinking and foreground stay as they are because they do not show on a blank; a blank on
  // the current background thus costs no SGR sequence, unless underline or reverse video must go
  // off.
  Pen pen = current;
  pen.bg = want.pen.bg;
  pen.underline = pen.reverse = false;
  return pen;
}

int Digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// ESC [ n X with n left out when it is 1.
long CsiCost(int n) { return n == 1 ? 3 : 3 + Digits(n); }

// Bytes of the SGR parameter that sets a colour (3x/9x/38;5;n, 4x/10x/48;5;n).
long ColorCost(int color, bool background) {
  if (color < 0 || color < 8) return 2;       // 39/49, 3x/4x
  if (color < 16) return background ? 3 : 2;  // 10x, 9x
  return 5 + Digits(color);
}

// The cheapest SGR sequence from one rendition to another (0 when equal).
long RenditionCost(const Pen& from, const Pen& to) {
  if (from == to) return 0;
  std::vector<long> params;
  // Attributes are switched off by a full reset here, so whatever should stay on, colours
  // included, is paid for again from an empty pen.
  const bool off = (from.bold && !to.bold) || (from.blink && !to.blink) ||
                   (from.underline && !to.underline) || (from.reverse && !to.reverse);
  Pen base = from;
  if (off) {
    params.push_back(1);  // 0: everything off, then what stays on again
    base = Pen{};
  }
  for (auto [want, had] : {std::pair{to.bold, base.bold},
                           {to.blink, base.blink},
                           {to.underline, base.underline},
                           {to.reverse, base.reverse}})
    if (want && !had) params.push_back(1);
  if (to.fg != base.fg) params.push_back(ColorCost(to.fg, false));
  if (to.bg != base.bg) params.push_back(ColorCost(to.bg, true));
  // ESC, [ and m make 3 bytes, and there is one semicolon fewer than parameters. Turning on bold
  // with foreground 1 is 3 + 1 + (1 + 2) = 7 bytes, as in ESC [ 1 ; 3 1 m.
  long cost = 3 + static_cast<long>(params.size()) - 1;
  for (long p : params) cost += p;
  return cost;
}

// The cheapest move from (row, column) to (to_row, to_column) on `picture`
// (the cells between, when rewriting them costs fewer bytes).
long MoveCost(const Picture& picture, int row, int column, int to_row, int to_column, const Pen& pen) {
  if (row == to_row && column == to_column) return 0;
  // Price of going right within a row: rewrite the cells passed over or skip them with ESC [ n C,
  // whichever is less. Three plain cells in the current pen cost 3 bytes against 4 for the
  // sequence.
  auto forward = [&](int r, int from, int to) {
    long rewrite = 0;
    for (int c = from; c < to && rewrite < 16; ++c) {
      const Cell& cell = picture.at(r, c);
      // A cell that needs another pen or comes from the line-drawing set cannot simply be
      // rewritten. The 16 exceeds the dearest CsiCost, which is 6, so it rules rewriting out and
      // also ends the loop.
      rewrite +=
          NeededPen(pen, cell) == pen && cell.glyph[0] != '\x0e' ? static_cast<long>(cell.glyph.size()) : 16;
    }
    return std::min(rewrite, CsiCost(to - from));
  };
  long best = 4 + Digits(to_row + 1) + Digits(to_column + 1);  // ESC [ r ; c H
  // A negative position means the cursor's place is unknown, so no relative move can be priced and
  // the absolute one stands.
  if (row < 0 || column < 0) return best;
  if (row == to_row) {
    best = std::min(best, 3L + Digits(to_column + 1));  // ESC [ c G
    if (to_column > column) best = std::min(best, forward(row, column, to_column));
    // Going left can also be done with backspaces at one byte each: two columns cost 2 bytes that
    // way and 4 as ESC [ 2 D.
    if (to_column < column)
      best = std::min(best, std::min(CsiCost(column - to_column), 1L * (column - to_column)));
    // A carriage return for one byte, then forward from column 0.
    best = std::min(best, 1 + (to_column > 0 ? forward(row, 0, to_column) : 0));
  } else if (column == to_column) {
    best = std::min(best, 3L + Digits(to_row + 1));  // ESC [ r d
    best = std::min(best, CsiCost(std::abs(to_row - row)));
  }
  // Carriage return and line feed, two bytes, then forward along the new row.
  if (to_row == row + 1) best = std::min(best, 2 + (to_column > 0 ? forward(to_row, 0, to_column) : 0));
  return best;
}

}  // namespace

// Cells lie row after row in one vector. The lowest row a line feed can reach starts as the last
// one, until ESC [ r changes it.
ScreenModel::ScreenModel(int rows, int columns) {
  shown_.rows = rows;
  shown_.columns = columns;
  shown_.cells.assign(static_cast<std::size_t>(rows * columns), Cell{});
  bottom_ = rows - 1;
}

// There is no bounds check: callers keep the row and column within the picture, as the clamps in
// Csi and EraseCells do.
Cell& ScreenModel::at(int row, int column) {
  return shown_.cells[static_cast<std::size_t>(row * shown_.columns + column)];
}

// Blanks the columns from `from` up to but not including `to`. The range is clipped to the row, so
// a count larger than the rest of the row is harmless; the cursor is not touched.
void ScreenModel::EraseCells(int row, int from, int to) {
  Cell blank;
  blank.pen.bg = shown_.pen.bg;  // an erase takes the background colour (bce)
  for (int c = std::max(from, 0); c < std::min(to, shown_.columns); ++c) at(row, c) = Normalised(blank);
}

// An unfinished sequence or UTF-8 character waits in pending_, which outlives the call, so the
// caller may cut the stream at any byte.
void ScreenModel::Feed(std::string_view bytes) {
  for (char byte : bytes) {
    if (pending_.empty()) {
      auto u = static_cast<unsigned char>(byte);
      if (byte == '\x1b' || u >= 0x80) {
        pending_ = byte;
      } else if (u < 0x20 || u == 0x7F) {
        Control(byte);
      } else {
        Print(std::string(1, byte));
      }
      continue;
    }
    pending_ += byte;
    if (pending_[0] != '\x1b') {  // UTF-8
      auto lead = static_cast<unsigned char>(pending_[0]);
      // The lead byte alone gives the length of the character: 4 from 0xF0, 3 from 0xE0, otherwise
      // 2.
      std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (pending_.size() >= length) {
        Print(pending_);
        pending_.clear();
      }
      continue;
    }
    if (pending_.size() == 2) {
      // These second bytes open a longer sequence; with any other one the escape is complete after
      // two bytes.
      if (byte == '[' || byte == ']' || byte == '(' || byte == ')' || byte == ' ' || byte == '#') continue;
      Escape(byte);
      pending_.clear();
    } else if (pending_[1] == '[') {
      // A byte from 0x40 to 0x7E ends the sequence. For ESC [ 1 ; 5 H, six bytes, the substr drops
      // the first two and the last and passes on "1;5".
      if (byte >= 0x40 && byte <= 0x7E) {
        Csi(byte, pending_.substr(2, pending_.size() - 3));
        pending_.clear();
      }
    } else if (pending_[1] == ']') {
      if (byte == '\a' || pending_.ends_with("\x1b\\")) pending_.clear();
    } else {
      // The third byte names the character set: '0' selects line drawing for G0 or G1, anything
      // else turns it off. After a space or # the byte is just consumed.
      if (pending_[1] == '(') line_set_g0_ = byte == '0';
      if (pending_[1] == ')') line_set_g1_ = byte == '0';
      pending_.clear();
    }
  }
}

void ScreenModel::Control(char byte) {
  switch (byte) {
    case '\r': shown_.cursor_column = 0; break;
    case '\n':
      if (shown_.cursor_row < bottom_) ++shown_.cursor_row;
      break;
    case '\b':
      if (shown_.cursor_column > 0) --shown_.cursor_column;
      break;
    case '\x0e': shifted_out_ = true; break;
    case '\x0f': shifted_out_ = false; break;
    // Other controls, the bell for instance, return early and so leave a pending wrap in force.
    default: return;
  }
  wrap_pending_ = false;
}

void ScreenModel::Escape(char final) {
  if (final == '7') {
    saved_row_ = shown_.cursor_row;
    saved_column_ = shown_.cursor_column;
  } else if (final == '8') {
    shown_.cursor_row = saved_row_;
    shown_.cursor_column = saved_column_;
  }
}

void ScreenModel::Csi(char final, const std::string& raw) {
  const bool private_mode = !raw.empty() && (raw[0] == '?' || raw[0] == '>' || raw[0] == '=');
  const std::vector<int> p = Numbers(private_mode ? raw.substr(1) : raw);
  int& row = shown_.cursor_row;
  int& column = shown_.cursor_column;
  const int last_row = shown_.rows - 1, last_column = shown_.columns - 1;
  // Repeating a glyph continues printing where the last one stopped, so after a glyph in the last
  // column it still has to wrap; the other sequences drop the pending wrap.
  if (final != 'b') wrap_pending_ = false;
  if (private_mode) {
    for (int mode : p) {
      if (mode == 25) shown_.cursor_shown = final == 'h';
      // Acts only on a real switch. A second ESC [ ? 1 0 4 9 h would otherwise save the alternate
      // screen over the main one.
      if (mode == 1049 && (final == 'h') != alternate_) {
        alternate_ = final == 'h';
        if (alternate_) {
          saved_main_ = shown_;
          for (int r = 0; r < shown_.rows; ++r) EraseCells(r, 0, shown_.columns);
        } else {
          shown_.cells = saved_main_.cells;
        }
      }
    }
    return;
  }
  switch (final) {
    case 'H':
    case 'f':
      row = std::clamp(Param(p, 0, 1) - 1, 0, last_row);
      column = std::clamp(Param(p, 1, 1) - 1, 0, last_column);
      break;
    case 'A': row = std::max(row - Param(p, 0, 1), 0); break;
    case 'B': row = std::min(row + Param(p, 0, 1), last_row); break;
    case 'C': column = std::min(column + Param(p, 0, 1), last_column); break;
    case 'D': column = std::max(column - Param(p, 0, 1), 0); break;
    case 'G': column = std::clamp(Param(p, 0, 1) - 1, 0, last_column); break;
    case 'd': row = std::clamp(Param(p, 0, 1) - 1, 0, last_row); break;
    case 'K': {
      const int mode = p.empty() ? 0 : p[0];
      // Mode 0 erases from the cursor to the end, mode 1 from the start through the cursor's own
      // cell, mode 2 the whole row.
      EraseCells(row, mode == 0 ? column : 0, mode == 1 ? column + 1 : shown_.columns);
      break;
    }
    case 'J': {
      const int mode = p.empty() ? 0 : p[0];
      if (mode == 0) EraseCells(row, column, shown_.columns);
      if (mode == 1) EraseCells(row, 0, column + 1);
      // The cursor's row was handled above for modes 0 and 1; this loop takes the whole rows below
      // or above it, or all rows from mode 2 on.
      for (int r = 0; r < shown_.rows; ++r)
        if ((mode == 0 && r > row) || (mode == 1 && r < row) || mode >= 2) EraseCells(r, 0, shown_.columns);
      break;
    }
    case 'X': EraseCells(row, column, column + Param(p, 0, 1)); break;
    case 'b':
      for (int i = Param(p, 0, 1); i > 0; --i) Print(last_glyph_);
      break;
    case 'm': Sgr(p); break;
    case 'r':
      top_ = std::clamp(Param(p, 0, 1) - 1, 0, last_row);
      // Without a second parameter the region reaches the last row, so a bare ESC [ r restores the
      // full screen. Setting the region also sends the cursor home.
      bottom_ = std::clamp(Param(p, 1, shown_.rows) - 1, 0, last_row);
      row = column = 0;
      break;
    default: break;
  }
}

void ScreenModel::Sgr(const std::vector<int>& p) {
  Pen& pen = shown_.pen;
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int n = p[i];
    if (n == 0) pen = Pen{};
    if (n == 1) pen.bold = true;
    if (n == 22) pen.bold = false;
    if (n == 4) pen.underline = true;
    if (n == 24) pen.underline = false;
    if (n == 5) pen.blink = true;
    if (n == 25) pen.blink = false;
    if (n == 7) pen.reverse = true;
    if (n == 27) pen.reverse = false;
    if (n >= 30 && n <= 37) pen.fg = n - 30;
    if (n >= 90 && n <= 97) pen.fg = n - 90 + 8;
    if (n == 39) pen.fg = -1;
    if (n >= 40 && n <= 47) pen.bg = n - 40;
    if (n >= 100 && n <= 107) pen.bg = n - 100 + 8;
    if (n == 49) pen.bg = -1;
    if ((n == 38 || n == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (n == 38 ? pen.fg : pen.bg) = p[i + 2];
      // Skips the two parameters just used; in 38;5;7 they would otherwise be read as blinking and
      // reverse video.
      i += 2;
    }
  }
}

// Wrapping is deferred: a glyph in the last column leaves the cursor there and sets wrap_pending_,
// and the next glyph moves to the following row first. A full row therefore does not move the
// cursor down by itself.
void ScreenModel::Print(const std::string& glyph) {
  if (wrap_pending_) {
    shown_.cursor_column = 0;
    if (shown_.cursor_row < bottom_) ++shown_.cursor_row;
    wrap_pending_ = false;
  }
  const bool line_set = shifted_out_ ? line_set_g1_ : line_set_g0_;
  Cell& cell = at(shown_.cursor_row, shown_.cursor_column);
  // The \x0e mark keeps a line-drawing glyph distinct from the letter with the same byte.
  // last_glyph_ is kept without it, since a repeat adds the mark again from the current set.
  cell.glyph = line_set ? "\x0e" + glyph : glyph;
  cell.pen = shown_.pen;
  cell = Normalised(cell);
  last_glyph_ = glyph;
  if (shown_.cursor_column + 1 < shown_.columns) {
    ++shown_.cursor_column;
  } else {
    wrap_pending_ = true;
  }
}

// Compares cell by cell in storage order; cells beyond the shorter picture are not counted.
int ChangedCells(const Picture& before, const Picture& after) {
  int changed = 0;
  for (std::size_t i = 0; i < after.cells.size() && i < before.cells.size(); ++i)
    if (!(before.cells[i] == after.cells[i])) ++changed;
  return changed;
}

// Both pictures need the same size, as cells are looked up in both by the same row and column.
// Changes are taken from top left to bottom right, without trying other orders.
long MinimumBytes(const Picture& before, const Picture& after) {
  long bytes = 0;
  int row = before.cursor_row, column = before.cursor_column;
  Pen pen = before.pen;
  // The screen as it stands partway through the update, so that MoveCost prices rewriting the
  // cells shown at that moment.
  Picture now = before;
  for (int r = 0; r < after.rows; ++r) {
    for (int c = 0; c < after.columns;) {
      const Cell& want = after.at(r, c);
      if (before.at(r, c) == want) {
        ++c;
        continue;
      }
      const Pen needed = NeededPen(pen, want);
      // The move is priced with the old pen because it comes before the SGR sequence: cells
      // rewritten on the way are written in the old rendition.
      bytes += MoveCost(now, row, column, r, c, pen) + RenditionCost(pen, needed);
      pen = needed;
      // The run of equal cells this one starts: written, repeated (ESC [ n b
      // after the first) or, when blank, erased (ESC [ K to the row's end,
      // ESC [ n X elsewhere, the cursor staying).
      int run = 0;
      // Counts just the run's changed cells, so a repeat or erase must beat writing those alone,
      // not the whole run.
      long literal = 0;
      while (c + run < after.columns && after.at(r, c + run) == want) {
        if (!(before.at(r, c + run) == want)) literal += static_cast<long>(want.glyph.size());
        ++run;
      }
      const std::string bare = want.glyph[0] == '\x0e' ? want.glyph.substr(1) : want.glyph;
      long best = static_cast<long>(bare.size());  // the first cell alone
      int taken = 1;
      bool cursor_stays = false;
      if (run > 1) {
        const bool blank = bare == " " && !want.pen.underline && !want.pen.reverse;
        // Ten changed '=' cost 10 bytes written out, but 1 + 4 = 5 as one glyph and ESC [ 9 b. Ten
        // blanks reaching the row's end cost 3 with ESC [ K.
        std::vector<std::pair<long, bool>> ways = {{literal, false}};
        if (bare.size() == 1) ways.push_back({1 + CsiCost(run - 1), false});
        if (blank && c + run == after.columns) ways.push_back({3, true});
        if (blank) ways.push_back({CsiCost(run), true});
        // Pairs compare by cost, then by the flag, so on equal cost the way that leaves the cursor
        // after the run wins over the erase.
        auto cheapest = *std::min_element(ways.begin(), ways.end());
        // When nothing beats writing, a single cell is taken; the next one in the run then adds no
        // move or rendition cost.
        if (cheapest.first < literal) {
          best = cheapest.first;
          taken = run;
          cursor_stays = cheapest.second;
        }
      }
      bytes += best;
      for (int i = 0; i < taken; ++i) now.cells[static_cast<std::size_t>(r * now.columns + c + i)] = want;
      row = r;
      // After an erase the cursor is still at the run's start, and the next move is priced from
      // there.
      column = cursor_stays ? c : c + taken;
      c += taken;
    }
  }
  // The cursor ends where the terminal's ends, shown or not: a hidden one
  // on the focus costs its move as a shown one does.
  bytes += MoveCost(now, row, column, after.cursor_row, after.cursor_column, pen);
  if (after.cursor_shown != before.cursor_shown) bytes += 6;  // ESC [ ? 2 5 h/l
  return bytes;
}

}  // namespace bench
