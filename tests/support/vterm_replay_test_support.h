// The terminal device's screen output replayed into a terminal emulator
// nobody here wrote (libvterm), and its screen compared with what the PC's
// cells should look like on that terminal type: the glyph (its Unicode one,
// the line-drawing set's, or the ASCII look-alike), the rendition (16 or 8
// colours with bold for bright on 8, the monochrome display's map, the
// terminal's own colours where the PC's are not shown, less what ncv rules
// out), blanks by their background, reverse and underline alone and never
// blinking, the small-terminal notice, the cursor and whether it shows. The
// bytes go through the model of the entry as well.
//
// What libvterm cannot tell, left to the model of the entry (which reads the
// bytes by the entry's own strings):
//  - the line-drawing set's + , - . 0 (it keeps them ASCII) and any byte of
//    acsc past ASCII (it drops bit 7 without UTF-8): such a cell is only
//    counted, its glyph unchecked;
//  - where a terminal without the deferred wrap (am without xenl) stands
//    after its last column (it wraps late): the replay moves it to the next
//    row after a cell drawn there, as such a terminal does;
//  - a line-drawing set that is not the VT100's (ansi's is the PC's own font,
//    selected by SGR 11, with control bytes among its characters): those
//    cells are the model's, and where acsc has control bytes the screen is
//    not compared at all;
//  - the cell in the bottom right corner of such a terminal, which the
//    writer never writes (it would scroll the screen);
//  - a repeat (rep) that stops one short of the last column (it then takes
//    the wrap as pending): repeats are written out before it reads them;
//  - op and mode 9 (it ignores them), and whether the line-drawing set or a
//    highlight mode was on during a move.
#pragma once

#include <pty.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/cell_style.h"
#include "platform/terminal_screen.h"
#include "platform/video.h"
#include "tests/support/entry_model_test_support.h"

struct VTerm;
struct VTermScreen;

namespace pctest {

class VtermReplay {
 public:
  struct Options {
    std::string term;
    bool utf8 = true;
    bool mono_forced = false;  // TOVECFG_MONO
    int rows = 25, columns = 80;
    // Compare libvterm's screen; off where it cannot read the line-drawing
    // set's bytes at all (control bytes in acsc), leaving the model alone.
    bool compare = true;
  };
  explicit VtermReplay(const Options& options);
  ~VtermReplay();
  VtermReplay(const VtermReplay&) = delete;
  VtermReplay& operator=(const VtermReplay&) = delete;

  // Empty once the terminal is open; else why not.
  const std::string& error() const { return error_; }
  // The terminal's new size, taken by the screen at once.
  void Resize(int rows, int columns);
  // Presents `frame` and compares libvterm's screen with it: the cells that
  // do not look as they should, and the model's new faults (empty: none).
  std::vector<std::string> Show(const pc::Frame& frame);

  std::size_t pictures() const { return pictures_; }
  std::size_t bytes() const { return bytes_; }
  std::size_t cells() const { return cells_; }
  std::size_t unchecked_glyphs() const { return unchecked_glyphs_; }
  const EntryModel& model() const { return *model_; }
  // The bytes of the last update, for a failure's report.
  const std::string& last_update() const { return last_update_; }

  // libvterm's callbacks.
  static int OnTermProp(int prop, void* value, void* user);
  static int OnScroll(void* user);
  static int OnDamage(int end_column, void* user);

 private:
  struct Want;
  Want WantFor(std::uint8_t ch, std::uint8_t attr, bool monochrome) const;
  std::string Compare(const Want& want, int row, int column);
  std::string ReadUpdate();
  void ReadLoop();
  void CompareCursor(const pc::Frame& frame, int shown_rows, int shown_columns,
                     std::vector<std::string>& faults);

  Options options_;
  std::string error_;
  int master_ = -1, slave_ = -1;
  std::unique_ptr<pc::TerminalScreen> screen_;
  VTerm* vterm_ = nullptr;
  VTermScreen* vscreen_ = nullptr;
  std::unique_ptr<EntryModel> model_;

  pc::ColorDepth depth_ = pc::ColorDepth::kNone;
  int ncv_ = 0;
  bool has_line_set_ = false, dec_line_set_ = false, wraps_late_ = false, can_hide_cursor_ = false;
  bool has_bold_ = false, has_blink_ = false, has_underline_ = false, has_reverse_ = false;
  std::string acsc_;
  char32_t glyph_[256] = {};  // each byte's Unicode glyph where the terminal shows one, else 0
  bool cursor_visible_ = true;
  bool scrolled_ = false, drew_last_column_ = false;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string received_;
  bool ended_ = false;
  std::thread reader_;
  std::size_t sync_ = 0;
  std::string last_update_;

  std::size_t pictures_ = 0, bytes_ = 0, cells_ = 0, unchecked_glyphs_ = 0, faults_seen_ = 0;
};

}  // namespace pctest
