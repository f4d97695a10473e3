// The headless device: scripted keys and mouse reports, a virtual clock, and
// the screen readable as text and attributes. Tests drive the PC with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/bios.h"
#include "platform/device.h"
#include "platform/video.h"

namespace pc {

// Thrown when the program waits for input that the script no longer has and
// the virtual clock has run past the idle limit: a test that forgot a key.
struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Headless : public Device {
 public:
  struct Options {
    bool color = true;
    bool mouse = true;
    std::uint64_t start_ms = 9ull * 3600 * 1000;   // 09:00 in the morning
    std::uint64_t idle_limit_ms = 3600ull * 1000;  // an hour of waiting
    // The clock runs and sleeps for real (work without a screen that may
    // wait on another process), from start_ms on.
    bool real_clock = false;
  };
  Headless();
  explicit Headless(Options options);

  // --- the script: each step is delivered when the program waits for input
  // (the keyboard buffer is empty), one step at a time, like a person typing:
  // a program that only looks at an empty buffer once (draining it) does not
  // get the next key; one that keeps looking or blocks does.
  void Key(KeyWord key);
  void Keys(std::initializer_list<KeyWord> keys);
  void Type(std::string_view cp437_text);  // each character as its US key
  // Mouse: buttons held (bit 0 left, 1 right, 2 middle) at a 1-based cell.
  void Mouse(std::uint16_t buttons, int column, int row);
  void Click(int column, int row);       // left press, then release
  void RightClick(int column, int row);  // right press, then release
  // A bracketed paste of `terminal_bytes` (what a terminal sends between the
  // brackets, UTF-8), read as the terminal device reads one; it arrives as
  // keys do, when the keyboard buffer is empty.
  void Paste(std::string_view terminal_bytes);
  // The next step comes only after the program has waited this long.
  void Pause(unsigned ms);
  // Keys typed ahead: straight into the keyboard buffer, now.
  void TypeAhead(KeyWord key);
  // A paste that arrived meanwhile, as TypeAhead: after the keys typed ahead
  // so far, before those that follow.
  void PasteAhead(std::string_view terminal_bytes);
  bool ScriptDone() const { return script_.empty(); }

  // --- the screen (rows and columns from 1)
  std::string Row(int row) const;                           // UTF-8, 80 characters
  std::string RowCp437(int row) const;                      // raw bytes
  std::string Text(int row, int column, int length) const;  // UTF-8
  std::uint8_t Char(int row, int column) const;
  std::uint8_t Attr(int row, int column) const;
  std::string Screen() const;  // every shown row, joined with '\n'

  // --- what else the device saw
  int bells() const { return bells_; }
  const std::vector<unsigned>& tones() const { return tones_; }
  std::uint64_t now_ms() const { return now_ms_; }
  // Where a terminal's hidden cursor went, update after update: each change
  // of the cell (0-based; unset while the PC's cursor shows), in order.
  const std::vector<Focus>& hidden_cursor_cells() const { return hidden_cursor_cells_; }

  // Device
  bool HasColor() const override { return options_.color; }
  bool HasMouse() const override { return options_.mouse; }
  bool RealTime() const override { return false; }
  // Tests read video memory itself; an update notes where the hidden cursor goes.
  void Present() override;
  void WaitInput(int timeout_ms) override;
  void IdlePoll(int timeout_ms) override;
  std::uint64_t NowMs() override;
  void Sleep(unsigned ms) override;
  void Bell() override { ++bells_; }
  void SoundOn(unsigned hz) override { tones_.push_back(hz); }
  void SoundOff() override {}

 private:
  struct Step {
    enum Kind { kKey, kMouse, kPause, kPaste } kind;
    KeyWord key;
    std::uint16_t buttons = 0;
    int column = 0, row = 0;
    unsigned ms = 0;
    std::string pasted{};
  };
  bool Deliver();
  Options options_;
  std::deque<Step> script_;
  std::uint64_t now_ms_;
  std::chrono::steady_clock::time_point started_;
  std::uint64_t idle_ms_ = 0;
  bool looked_since_delivery_ = true;
  int bells_ = 0;
  std::vector<unsigned> tones_;
  std::vector<Focus> hidden_cursor_cells_;
};

// The booted device as a Headless (tests only; throws if it is not one).
Headless& HeadlessDevice();

}  // namespace pc
