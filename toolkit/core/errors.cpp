/*
 * Records an error in the shared Errors state and, when reporting is on, draws a box at the top of
 * the screen and halts with the code. RaiseError stores the code and text first because
 * ReportError takes no arguments and reads both from there.
 */
#include "toolkit/core/errors.h"

#include <algorithm>
#include <string>

#include "platform/console.h"
#include "platform/halt.h"

ErrorState Errors;

namespace {

constexpr char kBell = 7;
constexpr std::uint8_t kYellowOnBlack = 0x0E;

// The code right-aligned in three characters, as the report line shows it.
std::string PaddedCode(std::uint16_t code) {
  std::string digits = std::to_string(code);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

}  // namespace

void ResetErrors() { Errors = ErrorState{}; }

void RaiseError(std::uint16_t code, std::string_view message) {
  Errors.ErrorCode = code;
  Errors.ErrorMessage = message;
  if (Errors.ReportErrors) ReportError();
}

String255 TakeErrorMessage() {
  String255 message = Errors.ErrorMessage;
  Errors.ErrorMessage = "";
  return message;
}

void ReportError() {
  if (Errors.ErrorCode == 0) return;
  const String255 text = ErrorText(Errors.ErrorCode);
  pc::con::Write(std::string_view(&kBell, 1));
  pc::con::WriteLn();

  const auto message = Errors.ErrorMessage.view();
  // Counted before TakeErrorMessage empties the text. The box needs five rows besides the message:
  // one line gives 6 rows, three give 8.
  const int lines = 1 + static_cast<int>(std::count(message.begin(), message.end(), '\n'));
  pc::con::Window(1, 1, 80, lines + 5);
  pc::con::SetTextAttr(kYellowOnBlack);
  if (Errors.HidePointerCall != nullptr) Errors.HidePointerCall();
  pc::con::ClrScr();
  if (Errors.ShowPointerCall != nullptr) Errors.ShowPointerCall();

  pc::con::WriteLn();
  pc::con::WriteLn("Program halted.");
  pc::con::WriteLn("Error # " + PaddedCode(Errors.ErrorCode) + " (" + text.str() + ")");
  Errors.ReportedMessage = TakeErrorMessage();
  pc::con::WriteLn(Errors.ReportedMessage);
  // The last dash fills the row; a line end would scroll the box.
  pc::con::Write(std::string(80, '-'));

  // The full-screen window comes back first, since the cursor's row, lines + 6, lies just below
  // the box and outside its window.
  pc::con::Window(1, 1, 80, 25);
  pc::con::GotoXY(1, lines + 6);
  pc::Halt(Errors.ErrorCode);
}
