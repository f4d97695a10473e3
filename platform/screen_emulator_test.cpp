// The screen output over a randomised sequence of pictures, replayed into an
// independent emulator for every terminal type the end-to-end matrix runs
// (and a few more), each in its locales: every glyph and attribute, boxes,
// text, typing, moves of the cursor and its shapes, writes in the last
// column, the monochrome display, and resizes down past the notice.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/video.h"
#include "tests/support/vterm_replay_test_support.h"

namespace {

constexpr int kPicturesPerRun = 120;

// The lists in the test fill this by position, so the order of the fields matters. `{term, utf8}`
// leaves the monochrome display unforced and the comparison on.
struct TermRun {
  const char* term;
  bool utf8;
  bool mono_forced = false;
  bool compare = true;
};

// The seed: TOVECFG_TEST_SEED when given (to repeat a run), else a new one.
unsigned Seed() {
  // The variable wins whenever it is set, even to an empty text: what does not start with a number
  // reads as seed 0.
  if (const char* text = std::getenv("TOVECFG_TEST_SEED"))
    return static_cast<unsigned>(std::strtoul(text, nullptr, 10));
  return std::random_device{}();
}

// The PC's screen and the changes a program makes to it.
class Pictures {
 public:
  // Blanks every row up to `kMaxRows`, not just those in view, so a later change to 50 rows
  // uncovers cells already set.
  explicit Pictures(unsigned seed) : random_(seed) {
    for (int r = 0; r < pc::kMaxRows; ++r)
      for (int c = 0; c < pc::kColumns; ++c) Set(r, c, ' ', 0x07);
    // `frame_` points into this object's own array, so a copied `Pictures` would still show the
    // cells of the one it came from.
    frame_.cells = cells_.data();
  }

  // The next picture: the first few show every glyph and attribute, the rest
  // are random changes.
  const pc::Frame& Next(int step) {
    if (step < 4) {
      EveryGlyphAndAttribute(step);
    } else {
      // Boxes and text have two of the nine numbers each, the other changes one.
      switch (Pick(9)) {
        case 0: Scatter(); break;
        case 1:
        case 2: Box(); break;
        case 3:
        case 4: Text(); break;
        case 5: Typing(); break;
        case 6: ToTheLastColumn(); break;
        case 7: Cursor(); break;
        default:
          // The mode and the row count change before `Scatter`, whose `Row` then picks from the
          // new height.
          if (Pick(6) == 0) frame_.mono = !frame_.mono;
          if (Pick(4) == 0) frame_.rows = frame_.rows == 25 ? 50 : 25;
          Scatter();
          break;
      }
    }
    // Goes up on every call, even when the random change happened to leave the cells as they were.
    ++frame_.generation;
    return frame_;
  }
  // Gives 0 to n - 1, so n must be at least 1. The test draws its resizes here too, so one seed
  // repeats both the pictures and the sizes.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

 private:
  void Set(int row, int column, int ch, int attr) {
    // A cell is two bytes, the character and then its attribute: column 2 of row 1 is at
    // `kRowBytes` + 4 and + 5.
    cells_[static_cast<std::size_t>(row * pc::kRowBytes + column * 2)] = static_cast<std::uint8_t>(ch);
    cells_[static_cast<std::size_t>(row * pc::kRowBytes + column * 2 + 1)] = static_cast<std::uint8_t>(attr);
  }
  int Row() { return Pick(frame_.rows); }
  int Column() { return Pick(pc::kColumns); }

  void EveryGlyphAndAttribute(int step) {
    for (int i = 0; i < 256; ++i) {
      // At 80 columns the 256 cells take four rows (i = 255 lands in the fourth, column 15), so
      // each step starts four rows lower and leaves the earlier ones standing.
      const int row = i / pc::kColumns + step * 4, column = i % pc::kColumns;
      switch (step) {
        case 0: Set(row, column, i, 0x1E); break;
        case 1: Set(row, column, 'A' + i % 26, i); break;
        case 2: Set(row, column, ' ', i); break;  // blanks of every attribute, blinking ones too
        default: Set(row, column, i, 255 - i); break;
      }
    }
  }
  void Scatter() {
    // Counts down through 0, so 1 to 40 cells change.
    for (int n = Pick(40); n >= 0; --n) Set(Row(), Column(), Pick(256), Pick(256));
  }
  // A window: a frame of lines, single or double, with a shadow of blanks.
  void Box() {
    const int top = Row(), left = Column();
    // Cut off at the screen's edges: with 25 rows, a top of 20 and a pick of 9 give 31, which
    // becomes 24.
    const int bottom = std::min(frame_.rows - 1, top + 2 + Pick(10)),
              right = std::min(pc::kColumns - 1, left + 2 + Pick(40));
    const int attr = Pick(256);
    const bool twin = Pick(2) == 0;
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        int ch = ' ';
        // Corners come first, since they would pass the tests for the edges below as well.
        if ((r == top || r == bottom) && (c == left || c == right)) {
          ch = r == top ? (c == left ? (twin ? 0xC9 : 0xDA) : (twin ? 0xBB : 0xBF))
                        : (c == left ? (twin ? 0xC8 : 0xC0) : (twin ? 0xBC : 0xD9));
        } else if (r == top || r == bottom) {
          ch = twin ? 0xCD : 0xC4;
        } else if (c == left || c == right) {
          ch = twin ? 0xBA : 0xB3;
        } else if (Pick(3) == 0) {
          ch = 0xB0 + Pick(3);
        }
        Set(r, c, ch, attr);
      }
    }
  }
  void Text() {
    const int row = Row(), attr = Pick(256);
    int column = Column();
    for (int n = 1 + Pick(30); n > 0 && column < pc::kColumns; --n, ++column)
      Set(row, column, 0x20 + Pick(95), attr);
  }
  void Typing() {
    const int attr = Pick(256);
    // At the last column the cursor stays put, so further typing overwrites that cell.
    Set(frame_.cursor_row, frame_.cursor_column, Pick(3) == 0 ? ' ' : 'a' + Pick(26), attr);
    frame_.cursor_column = std::min(pc::kColumns - 1, frame_.cursor_column + 1);
  }
  void ToTheLastColumn() {
    const int row = Row(), attr = Pick(256);
    // One to five cells, the last column always among them.
    for (int c = pc::kColumns - 1 - Pick(5); c < pc::kColumns; ++c) Set(row, c, Pick(256), attr);
    // Puts text where a terminal that wraps after the last column would go on writing.
    if (row + 1 < frame_.rows && Pick(2) == 0) Set(row + 1, Pick(3), 'W', attr);
  }
  void Cursor() {
    frame_.cursor_row = Row();
    frame_.cursor_column = Column();
    frame_.cursor_hidden = Pick(3) == 0;
    frame_.cursor_shape = Pick(2) == 0 ? 0x0607 : 0x0407;
  }

  std::mt19937 random_;
  std::array<std::uint8_t, pc::kMaxRows * pc::kRowBytes> cells_{};
  pc::Frame frame_;
};

TEST(ScreenEmulatorTest, EveryTerminalShowsThePicturesAsThePcDoes) {
  const unsigned seed = Seed();
  std::printf("seed %u (TOVECFG_TEST_SEED=%u repeats it)\n", seed, seed);
  // The property is an int, so the top bit is dropped: 0x80000005 is recorded as 5. The printed
  // line has the whole seed.
  RecordProperty("seed", static_cast<int>(seed & 0x7FFFFFFF));
  std::vector<TermRun> runs;
  for (const char* term :
       {"xterm-256color", "xterm", "screen-256color", "tmux-256color", "linux", "vt100", "xterm-mono"})
    for (bool utf8 : {true, false}) runs.push_back({term, utf8});
  for (const char* term : {"vt220", "rxvt-unicode", "screen", "ansi"}) runs.push_back({term, true});
  runs.push_back({"ansi", false, false, false});  // the model alone: acsc has control bytes
  runs.push_back({"xterm-256color", true, true});
  // Rows, then columns. 20 by 60 is too small both ways for a picture of 25 rows, 24 by 90 just
  // one row short.
  constexpr std::array<std::array<int, 2>, 5> kSizes = {{{25, 80}, {30, 100}, {50, 80}, {20, 60}, {24, 90}}};

  std::size_t pictures = 0, bytes = 0, cells = 0;
  for (const TermRun& run : runs) {
    const std::string name =
        std::string(run.term) + (run.utf8 ? " C.UTF-8" : " C") + (run.mono_forced ? " mono" : "");
    SCOPED_TRACE(name + ", seed " + std::to_string(seed));
    pctest::VtermReplay replay({run.term, run.utf8, run.mono_forced, 25, 80, run.compare});
    // A replay that cannot start ends the whole test, not just this run.
    ASSERT_EQ(replay.error(), "");
    // Seeded alike for every run, so all terminals get the same pictures and resizes, and a fault
    // in just one of them points to that terminal.
    Pictures pictures_of_run(seed);
    for (int step = 0; step < kPicturesPerRun; ++step) {
      // The first four pictures keep the starting 25 by 80; after that about one picture in
      // fifteen comes after a resize.
      if (step >= 4 && pictures_of_run.Pick(15) == 0) {
        const auto& size = kSizes[static_cast<std::size_t>(pictures_of_run.Pick(5))];
        replay.Resize(size[0], size[1]);
      }
      const std::vector<std::string> faults = replay.Show(pictures_of_run.Next(step));
      // The first faulty picture ends this run, as later ones build on the same screen; the other
      // terminals still get their turn.
      if (!faults.empty()) {
        ADD_FAILURE() << "picture " << step << ":\n  " << testing::PrintToString(faults) << "\n  its bytes "
                      << testing::PrintToString(replay.last_update().substr(0, 3000));
        break;
      }
    }
    std::printf(
        "%-26s %3zu pictures, %7zu bytes, %6zu cells compared, %4zu glyphs left to the model, %zu strings "
        "and %zu characters read by it\n",
        name.c_str(), replay.pictures(), replay.bytes(), replay.cells(), replay.unchecked_glyphs(),
        replay.model().Strings(), replay.model().Characters());
    pictures += replay.pictures();
    bytes += replay.bytes();
    cells += replay.cells();
  }
  std::printf("%zu terminals: %zu pictures (updates), %zu bytes, %zu cells compared\n", runs.size(), pictures,
              bytes, cells);
}

}  // namespace
