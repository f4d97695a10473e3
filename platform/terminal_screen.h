// The terminal device's screen output (private to platform/): the terminal
// type's terminfo entry, the PC's colours and code page 437 as the
// terminal's renditions and glyphs, and each frame sent by the writer as
// the cells that differ from what the terminal shows, in one write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cell_style.h"
#include "platform/output_queue.h"
#include "platform/terminal_families.h"
#include "platform/terminal_writer.h"
#include "platform/video.h"

namespace pc {

// The notice a terminal of term_columns x term_rows shows when the PC's
// screen of frame_rows does not fit: its lines, as wide as the longest,
// wrapped between words to fit `width` x `height` cells (cut where even a
// word does not fit).
std::vector<std::string> SmallTerminalNotice(int term_columns, int term_rows, int frame_rows, int width,
                                             int height);

class TerminalScreen {
 public:
  explicit TerminalScreen(int out_fd) : out_fd_(out_fd), queue_(out_fd) {}
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  // Loads the terminfo entry of `term` (nullptr: $TERM); false, with the
  // reason on stderr, when the type is unknown or cannot place the cursor.
  bool Open(const char* term);
  bool IsOpen() const { return open_; }
  // The terminal type's name, once open.
  std::string_view TermName() const;
  // Sets up colours and glyphs and queues the switch to the program's
  // screen. `utf8`: the terminal shows Unicode; `mono_forced`: no colours.
  void Start(bool utf8, bool mono_forced);
  // Lets go of the terminfo entry (after Leave); the destructor does it too.
  void Close();

  bool HasColor() const { return depth_ != ColorDepth::kNone && !mono_forced_; }
  // Shows the terminal's cursor at the focus while the PC's is hidden.
  void ShowFocus(bool on) { show_focus_ = on; }
  // What undoes this output's modes, for the signal-safe restore: cursor
  // shape, rendition, character set, cursor, and the normal screen (or a
  // clear where there is no other screen).
  std::string GiveBackBytes() const;

  // Brings the terminal up to `frame` in one write: nothing when its
  // generation was sent already (but a queued bell), else the cells that
  // differ, the cursor, and a notice when the terminal is smaller.
  void Present(const Frame& frame);
  // The terminal's size may have changed: take it, and redraw all next time.
  void Resize();
  // Gives the screen back in one write, after what is queued: the cursor's
  // shape, the rendition and the character set reset, the normal screen (or
  // a clear where there is no alternate one).
  void Leave();
  // Takes the screen again after Leave (queued: it goes out with the next
  // update, which redraws all of it).
  void Enter();
  // The signal handler gave the terminal back behind our back: what it
  // shows is not known any more.
  void NoteGivenBack();
  // Onto the normal screen, after Leave: its lines go up into the
  // scrollback and the frame's rows above its cursor start it.
  void CarryLinesOver(const Frame& frame);
  // The bell, in its place among the bytes of the next write.
  void Beep();
  // Bytes for the terminal, after what is queued: with the next write, or
  // at once (waiting a moment for a terminal that takes bytes slowly).
  void Queue(std::string_view bytes) { out_ += bytes; }
  void WriteRaw(std::string_view bytes);
  // Bytes a non-blocking terminal has not taken yet wait; the input wait
  // sends them as it takes them.
  bool OutputWaiting() const { return queue_.Waiting(); }
  void SendWaiting();

 private:
  void ReadSize();
  void SetUpColors();
  void SetUpGlyphs();
  void SetUpPens(bool monochrome);
  std::string TakeBytes() const;
  std::string RenditionReset(bool padded) const;
  void DrawNotice(int frame_rows, int shown_rows, int shown_columns);
  void TakeLooks(const Frame& frame, int shown_rows, int shown_columns, bool notice);
  void PresentOnce(const Frame& frame);
  void Flush(bool update = false);
  void QueueOut(bool update);

  int out_fd_;
  bool open_ = false;
  TerminalCaps caps_;
  TerminalWriter writer_;
  std::string out_;    // what the next write sends
  OutputQueue queue_;  // what the terminal has not taken yet

  ColorDepth depth_ = ColorDepth::kNone;
  bool mono_forced_ = false;
  bool utf8_ = false;
  bool cursor_shapes_ = false;
  bool show_focus_ = false;
  bool alternate_screen_ = false;
  int rows_ = 24, columns_ = kColumns;  // the terminal's

  std::array<Look, 256> pen_{};    // each attribute's pen, for the pens' display
  std::array<bool, 256> blank_{};  // attributes that show no character
  bool pens_monochrome_ = false;
  std::array<Look, kMaxRows * kColumns> looks_{};
  // The cells last turned into looks, and what they were turned with: rows
  // whose cells are the same need not be turned or compared again.
  std::array<std::uint8_t, kVideoRamBytes> looked_cells_{};
  std::array<bool, kMaxRows> changed_rows_{};
  bool looks_stale_ = true;  // the pens or the terminal's size changed
  int looked_rows_ = 0;
  bool looked_notice_ = false;

  bool redraw_ = true;
  std::uint64_t sent_generation_ = 0;
  int sent_rows_ = 0;
  bool sent_monochrome_ = false;
  std::string_view cursor_shape_sent_;
};

}  // namespace pc
