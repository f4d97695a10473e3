/*
 * Turns mouse driver reports into input events for declared screen zones. The driver's handler
 * only stores a report in Mouse; MouseEventPending later interprets it on the main flow, finds the
 * zone hit and fills Mouse.Pending, which TakeMouseEvent hands out. Zones must be added before
 * ZonesOn, which does nothing for an empty list, and ZonesOff discards them. PushMouse and
 * PopMouse nest whole zone sets, so one screen element can put its own in front of another's.
 */
#include "toolkit/core/mouse.h"

#include <utility>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/machine.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/errors.h"

MouseData Mouse;

namespace {

// What a zone record and a stack entry occupy on the heap.
constexpr std::size_t kZoneBytes = 16;
constexpr std::size_t kStackEntryBytes = 16;
// PushMouse wants this much free before it saves anything.
constexpr std::size_t kPushMouseReserve = 25;
// Every movement and button change.
constexpr std::uint16_t kAllDriverEvents = 127;
constexpr std::uint8_t kReleaseBits = kLeftReleased | kRightReleased | kMiddleReleased;

// Most calls here return early on this test, so callers need not ask whether there is a mouse.
bool MouseUsable() { return Mouse.MouseAllowed && Mouse.MousePresent; }

// Runs "in interrupt context": it only stores the report for the main flow.
void DriverHandler(std::uint16_t events, std::uint16_t buttons, std::uint16_t x, std::uint16_t y) {
  // There is one slot: a report that arrives before the last was interpreted replaces it.
  Mouse.Report = MouseReportData{events, buttons, x, y, true};
}

// The driver gives button states, not changes, so a release is a button now up that the last
// interpreted report had down. A button still down yields its down bit again with each report, and
// movement with no button held yields 0.
std::uint8_t EventBits(std::uint16_t buttons) {
  const bool left = buttons & 1, right = buttons & 2, middle = buttons & 4;
  std::uint8_t bits = 0;
  if (left)
    bits |= kLeftDown;
  else if (Mouse.LeftHeld)
    bits |= kLeftReleased;
  if (right)
    bits |= kRightDown;
  else if (Mouse.RightHeld)
    bits |= kRightReleased;
  if (middle)
    bits |= kMiddleDown;
  else if (Mouse.MiddleHeld)
    bits |= kMiddleReleased;
  return bits;
}

MouseZone* ZoneHit(int column, int row, std::uint8_t bits) {
  // Zero bits would pass every zone's mask test, so plain movement is turned away here.
  if (bits == 0) return nullptr;
  // Goes from newest to oldest, so an overlapping later zone wins. The mask must allow all the
  // bits: left and right down together are 0x0A, which a mask of 0x06 refuses, and the search goes
  // on to older zones.
  for (auto zone = Mouse.Zones.rbegin(); zone != Mouse.Zones.rend(); ++zone) {
    if (zone->Left <= column && column <= zone->Right && zone->Top <= row && row <= zone->Bottom &&
        (bits & ~zone->Mask) == 0) {
      return &*zone;
    }
  }
  return nullptr;
}

void MakePendingEvent(MouseZone& zone, int column, int row, std::uint8_t bits) {
  const pc::con::Rect window = pc::con::WindowRect();
  InputEvent& event = Mouse.Pending;
  event.Shift = pc::ShiftFlags();
  event.Kind = kMouseEvent;
  event.Code = static_cast<std::uint8_t>(column);
  event.Char = static_cast<std::uint8_t>(row);
  // The window's edges count from 0: with a window starting in column 11, left is 10 and column 11
  // becomes 1.
  event.WindowCol = static_cast<std::uint8_t>(column - window.left);
  event.WindowRow = static_cast<std::uint8_t>(row - window.top);
  event.Buttons = bits;
  event.ZoneId = zone.Id;
  event.DoubleClick = 0;
  // Only releases count; an event that also has a button down leaves the zone's release time
  // alone.
  if ((bits & ~kReleaseBits) == 0) {
    const std::uint32_t now = pc::Ticks();
    // The gap is counted across midnight, where the tick count starts again
    // at 0: a release after midnight is no double click of one from the
    // evening before, however small its tick count. A first release is never
    // the second half of a double click.
    const std::uint32_t gap = (now + pc::kTicksPerDay - zone.LastRelease) % pc::kTicksPerDay;
    // With the default of 5, a gap of exactly 5 ticks still counts. Across midnight, a release 2
    // ticks before the day's end and one at tick 1 are 3 apart.
    if (zone.Released && gap <= Mouse.DoubleClickTicks) event.DoubleClick = 1;
    zone.LastRelease = now;
    zone.Released = true;
  }
}

void InterpretReport() {
  const MouseReportData report = Mouse.Report;
  Mouse.Report.Waiting = false;
  if (!Mouse.Zones.empty()) {
    // The driver counts 8 units to a cell from 0, so X 632 is column 80.
    const int column = report.X / 8 + 1;
    const int row = report.Y / 8 + 1;
    const std::uint8_t bits = EventBits(report.Buttons);
    if (MouseZone* zone = ZoneHit(column, row, bits)) MakePendingEvent(*zone, column, row, bits);
  }
  // Updated after EventBits has compared the old state with the new, and also when no zone was
  // hit, so the next report is judged against the true button state.
  Mouse.LeftHeld = report.Buttons & 1;
  Mouse.RightHeld = report.Buttons & 2;
  Mouse.MiddleHeld = report.Buttons & 4;
}

}  // namespace

// The zones and the saved zone lists hold heap blocks of the PC they were made on.
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc(ResetMouse);

void ResetMouse() { Mouse = MouseData{}; }

void MouseInit() {
  // A text-mode switch detects again, so an earlier answer counts no longer.
  Mouse.MousePresent = false;
  // Both answers are cleared before the early returns, so a forbidden or absent mouse never keeps
  // an old button count.
  Mouse.ButtonCount = 0;
  if (!Mouse.MouseAllowed) return;
  const int buttons = pc::MouseReset();
  if (buttons == 0) return;
  Mouse.MousePresent = true;
  Mouse.ButtonCount = static_cast<std::uint8_t>(buttons);
  // The range ends at the top of the last row: 25 rows give 192, 50 rows give 392.
  pc::MouseSetVerticalRange(0, static_cast<std::uint16_t>((ScreenRows() - 1) * 8));
}

void ShowPointer() {
  if (!MouseUsable()) return;
  pc::MouseShowPointer();
  // The balance starts at -1, so one call shows the pointer. After two hides it takes two shows,
  // while surplus shows stay at 0.
  if (Mouse.PointerCounter < 0) ++Mouse.PointerCounter;
  Mouse.PointerVisible = Mouse.PointerCounter == 0;
}

void HidePointer() {
  if (!MouseUsable()) return;
  pc::MouseHidePointer();
  --Mouse.PointerCounter;
  Mouse.PointerVisible = Mouse.PointerCounter == 0;
}

void SetPointerPos(int column, int row) {
  if (!MouseUsable()) return;
  pc::MouseSetPosition(static_cast<std::uint16_t>((column - 1) * 8),
                       static_cast<std::uint16_t>((row - 1) * 8));
}

void GetPointerPos(int& column, int& row) {
  column = 0;
  row = 0;
  if (!MouseUsable()) return;
  std::uint16_t x = 0, y = 0;
  pc::MouseGetState(&x, &y, nullptr);
  column = x / 8 + 1;
  row = y / 8 + 1;
}

void AddZone(int left, int top, int right, int bottom, std::int16_t id, std::uint8_t mask) {
  if (!MouseUsable()) return;
  pc::heap::Block memory(kZoneBytes);
  // The heap block is obtained first, so a failure leaves the zone list as it was.
  if (!memory.Ok()) return;
  MouseZone zone;
  zone.Left = static_cast<std::uint8_t>(left);
  zone.Top = static_cast<std::uint8_t>(top);
  zone.Right = static_cast<std::uint8_t>(right);
  zone.Bottom = static_cast<std::int16_t>(bottom);
  zone.Id = id;
  zone.Mask = mask;
  zone.Memory = std::move(memory);
  Mouse.Zones.push_back(std::move(zone));
}

void ZonesOn() {
  if (!MouseUsable() || Mouse.Zones.empty() || Mouse.ZonesActive) return;
  // An event still pending could name a zone of an earlier set, so it is dropped before the new
  // set goes live.
  Mouse.Pending = InputEvent{};
  ShowPointer();
  // The driver's current handler and mask are kept for ZonesOff to put back.
  pc::MouseSwapHandler(DriverHandler, kAllDriverEvents, &Mouse.PreviousHandler, &Mouse.PreviousMask);
  Mouse.NoPreviousHandler = false;
  Mouse.ZonesActive = true;
}

void ZonesOff() {
  if (!MouseUsable() || !Mouse.ZonesActive) return;
  HidePointer();
  if (!Mouse.NoPreviousHandler) {
    pc::MouseSwapHandler(Mouse.PreviousHandler, Mouse.PreviousMask, nullptr, nullptr);
  }
  Mouse.Zones.clear();
  Mouse.ZonesActive = false;
  // Otherwise a button held while the zones went off could appear as a release in the next set.
  Mouse.LeftHeld = Mouse.RightHeld = Mouse.MiddleHeld = false;
}

void PushMouse() {
  if (!MouseUsable()) return;
  if (pc::heap::MaxAvail() < kPushMouseReserve) {
    RaiseError(217, "Insufficient memory[PushMouse]");
    // Reached only when ReportErrors is off; nothing has been saved by then, so the current zones
    // stay in force.
    return;
  }
  MouseStackEntry entry;
  entry.Memory = pc::heap::Block(kStackEntryBytes);
  // The zones and ZonesActive must be saved before ZonesOff, which empties the one and clears the
  // other.
  entry.Zones = std::move(Mouse.Zones);
  entry.ZonesActive = Mouse.ZonesActive;
  entry.PreviousHandler = Mouse.PreviousHandler;
  entry.PreviousMask = Mouse.PreviousMask;
  Mouse.MouseStack.push_back(std::move(entry));
  // ZonesOff returns early for zones never switched on, so the list is emptied here as well.
  Mouse.Zones.clear();
  ZonesOff();
}

void PopMouse() {
  if (!MouseUsable()) return;
  if (Mouse.MouseStack.empty()) {
    RaiseError(218, "Empty mouse stack [PopMouse]");
    return;
  }
  // Runs while PreviousHandler still belongs to the current set; once the saved values are copied
  // in, the driver would be given the wrong handler.
  ZonesOff();
  MouseStackEntry entry = std::move(Mouse.MouseStack.back());
  Mouse.MouseStack.pop_back();
  // Zones declared but never switched on go here too, with their memory.
  Mouse.Zones = std::move(entry.Zones);
  Mouse.PreviousHandler = entry.PreviousHandler;
  Mouse.PreviousMask = entry.PreviousMask;
  // A set that was live when pushed goes live again, with the pointer shown and the handler
  // installed; one only declared stays off.
  if (entry.ZonesActive) ZonesOn();
}

bool MouseEventPending() {
  if (!MouseUsable()) return false;
  // Interpreting clears Waiting, so asking again does not process a report twice, and the pending
  // event stays until it is taken or replaced.
  if (Mouse.Report.Waiting) InterpretReport();
  return Mouse.Pending.Kind != kNoEvent;
}

InputEvent TakeMouseEvent() { return std::exchange(Mouse.Pending, InputEvent{}); }
