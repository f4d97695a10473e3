/*
 * Brings the data-entry engine to a known state at start-up and undoes it at program end.
 * ToolkitInit clears old state, claims the first GET table and then settles what depends on the
 * display.
 */
#include "toolkit/forms/forms_init.h"

#include "platform/halt.h"
#include "platform/heap.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/language_settings.h"
#include "toolkit/forms/color_stack.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/conversion.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/read_levels.h"
#include "toolkit/forms/screen_memory.h"

FormsInitState FormsInit;

void ToolkitInit() {
  // Leftovers of an earlier run go before anything is charged to the heap.
  ResetColorStack();
  ResetColors();
  ResetScreenMem();
  FormsInit = FormsInitState{};

  // If RaiseError comes back, the return leaves the engine without a new GET table or exit
  // handler.
  if (pc::heap::MaxAvail() < kGetTableBytes) {
    RaiseError(217, "For GET table [SAYGET4]");
    return;
  }
  pc::AddExitHandler(ToolkitExit);
  ResetGets();
  ResetReads();
  Colors.ActiveAttr = 0;
  SetLanguage(Language.LanguageCode);

  if (CurrentVideoMode() == 7) {
    ScreenMem.VideoSegment = 0xB000;
    Colors.OverwriteCursor = 0x0C0D;
    Colors.InsertCursor = 0x070D;
  } else {
    ScreenMem.VideoSegment = 0xB800;
    Colors.OverwriteCursor = 0x0607;
    Colors.InsertCursor = 0x0407;
  }
  // Snow is a trait of colour adapters older than EGA, so both conditions must hold.
  ScreenMem.SnowCheck = ScreenMem.VideoSegment == 0xB800 && !HasEgaOrBetter();
  DetectShadowBuffer();
  FormsInit.StartCursorShape = ReadCursorShape();
}

void ToolkitExit() {
  ClearAllGetLevels();
  SetCursorShape(FormsInit.StartCursorShape);
}
