#include "toolkit/core/core_init.h"

#include "platform/halt.h"
#include "toolkit/core/country.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/keyboard.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/core/mouse.h"

void InitCore() {
  ResetErrors();
  Errors.HidePointerCall = HidePointer;
  Errors.ShowPointerCall = ShowPointer;
  ResetDirectOutput();
  ResetKeyboard();
  ResetMouse();
  ResetLanguage();
  // The driver must never keep calling a handler of a program that has ended.
  pc::AddExitHandler([] { ZonesOff(); });
  MouseInit();
  InitCountry();
  ResetCountry();
}
