/*
 * Feeds a program scripted input and lets time pass on a clock that moves only when the program
 * waits or sleeps, unless the real clock is chosen. The script calls append steps to one queue,
 * and WaitInput takes at most one step from its front per call, and only while the keyboard buffer
 * is empty. When it has nothing to hand over it advances the clock instead, which uses up pauses
 * and, once the script is empty, counts towards the idle limit. The screen readers take characters
 * and attributes straight from video memory.
 */
#include "platform/headless.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

namespace pc {

Headless::Headless() : Headless(Options{}) {}

Headless::Headless(Options options)
    : options_(options), now_ms_(options.start_ms), started_(std::chrono::steady_clock::now()) {}

std::uint64_t Headless::NowMs() {
  if (!options_.real_clock) return now_ms_;
  auto elapsed = std::chrono::steady_clock::now() - started_;
  return options_.start_ms +
         static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void Headless::Sleep(unsigned ms) {
  if (!options_.real_clock) {
    now_ms_ += ms;
    return;
  }
  // Nanoseconds must stay below one second, hence the split: 1500 ms becomes 1 s and 500000000 ns.
  timespec left{static_cast<std::time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  // An interrupted nanosleep writes the time still to go into left, so the loop sleeps only the
  // rest.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void Headless::Key(KeyWord key) { script_.push_back({Step::kKey, key}); }

void Headless::Keys(std::initializer_list<KeyWord> keys) {
  for (KeyWord key : keys) Key(key);
}

void Headless::Type(std::string_view cp437_text) {
  // The cast keeps codes from 128 up positive where char is signed.
  for (char c : cp437_text) Key(keys::ForChar(static_cast<std::uint8_t>(c)));
}

void Headless::Mouse(std::uint16_t buttons, int column, int row) {
  Step step{Step::kMouse, {}};
  step.buttons = buttons;
  step.column = column;
  step.row = row;
  script_.push_back(step);
}

void Headless::Click(int column, int row) {
  Mouse(1, column, row);
  Mouse(0, column, row);
}

void Headless::RightClick(int column, int row) {
  Mouse(2, column, row);
  Mouse(0, column, row);
}

void Headless::Paste(std::string_view terminal_bytes) {
  Step step{Step::kPaste, {}};
  step.pasted = terminal_bytes;
  script_.push_back(step);
}

void Headless::Pause(unsigned ms) {
  Step step{Step::kPause, {}};
  step.ms = ms;
  script_.push_back(step);
}

void Headless::TypeAhead(KeyWord key) { PushKey(key); }

void Headless::PasteAhead(std::string_view terminal_bytes) {
  PushPaste(KeyDecoder().PasteText(terminal_bytes));
}

bool Headless::Deliver() {
  if (script_.empty() || script_.front().kind == Step::kPause) return false;
  // Copied, because pop_front destroys the step that a reference would point to.
  Step step = script_.front();
  script_.pop_front();
  if (step.kind == Step::kKey) {
    PushKey(step.key);
  } else if (step.kind == Step::kPaste) {
    PushPaste(KeyDecoder().PasteText(step.pasted));
  } else {
    MouseReport(step.buttons, step.column, step.row);
  }
  return true;
}

void Headless::Present() {
  const Focus cell = HiddenCursorCell(VideoFrame(), ScreenRowsShown(), kColumns);
  if (hidden_cursor_cells_.empty() || hidden_cursor_cells_.back() != cell)
    hidden_cursor_cells_.push_back(cell);
}

void Headless::IdlePoll(int timeout_ms) {
  if (!looked_since_delivery_) {
    // The first look after a key went in: a person has not typed again yet.
    looked_since_delivery_ = true;
    Present();
    now_ms_ += static_cast<unsigned>(timeout_ms);
    return;
  }
  WaitInput(timeout_ms);
}

void Headless::WaitInput(int timeout_ms) {
  Present();
  // The buffer is tested first because Deliver removes the step it hands over.
  if (KeysBuffered() == 0 && Deliver()) {
    idle_ms_ = 0;
    looked_since_delivery_ = false;
    return;
  }
  // Nothing to hand over now: the program waits and the clock runs.
  std::uint64_t wait = timeout_ms < 0 ? 1000 : static_cast<std::uint64_t>(timeout_ms);
  if (!script_.empty() && script_.front().kind == Step::kPause) {
    Step& pause = script_.front();
    // A wait never runs past the end of the pause: a pause of 250 ms polled with a timeout of 100
    // takes waits of 100, 100 and 50. A negative timeout uses up the whole pause at once. The step
    // behind it comes with a later call.
    wait = std::min<std::uint64_t>(timeout_ms < 0 ? pause.ms : wait, pause.ms);
    pause.ms -= static_cast<unsigned>(wait);
    if (pause.ms == 0) script_.pop_front();
    now_ms_ += wait;
    return;
  }
  now_ms_ += wait;
  if (script_.empty()) {
    // Blocking waits count 1000 ms each, so the default limit of 3600000 ms is passed on the
    // 3601st in a row.
    idle_ms_ += wait;
    if (idle_ms_ > options_.idle_limit_ms)
      throw ScriptExhausted("the program waits for input the test did not script");
  }
}

std::string Headless::RowCp437(int row) const {
  std::string text(kColumns, ' ');
  for (int c = 1; c <= kColumns; ++c) text[c - 1] = static_cast<char>(CharAt(row, c));
  return text;
}

std::string Headless::Row(int row) const { return Cp437ToUtf8(RowCp437(row)); }

std::string Headless::Text(int row, int column, int length) const {
  // Cut before the conversion, while one byte is still one cell; in UTF-8 a character may take
  // several bytes.
  return Cp437ToUtf8(
      RowCp437(row).substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(length)));
}

std::uint8_t Headless::Char(int row, int column) const { return CharAt(row, column); }
std::uint8_t Headless::Attr(int row, int column) const { return AttrAt(row, column); }

std::string Headless::Screen() const {
  std::string screen;
  for (int r = 1; r <= ScreenRowsShown(); ++r) {
    if (r > 1) screen += '\n';
    screen += Row(r);
  }
  return screen;
}

Headless& HeadlessDevice() {
  auto* headless = dynamic_cast<Headless*>(&CurrentDevice());
  if (!headless) throw std::logic_error("the PC is not running on the headless device");
  return *headless;
}

}  // namespace pc
