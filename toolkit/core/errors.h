// The toolkit's one error path: a failing routine raises a code and a detail
// text naming itself in brackets; the reporter shows both over the screen and
// ends the program with the code.
//
// The report hides the mouse pointer while it clears its box. The mouse sits
// above the reporter (its stack raises its errors here), so the core's start
// hands the reporter the pointer's two calls.
#pragma once

#include <cstdint>
#include <string_view>

#include "toolkit/core/counted_string.h"

struct ErrorState {
  std::uint16_t ErrorCode = 0;  // last error raised; 0 = none
  String255 ErrorMessage;       // its detail; may hold several lines (line feeds)
  bool ReportErrors = true;     // raising reports at once (and so ends the program)
  // The detail the last report showed, kept for a copy of the report that
  // outlives the screen.
  String255 ReportedMessage;
  // Hide and show the mouse pointer around the report; none: no pointer.
  void (*HidePointerCall)() = nullptr;
  void (*ShowPointerCall)() = nullptr;
};
extern ErrorState Errors;

// A clean error state, as at start-up.
void ResetErrors();

// Records the error and, while ReportErrors holds, reports it: then it does
// not return.
void RaiseError(std::uint16_t code, std::string_view message);

// Shows the box of the last error at the top of the screen and halts with its
// code; nothing at all when no error is recorded.
void ReportError();

// The table's text for a code; "Undefined error" for codes it lacks.
String255 ErrorText(std::uint16_t code);

// The detail of the last error, which is cleared.
String255 TakeErrorMessage();
