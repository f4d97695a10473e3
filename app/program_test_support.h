// Whole-program runs on a headless PC that keeps the screen as it stood
// each time the program asked for the next scripted key or click, and
// during each delay, so a test can read every screen the user saw.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/program_state.h"
#include "app/startup.h"
#include "platform/bios.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "tests/support/scratch_pc_test_support.h"

// One screen as it stood: 25 rows of character and attribute bytes.
struct Shot {
  std::vector<std::uint8_t> cells;
  bool cursor_hidden = false;
  pc::Focus hidden_cursor;  // where a terminal's hidden cursor goes; unset while the PC's shows

  std::uint8_t Char(int row, int column) const { return cells[Index(row, column)]; }
  std::uint8_t Attr(int row, int column) const { return cells[Index(row, column) + 1]; }
  // Code page 437 text of `length` cells from (row, column).
  std::string Text(int row, int column, int length) const {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(Char(row, c));
    return text;
  }
  std::string Row(int row) const { return Text(row, 1, 80); }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * 160 + (column - 1) * 2);
  }
};

inline Shot TakeShot() {
  const std::uint8_t* ram = pc::VideoRamView();
  return {std::vector<std::uint8_t>(ram, ram + 25 * 160), pc::CursorHidden(),
          pc::HiddenCursorCell(pc::VideoFrame(), 25, pc::kColumns)};
}

class ProgramPc : public pc::Headless {
 public:
  using pc::Headless::Headless;

  void WaitInput(int timeout_ms) override {
    bool idle = pc::KeysBuffered() == 0 && !pc::MouseReportArrived();
    Shot now = idle ? TakeShot() : Shot{};
    pc::Headless::WaitInput(timeout_ms);
    if (idle && (pc::KeysBuffered() > 0 || pc::MouseReportArrived())) asked_.push_back(std::move(now));
  }
  void Sleep(unsigned ms) override {
    delays_.push_back({ms, TakeShot()});
    if (ms == typed_delay_ms_) {
      for (pc::KeyWord key : typed_during_delay_) pc::PushKey(key);
      typed_during_delay_.clear();
    }
    pc::Headless::Sleep(ms);
  }

  // Screens at the moments the program took scripted step 0, 1, ...
  const std::vector<Shot>& asked() const { return asked_; }
  struct Delay {
    unsigned ms;
    Shot shot;  // the screen when the delay began
  };
  const std::vector<Delay>& delays() const { return delays_; }
  // A key the user types while the program sits in its next delay of `ms`.
  void TypeDuringDelay(unsigned ms, pc::KeyWord key) {
    typed_delay_ms_ = ms;
    typed_during_delay_.push_back(key);
  }

 private:
  std::vector<Shot> asked_;
  std::vector<Delay> delays_;
  unsigned typed_delay_ms_ = 0;
  std::vector<pc::KeyWord> typed_during_delay_;
};

// The main bar's item whose selection bar is shown (1 to 8), 0 for none or
// several.
inline int HighlightedItem(const Shot& shot) {
  constexpr int kFirstColumns[] = {3, 11, 23, 34, 44, 52, 58, 65};
  constexpr std::uint8_t kSelectionAttr = 0x5F;
  int found = 0;
  for (int i = 0; i < 8; ++i) {
    if (shot.Attr(2, kFirstColumns[i]) != kSelectionAttr) continue;
    if (found) return 0;
    found = i + 1;
  }
  return found;
}

inline std::string Padded(std::string_view text, std::size_t width) {
  std::string padded(text);
  padded.resize(std::max(width, padded.size()), ' ');
  return padded;
}

// A fresh headless PC in a fresh current directory, PATH unset.
class ProgramTest : public ScratchPcTest {
 protected:
  void SetUp() override { BootOn(std::make_unique<ProgramPc>()); }

  ProgramPc& device() { return dynamic_cast<ProgramPc&>(pc::HeadlessDevice()); }
  // The whole program to its end; its exit code, -1 if it never halted.
  int Run(const std::vector<std::string>& parameters = {}) {
    return pc::RunUntilHalt([&] { TovecfgMain(parameters); });
  }
  const Shot& Asked(std::size_t step) {
    const auto& asked = device().asked();
    if (step >= asked.size())
      throw std::out_of_range("the program never asked for step " + std::to_string(step));
    return asked[step];
  }
};
