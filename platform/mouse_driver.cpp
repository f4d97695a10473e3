/*
 * Keeps the state of one mouse and turns a device's reports into calls of the program's handler.
 * MouseReport converts a cell to virtual pixels, compares it with the stored state, saves the new
 * state and then calls the handler if the mask wants one of the events. The remaining functions
 * read or change that same state, which ResetMouseDriver returns to its initial values.
 */
#include "platform/mouse_driver.h"

namespace pc {
namespace {

struct MouseDriver {
  bool attached = true;
  bool reset_done = false;
  int pointer_level = -1;  // the driver's own show/hide counter; shown at 0
  std::uint16_t x = 0, y = 0, buttons = 0;
  std::uint16_t y_min = 0, y_max = 24 * 8;
  MouseHandler handler = nullptr;
  std::uint16_t mask = 0;
  bool report_arrived = false;
};

MouseDriver& Driver() {
  static MouseDriver driver;
  return driver;
}

// Event bits of a change from `before` to `now` (and a move when the position changed).
std::uint16_t EventsFor(std::uint16_t before, std::uint16_t now, bool moved) {
  // Several bits can be set at once: left released and right pressed during a move (before 1, now
  // 2) gives 0x01 + 0x04 + 0x08 = 0x0D.
  std::uint16_t events = moved ? 0x01 : 0;
  static constexpr std::uint16_t kDown[3] = {0x02, 0x08, 0x20};
  static constexpr std::uint16_t kUp[3] = {0x04, 0x10, 0x40};
  for (int b = 0; b < 3; ++b) {
    bool was = before & (1u << b), is = now & (1u << b);
    if (is && !was) events |= kDown[b];
    if (was && !is) events |= kUp[b];
  }
  return events;
}

}  // namespace

// Leaves the position and vertical range as they were. The buttons are forgotten, so one still
// held counts as newly pressed at the next report.
int MouseReset() {
  MouseDriver& d = Driver();
  if (!d.attached) return 0;
  d.reset_done = true;
  d.pointer_level = -1;
  d.handler = nullptr;
  d.mask = 0;
  d.buttons = 0;
  return 3;
}

void MouseShowPointer() {
  // The counter stops at 0, so extra shows are not saved up, but hides are: after two hides from 0
  // it takes two shows to bring the pointer back.
  if (Driver().pointer_level < 0) ++Driver().pointer_level;
}
void MouseHidePointer() { --Driver().pointer_level; }
bool MousePointerShown() { return Driver().attached && Driver().pointer_level == 0; }

void MouseGetState(std::uint16_t* x, std::uint16_t* y, std::uint16_t* buttons) {
  if (x) *x = Driver().x;
  if (y) *y = Driver().y;
  if (buttons) *buttons = Driver().buttons;
}

void MouseSetPosition(std::uint16_t x, std::uint16_t y) {
  Driver().x = x;
  Driver().y = y;
}

void MouseSetVerticalRange(std::uint16_t lo, std::uint16_t hi) {
  Driver().y_min = lo;
  Driver().y_max = hi;
}

void MouseSwapHandler(MouseHandler handler, std::uint16_t mask, MouseHandler* old_handler,
                      std::uint16_t* old_mask) {
  // The old values are handed out before the new ones are stored; a null pointer skips that value.
  if (old_handler) *old_handler = Driver().handler;
  if (old_mask) *old_mask = Driver().mask;
  Driver().handler = handler;
  Driver().mask = mask;
}

void MouseAttach(bool present) { Driver().attached = present; }

void MouseReport(std::uint16_t buttons, int column, int row) {
  MouseDriver& d = Driver();
  if (!d.attached) return;
  auto x = static_cast<std::uint16_t>((column < 1 ? 0 : column - 1) * 8);
  auto y = static_cast<std::uint16_t>((row < 1 ? 0 : row - 1) * 8);
  // Clamped before the comparison, so moving between rows beyond the range is no move. With y_max
  // 192, rows 25 and 30 both give 192.
  if (y < d.y_min) y = d.y_min;
  if (y > d.y_max) y = d.y_max;
  std::uint16_t events = EventsFor(d.buttons, buttons, x != d.x || y != d.y);
  d.x = x;
  d.y = y;
  d.buttons = buttons;
  d.report_arrived = true;
  // Called after the state is stored, so MouseGetState inside the handler agrees with its
  // arguments. It receives all the events, not just those in the mask.
  if (d.handler && (events & d.mask)) d.handler(events, buttons, x, y);
}

bool MouseReportArrived() { return Driver().report_arrived; }
void ClearMouseReportArrived() { Driver().report_arrived = false; }

void ResetMouseDriver() { Driver() = MouseDriver{}; }

}  // namespace pc
