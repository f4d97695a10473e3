// Mouse zones and the mouse stack: menus, dialogs and forms declare screen
// rectangles that accept given button events; the driver's reports become
// input events naming the zone hit. Without a mouse driver everything here
// does nothing.
//
// PushMouse and PopMouse raise their errors with the reporter; the report,
// below the mouse, hides the pointer through the calls the core's start
// hands it.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/heap.h"
#include "platform/mouse_driver.h"
#include "toolkit/core/input_event.h"

// Event bits, in InputEvent.Buttons and in a zone's Mask.
constexpr std::uint8_t kLeftDown = 0x02;
constexpr std::uint8_t kLeftReleased = 0x04;
constexpr std::uint8_t kRightDown = 0x08;
constexpr std::uint8_t kRightReleased = 0x10;
constexpr std::uint8_t kMiddleDown = 0x20;
constexpr std::uint8_t kMiddleReleased = 0x40;

// A declared rectangle (columns and rows from 1, inclusive).
struct MouseZone {
  std::uint8_t Left = 0;
  std::uint8_t Top = 0;
  std::uint8_t Right = 0;
  std::int16_t Bottom = 0;
  std::int16_t Id = 0;
  std::uint8_t Mask = 0;
  std::uint32_t LastRelease = 0;  // tick of the last release event here
  bool Released = false;          // whether LastRelease holds one yet
  pc::heap::Block Memory;         // the record's share of the heap
};

struct MouseStackEntry {
  std::vector<MouseZone> Zones;
  bool ZonesActive = false;
  pc::MouseHandler PreviousHandler = nullptr;
  std::uint16_t PreviousMask = 0;
  pc::heap::Block Memory;
};

// What the driver handler stored; read on the main flow.
struct MouseReportData {
  std::uint16_t Events = 0;
  std::uint16_t Buttons = 0;
  std::uint16_t X = 0;
  std::uint16_t Y = 0;
  bool Waiting = false;
};

struct MouseData {
  bool MouseAllowed = true;
  bool MousePresent = false;
  std::uint8_t ButtonCount = 0;
  std::int16_t PointerCounter = -1;  // the pointer shows at 0
  bool PointerVisible = false;
  std::vector<MouseZone> Zones;  // oldest first; searched from the back
  bool ZonesActive = false;
  pc::MouseHandler PreviousHandler = nullptr;
  std::uint16_t PreviousMask = 0;
  bool NoPreviousHandler = true;
  bool LeftHeld = false;
  bool RightHeld = false;
  bool MiddleHeld = false;
  std::uint16_t DoubleClickTicks = 5;
  MouseReportData Report;
  InputEvent Pending;  // Kind kNoEvent: none
  std::vector<MouseStackEntry> MouseStack;
};
extern MouseData Mouse;

// Detects the driver; with one, gives the pointer the screen's rows.
void MouseInit();
// The show/hide balance never climbs above "shown".
void ShowPointer();
void HidePointer();
// The pointer's cell; GetPointerPos gives (0, 0) without a mouse.
void SetPointerPos(int column, int row);
void GetPointerPos(int& column, int& row);

// Declares a zone ahead of the earlier ones; dropped silently without memory.
void AddZone(int left, int top, int right, int bottom, std::int16_t id, std::uint8_t mask);
// Shows the pointer and takes the driver's reports for the declared zones.
void ZonesOn();
// Gives the driver its previous handler back and frees the zones.
void ZonesOff();
// Saves the zone set and starts an empty one; error 217 without memory.
void PushMouse();
// Drops the current zone set and restores the saved one; error 218 when none.
void PopMouse();

// Turns a waiting driver report into the pending event; true when a mouse
// event is pending afterwards.
bool MouseEventPending();
// Hands the pending event out and clears it.
InputEvent TakeMouseEvent();

// Forgets zones, stack and pending event, as at start-up (no driver call).
void ResetMouse();
