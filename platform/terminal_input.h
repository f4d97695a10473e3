// The terminal device's input (private to platform/): the terminal's raw
// modes, its bytes decoded into keys and mouse reports, the Esc delay, and
// delivery to the keyboard buffer and the mouse driver with a bounded
// type-ahead behind a full buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/bios.h"
#include "platform/bracketed_paste.h"
#include "platform/key_decoder.h"
#include "platform/terminal_families.h"

namespace pc {

// Whether the terminal on `fd` has hung up (or is gone), without waiting.
bool TerminalHungUp(int fd);

class TerminalInput {
 public:
  // `bell` rings when keys are dropped (once for a burst).
  TerminalInput(int in_fd, std::function<void()> bell) : in_fd_(in_fd), bell_(std::move(bell)) {}

  // Raw input: Ctrl-C, Ctrl-S, Ctrl-Q, Ctrl-Z and Ctrl-\ are keys of the
  // program, Enter stays CR, and a read never blocks (poll decides). Again
  // after each turn someone else had at the terminal.
  void TakeRawModes();
  // The terminal type's keys and mouse (its terminfo entry loaded), TOVECFG_ESCDELAY.
  void Start(std::string_view term, bool utf8);

  bool HasMouse() const { return mouse_ != MouseReports::kNone; }
  // The input modes (mouse reporting, bracketed paste) the terminal is put
  // in while the program has it, and the bytes that end them.
  std::string ModesOn() const;
  std::string ModesOff() const;
  int fd() const { return in_fd_; }
  // The terminal hung up or failed: no key will come again.
  bool Lost() const { return input_lost_; }
  void MarkLost() { input_lost_ = true; }
  // Forgets the buttons held (the terminal stopped reporting the mouse).
  void ResetMouse() { decoder_.ResetMouse(); }
  // Forgets a paste under way (the terminal was given back meanwhile).
  void ResetPaste() { paste_ = PasteCollector{}; }
  // How long a wait for the terminal may last: a paste under way ends after
  // a time without input.
  int WaitLimit(int timeout_ms) const;
  // Ends a paste that went too long without input and hands what it holds
  // to the PC.
  void ExpirePaste();
  // Delivers what was held back while the keyboard buffer was full, taking
  // the Esc delay for a sequence it ends in; true when the caller need not
  // wait for the terminal (something went, or the delay was taken).
  bool DeliverHeldBack();
  // Reads what the terminal has (poll said it is readable) and delivers it.
  void ReadAndDeliver();

 private:
  static constexpr int kDefaultEscDelayMs = 25;
  static constexpr int kMaxEscDelayMs = 1000;

  std::size_t ReadAvailable();
  void DeliverInput();
  bool DeliverPending(bool at_end);
  bool DeliverTypeAhead();
  void TakeKey(const DecodedInput& in);
  bool HandOverPaste();

  int in_fd_;
  std::function<void()> bell_;
  MouseReports mouse_ = MouseReports::kNone;
  std::string paste_on_, paste_off_;
  KeyDecoder decoder_;
  PasteCollector paste_;
  std::string pending_;
  // Keys decoded while the BIOS buffer was full, with their shift flags.
  std::deque<std::pair<KeyWord, std::uint8_t>> type_ahead_;
  bool dropping_ = false;    // keys of the current burst were dropped (and the bell rung)
  bool incomplete_ = false;  // pending_ begins with an unfinished sequence
  int esc_delay_ms_ = kDefaultEscDelayMs;
  bool input_lost_ = false;
};

}  // namespace pc
