// The terminal device's writer (private to platform/): a model of what the
// terminal shows (each cell, the current rendition, the cursor, the line-
// drawing set) and the bytes that bring it to a new picture: only the cells
// that differ, the cheapest way to each, a rendition only where it changes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/video.h"

namespace pc {

struct Way;
struct Move;

// How a cell is drawn, packed in a word with the code page byte: bits 0-7
// the byte, then the pen. Two equal words look the same on the terminal.
using Look = std::uint32_t;
constexpr Look kLookColored = 1u << 8;  // fg and bg apply; otherwise the terminal's own colours
constexpr int kLookFgShift = 9;         // 4 bits, ANSI numbering
constexpr int kLookBgShift = 13;        // 3 bits, ANSI numbering
constexpr Look kLookBold = 1u << 16;
constexpr Look kLookBlink = 1u << 17;
constexpr Look kLookUnderline = 1u << 18;
constexpr Look kLookReverse = 1u << 19;
constexpr Look kLookPenMask = 0xFFF00u;
constexpr Look kLookBgMask = 7u << kLookBgShift;

constexpr Look MakeLook(std::uint8_t ch, Look pen) { return ch | (pen & kLookPenMask); }
constexpr Look PenOf(Look look) { return look & kLookPenMask; }
constexpr std::uint8_t ByteOf(Look look) { return static_cast<std::uint8_t>(look & 0xFF); }
// A blank shows only its background (and an underline or reverse video):
// its foreground and brightness are dropped, so that blanks that look alike
// compare equal and take whatever rendition the terminal has. It never
// blinks: consoles show blink as a bright background, which the PC never
// does.
constexpr Look PlainBlank(Look look) {
  if (ByteOf(look) != ' ') return look;
  if (look & (kLookUnderline | kLookReverse)) return look & ~kLookBlink;
  return look & (0xFFu | kLookColored | kLookBgMask);
}

// The terminal type's strings and flags the writer chooses among, read once.
struct TerminalCaps {
  std::string cup, hpa, vpa, cuf, cuf1, cub, cub1, cuu, cud, cud1, cr;
  std::string clear, el, ech, rep, csr;
  std::string sgr0, op, setaf, setab, bold, blink, smul, rev;
  std::string smacs, rmacs;
  std::string civis, cnorm;
  bool am = false, xenl = false, bce = false, msgr = false;
  int ncv = 0;

  static TerminalCaps FromTerminfo();
};

// A picture to bring the terminal to: `rows` x `columns` looks (rows of
// kColumns), and where the cursor stands: shown, or hidden there
// (`cursor_placed`), or hidden wherever the drawing left it. `changed_rows`,
// when given, marks the rows whose looks may differ from the last picture's;
// the others are not looked at.
struct Picture {
  const Look* looks = nullptr;
  int rows = 0, columns = 0;
  bool cursor_shown = false;
  int cursor_row = 0, cursor_column = 0;
  bool cursor_placed = false;
  const bool* changed_rows = nullptr;
};

// A parameterised string of the entry, padded as sent, with the length of
// its bytes kept per parameter pair the first time it is asked for: moves
// are compared by their exact cost, and only the one chosen is formatted.
class CostedCap {
 public:
  CostedCap() = default;
  // `p1_limit` x `p2_limit`: the parameters whose lengths are kept (others
  // are formatted to be measured).
  CostedCap(std::string cap, int p1_limit, int p2_limit = 1);
  bool empty() const { return cap_.empty(); }
  std::size_t Length(int p1, int p2 = 0) const;
  std::string Bytes(int p1, int p2 = 0) const;

 private:
  static constexpr int kMostDigits = 11;  // of an int, and one more
  std::string cap_;
  // Where the string prints its parameters as characters or as decimals
  // (each offset by a constant) and does nothing else with them, a length
  // holds for all parameters whose decimals have as many digits.
  bool by_digits_known_ = false;
  std::array<std::optional<int>, 2> decimal_offset_{};  // per parameter printed as a decimal
  int p1_limit_ = 0, p2_limit_ = 0;
  // Each one more than the length; 0: not yet known.
  mutable std::array<std::uint16_t, kMostDigits * kMostDigits> by_digits_{};
  mutable std::vector<std::uint16_t> lengths_;
};

class TerminalWriter {
 public:
  // `glyphs`: each code page byte's bytes on this terminal; `line_set`:
  // which of them are in the line-drawing set.
  void Start(const TerminalCaps& caps, const std::array<std::string, 256>& glyphs,
             const std::array<bool, 256>& line_set);
  // The terminal's size; the picture never reaches past it.
  void SetSize(int rows, int columns);
  // Something else may have written to the terminal: the next update starts
  // with a clear screen and draws everything.
  void Forget();
  // Appends to `out` what brings the terminal from the model to `picture`.
  // The line-drawing set is never left selected after it.
  void Update(const Picture& picture, std::string& out);
  // Whether the terminal shows its cursor, as far as is known.
  bool CursorShown() const { return cursor_visible_ == 1; }

 private:
  static constexpr Look kUnknown = 0xFFFFFFFF;
  static constexpr int kUnknownAt = -1;

  void Repaint(std::string& out);
  int RunDrawn(const Picture& picture, int row, int column, std::string& out);
  int RunLength(const Picture& picture, int row, int column, int* changed) const;
  bool ShowsBlank(std::uint8_t byte) const;
  bool Erasable(Look look) const;
  bool Writable(int row, int column) const;
  void Mark(int row, int column, int count, Look look);
  void Put(int row, int column, Look look, std::string& out);
  void Advance(int row, int column);
  void MoveTo(int row, int column, std::string& out);
  void AlongTheRow(int row, int column, Way& way) const;
  void AlongTheColumn(int row, Way& way) const;
  void FromTheRowStart(int row, int column, Way& way) const;
  bool MovesAsItIs() const;
  void ReadyToMove(std::string& out);
  std::optional<Move> Forward(int from, int to) const;
  std::optional<std::string> Rewrite(int row, int from, int to) const;
  Look PenFor(Look look) const;
  void SetPen(Look pen, std::string& out);
  void SetLineSet(bool on, std::string& out);
  void ShowCursor(const Picture& picture, std::string& out);

  TerminalCaps caps_;
  // The moves and erases, costed without formatting; the fixed ones padded once.
  CostedCap cup_, hpa_, vpa_, cuf_, cub_, cud_, cuu_, ech_, rep_;
  std::string cr_, cud1_, cuf1_, cub1_, el_;
  std::array<std::string, 256> glyph_{};
  std::array<bool, 256> line_set_{};
  bool sgr0_ends_line_set_ = false;

  std::array<Look, kMaxRows * kColumns> shown_{};
  bool known_ = false;
  int known_rows_ = 0, known_columns_ = 0;  // the last picture's, whose rows are all in shown_
  int term_rows_ = 25, term_columns_ = kColumns;
  Look pen_ = kUnknown;
  int line_set_on_ = kUnknownAt;  // 1 selected, 0 not
  int row_ = kUnknownAt, column_ = kUnknownAt;
  bool wrap_pending_ = false;  // written in the last column: only a return or an absolute move is safe
  int cursor_visible_ = kUnknownAt;
};

// SGR sequences side by side (ESC [ a m ESC [ b m) as one (ESC [ a ; b m).
std::string JoinRenditions(const std::string& text);

}  // namespace pc
