// The terminal device's screen output (private to platform/): the terminal
// library on the terminal, the PC's colours as colour pairs, code page 437
// as the terminal's glyphs, and each frame sent as the cells that differ
// from what the terminal already shows.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/cell_style.h"
#include "platform/video.h"

struct screen;  // the terminal library's SCREEN

namespace pc {

// DECSCUSR back to the terminal's own cursor.
constexpr std::string_view kCursorShapeReset = "\x1b[0 q";

class TerminalScreen {
 public:
  TerminalScreen(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Starts the terminal library on the terminal as type `term` (nullptr:
  // $TERM); false, with the reason on stderr, when the type is unknown or
  // cannot place the cursor. The library sets its own handlers for the
  // signals still at their default (SIGINT, SIGTERM, SIGTSTP, SIGWINCH), so
  // the device sets its own first.
  bool Open(const char* term);
  bool IsOpen() const { return screen_ != nullptr; }
  // The terminal type's name, once open.
  std::string_view TermName() const;
  // Once the input modes are set (their keypad call sends what Open
  // queued): makes updates single writes and sets up colours and glyphs.
  // `utf8`: the terminal shows Unicode; `mono_forced`: show no colours.
  void Start(bool utf8, bool mono_forced);
  // Ends the terminal library (after Leave); the destructor does it too.
  void Close();

  bool HasColor() const { return depth_ != ColorDepth::kNone && !mono_forced_; }
  // What undoes this output's modes: cursor shape, rendition, cursor, and
  // the normal screen (or a clear where there is no other screen).
  std::string GiveBackBytes() const;

  // Brings the terminal up to `frame`: nothing when its generation was sent
  // already, else the cells that differ from what was sent, the cursor,
  // and a notice when the terminal is smaller than the frame.
  void Present(const Frame& frame);
  // The terminal's size may have changed: take it, and redraw all next time.
  void Resize();
  // Gives the screen back: the cursor's shape reset, the library's modes
  // ended, and the screen cleared where there is no alternate one.
  void Leave();
  // Takes the screen again after Leave; the next Present redraws all of it.
  void Enter();
  // A stop's signal handler gave the terminal back behind the library's
  // back: lets it know, so that its next update sets its modes again.
  void NoteGivenBack();
  // Onto the normal screen, after Leave: its lines go up into the
  // scrollback and the frame's rows above its cursor start it.
  void CarryLinesOver(const Frame& frame);
  void Beep();
  // Bytes straight to the terminal, after whatever the library holds.
  void WriteRaw(std::string_view bytes) const;

 private:
  void PrimeSingleWrites();
  void SetUpColors();
  void SetUpGlyphs();
  short PairFor(CellStyle& style) const;
  void DrawCell(int row, int column, std::uint8_t ch, std::uint8_t attr, bool monochrome);
  void DrawNotice(int frame_rows, int shown_rows, int shown_columns);
  void ShowCursor(const Frame& frame, int shown_rows, int shown_columns);
  void SendCursorState();

  int in_fd_, out_fd_;
  FILE* out_file_ = nullptr;
  FILE* in_file_ = nullptr;
  ::screen* screen_ = nullptr;

  ColorDepth depth_ = ColorDepth::kNone;
  bool few_pairs_ = false;  // 64 pairs: black on black has no pair of its own
  bool mono_forced_ = false;
  bool utf8_ = false;
  bool cursor_shapes_ = false;
  bool alternate_screen_ = false;
  std::array<wchar_t, 256> glyph_{};
  std::array<std::uint32_t, 256> line_glyph_{};  // the library's line-drawing characters

  std::array<std::uint32_t, kMaxRows * kColumns> sent_{};
  bool full_redraw_ = true;
  std::uint64_t sent_generation_ = 0;
  int sent_rows_ = 0;
  bool sent_monochrome_ = false;
  bool cursor_shown_ = false;
  int cursor_visibility_ = -1;  // what curs_set last got; -1 unknown
  std::string_view cursor_shape_sent_;
  std::string_view cursor_shape_wanted_;
};

}  // namespace pc
