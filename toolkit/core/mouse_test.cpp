/*
 * Drives a simulated mouse and keyboard through device() and checks the events that ReadEvent
 * hands back, together with the Mouse state and what the driver reports. A typical test declares
 * zones with AddZone, switches them on with ZonesOn, queues input and then reads events one by
 * one, so the order of the reads is part of what is tested. Kind 2 marks a mouse event and Kind 1
 * a key. Later tests cover the saved mouse states, the pointer counter, low memory and a machine
 * without a mouse.
 */
#include "toolkit/core/mouse.h"

#include <string>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/keys.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "toolkit/core/core_test_support.h"
#include "toolkit/core/errors.h"
#include "toolkit/core/keyboard.h"

namespace {

using MouseTest = CoreTest;

// Starts from a zeroed event, so no value of an earlier read can slip into a comparison.
InputEvent NextEvent() {
  InputEvent event{};
  ReadEvent(event);
  return event;
}

// The handler the driver would call now, put back as it was.
pc::MouseHandler InstalledHandler() {
  pc::MouseHandler handler = nullptr;
  std::uint16_t mask = 0;
  // Reading the handler means swapping it out, which leaves the driver with none. The second swap
  // must therefore put back both handler and mask, or the clicks that follow would be lost.
  pc::MouseSwapHandler(nullptr, 0, &handler, &mask);
  pc::MouseSwapHandler(handler, mask, nullptr, nullptr);
  return handler;
}

TEST_F(MouseTest, LeftClickGivesDownThenReleaseOnTheNewestZoneHit) {
  AddZone(1, 1, 80, 25, 1, kLeftDown | kLeftReleased);
  AddZone(10, 5, 20, 7, 2, kLeftDown | kLeftReleased);
  pc::con::Window(5, 3, 60, 20);
  pc::SetShiftFlags(0x04);
  ZonesOn();
  device().Click(12, 6);

  const InputEvent down = NextEvent();
  // After the shift flags and the kind come the screen cell and then the same cell within the
  // window: column 12 - 5 + 1 = 8 and row 6 - 3 + 1 = 4. The rest is the button, the zone and the
  // double-click flag.
  EXPECT_EQ(down, (InputEvent{0x04, 2, 12, 6, 8, 4, kLeftDown, 2, 0}));
  const InputEvent release = NextEvent();
  EXPECT_EQ(release, (InputEvent{0x04, 2, 12, 6, 8, 4, kLeftReleased, 2, 0}));

  device().Click(30, 6);  // outside the newer zone: the older one takes it
  EXPECT_EQ(NextEvent().ZoneId, 1);
}

TEST_F(MouseTest, SecondReleaseSoonAfterInTheSameZoneIsADoubleClick) {
  AddZone(1, 1, 10, 1, 5, kLeftDown | kLeftReleased);
  ZonesOn();
  const struct {
    unsigned pause_ms;
    std::uint8_t double_click;
  } cases[] = {
      {0, 0},     // the first release in a zone is never a double click
      {200, 1},   // within 5 ticks
      {275, 1},   // exactly 5 ticks
      {1000, 0},  // too late
      {100, 1},
  };
  // The cases build on one another: each pause counts from the release of the case before. The 275
  // ms case thus follows a release that was itself a double click and still gives another.
  for (const auto& c : cases) {
    device().Pause(c.pause_ms);
    device().Click(3, 1);
    EXPECT_EQ(NextEvent().Buttons, kLeftDown);
    const InputEvent release = NextEvent();
    EXPECT_EQ(release.Buttons, kLeftReleased);
    EXPECT_EQ(release.DoubleClick, c.double_click) << c.pause_ms;
  }
}

TEST_F(MouseTest, FirstReleaseJustAfterMidnightIsASingleClick) {
  // At midnight the tick count is about zero, so a last-release time that starts at zero would
  // seem less than five ticks old. The first release must still count as single.
  Boot(pc::Headless::Options{.start_ms = 0});
  InitCore();
  AddZone(1, 1, 10, 1, 5, kLeftReleased);
  ZonesOn();
  device().Click(3, 1);
  EXPECT_EQ(NextEvent().DoubleClick, 0);
}

TEST_F(MouseTest, DoubleClickTimeIsCountedAcrossMidnight) {
  constexpr std::uint64_t kDayMs = 24ull * 3600 * 1000;
  const struct {
    unsigned pause_ms;
    std::uint8_t double_click;
  } cases[] = {
      {200, 1},     // the second release falls just after midnight
      {600000, 0},  // ten minutes later: the small tick count is no double click
  };
  for (const auto& c : cases) {
    Boot(pc::Headless::Options{.start_ms = kDayMs - 100});
    InitCore();
    // Only releases are wanted here, so each click yields one event instead of two.
    AddZone(1, 1, 10, 1, 5, kLeftReleased);
    ZonesOn();
    device().Click(3, 1);
    device().Pause(c.pause_ms);
    device().Click(3, 1);
    EXPECT_EQ(NextEvent().DoubleClick, 0);
    const InputEvent second = NextEvent();
    // A day has about 1.57 million ticks, while ten minutes make only some 10,900, so a count
    // below 20000 shows that the clock has wrapped.
    EXPECT_LT(pc::Ticks(), 20000u);  // past midnight
    EXPECT_EQ(second.DoubleClick, c.double_click) << c.pause_ms;
  }
}

TEST_F(MouseTest, RightClickMatchesAReleaseOnlyZoneOnRelease) {
  AddZone(1, 1, 80, 25, 9, kRightReleased);
  pc::SetShiftFlags(0);
  ZonesOn();
  device().RightClick(40, 10);
  // The key is queued behind the click, so reading it second shows that the click gave exactly one
  // event.
  device().Key(pc::keys::kEnter);

  EXPECT_EQ(NextEvent(), (InputEvent{0, 2, 40, 10, 40, 10, kRightReleased, 9, 0}));
  EXPECT_EQ(NextEvent().Kind, 1);  // the press made no event of its own
}

TEST_F(MouseTest, MovementAndClicksOutsideEveryZoneMakeNoEvent) {
  AddZone(1, 1, 5, 1, 3, kLeftDown | kLeftReleased);
  ZonesOn();
  device().Mouse(0, 3, 1);
  // Column 6 is the first one right of the zone, which ends at column 5.
  device().Click(6, 1);
  device().Mouse(4, 3, 1);  // middle button: not in the mask
  device().Key(pc::keys::ForChar('x'));
  const InputEvent event = NextEvent();
  EXPECT_EQ(event.Kind, 1);
  EXPECT_EQ(event.Char, 'x');
}

TEST_F(MouseTest, WaitingClickComesBeforeAKeyTypedAhead) {
  AddZone(1, 1, 80, 25, 4, kLeftDown);
  ZonesOn();
  device().Mouse(1, 2, 2);
  device().Key(pc::keys::ForChar('k'));
  pc::WaitInput();                             // the click arrives ...
  device().TypeAhead(pc::keys::ForChar('z'));  // ... and a key is already waiting
  // The click wins although z already waits in the keyboard buffer. The k was queued on the device
  // but had not arrived yet, so it comes last.
  EXPECT_EQ(NextEvent().Kind, 2);
  EXPECT_EQ(NextEvent().Char, 'z');
  EXPECT_EQ(NextEvent().Char, 'k');
}

TEST_F(MouseTest, PopMouseRestoresTheZonesAndShowsThePointerAgain) {
  AddZone(1, 1, 10, 10, 1, kLeftDown);
  ZonesOn();
  EXPECT_TRUE(pc::MousePointerShown());
  const pc::MouseHandler ours = InstalledHandler();

  PushMouse();
  EXPECT_FALSE(Mouse.ZonesActive);
  EXPECT_TRUE(Mouse.Zones.empty());
  EXPECT_FALSE(pc::MousePointerShown());
  EXPECT_EQ(InstalledHandler(), nullptr);

  AddZone(1, 1, 80, 25, 2, kLeftDown);
  // This second set is switched on as well, so PopMouse has to replace live zones and not just an
  // empty list.
  ZonesOn();
  PopMouse();

  EXPECT_TRUE(Mouse.ZonesActive);
  EXPECT_TRUE(pc::MousePointerShown());
  EXPECT_EQ(InstalledHandler(), ours);
  ASSERT_EQ(Mouse.Zones.size(), 1u);
  // Cell 5,5 lies in both the restored zone and the dropped full-screen one. The newer zone would
  // win if it were still there, so id 1 shows that it is gone.
  device().Mouse(1, 5, 5);
  EXPECT_EQ(NextEvent().ZoneId, 1);
}

TEST_F(MouseTest, PopMouseOfInactiveZonesLeavesThemOffAndFreesTheDroppedOnes) {
  // Measured before the push, so the final comparison covers both the saved state and the zone
  // added on top of it.
  const std::size_t used = pc::heap::Used();
  PushMouse();
  AddZone(1, 1, 2, 2, 1, kLeftDown);  // declared, never switched on
  PopMouse();
  EXPECT_FALSE(Mouse.ZonesActive);
  EXPECT_TRUE(Mouse.Zones.empty());
  EXPECT_EQ(pc::heap::Used(), used);
}

TEST_F(MouseTest, PointerCounterNeverClimbsAboveShown) {
  ShowPointer();
  EXPECT_EQ(Mouse.PointerCounter, 0);
  ShowPointer();
  EXPECT_EQ(Mouse.PointerCounter, 0);
  HidePointer();
  HidePointer();
  // Two hides took the counter from 0 to -2, so one show only brings it back to -1 and the pointer
  // stays hidden.
  ShowPointer();
  EXPECT_EQ(Mouse.PointerCounter, -1);
  EXPECT_FALSE(Mouse.PointerVisible);
  EXPECT_FALSE(pc::MousePointerShown());
}

TEST_F(MouseTest, PointerReachesTheLastRowOfA50LineScreen) {
  pc::SetBiosRowsMinusOne(49);
  // Has to follow the change of the BIOS row count, because the pointer's range is set from the
  // rows during detection.
  MouseInit();
  AddZone(1, 50, 80, 50, 7, kLeftDown);
  ZonesOn();
  device().Mouse(1, 10, 50);
  const InputEvent event = NextEvent();
  EXPECT_EQ(event.ZoneId, 7);
  // For a mouse event Char carries the row.
  EXPECT_EQ(event.Char, 50);
}

TEST_F(MouseTest, PointerPositionInCells) {
  SetPointerPos(17, 9);
  int column = 0, row = 0;
  GetPointerPos(column, row);
  EXPECT_EQ(column, 17);
  EXPECT_EQ(row, 9);
}

TEST_F(MouseTest, PushMouseWithoutMemoryIsError217) {
  pc::heap::SetSize(pc::heap::Used() + 24);
  EXPECT_EQ(pc::RunUntilHalt([] { PushMouse(); }), 217);
  EXPECT_EQ(screen().Row(3).substr(0, 33), "Error # 217 (Insufficient memory)");
  EXPECT_EQ(screen().Row(4).substr(0, 30), "Insufficient memory[PushMouse]");
}

TEST_F(MouseTest, PopMouseOnAnEmptyStackIsError218) {
  EXPECT_EQ(pc::RunUntilHalt([] { PopMouse(); }), 218);
  EXPECT_EQ(screen().Row(4).substr(0, 28), "Empty mouse stack [PopMouse]");
}

TEST_F(MouseTest, AddZoneWithoutMemoryDropsTheZoneSilently) {
  // With 15 bytes free the zone is left out and nothing halts; 16 are just enough.
  pc::heap::SetSize(pc::heap::Used() + 15);
  AddZone(1, 1, 80, 25, 1, kLeftDown);
  EXPECT_TRUE(Mouse.Zones.empty());
  pc::heap::SetSize(pc::heap::Used() + 16);
  AddZone(1, 1, 80, 25, 1, kLeftDown);
  EXPECT_EQ(Mouse.Zones.size(), 1u);
}

TEST_F(MouseTest, ExitGivesTheDriverItsHandlerBack) {
  AddZone(1, 1, 80, 25, 1, kLeftDown);
  ZonesOn();
  // Makes sure a handler was installed, or the null after the halt would prove nothing.
  EXPECT_NE(InstalledHandler(), nullptr);
  EXPECT_EQ(pc::RunUntilHalt([] { pc::Halt(0); }), 0);
  EXPECT_EQ(InstalledHandler(), nullptr);
  EXPECT_FALSE(Mouse.ZonesActive);
}

// Boots its own machine without a mouse instead of using the fixture, and so shuts it down itself.
TEST(MouseAbsent, EveryOperationIsANoOp) {
  pc::Boot(std::make_unique<pc::Headless>(pc::Headless::Options{.mouse = false}));
  InitCore();
  EXPECT_FALSE(Mouse.MousePresent);
  AddZone(1, 1, 80, 25, 1, kLeftDown);
  ZonesOn();
  PushMouse();
  // The result -1 means that the call returned without halting, whereas an empty stack with a
  // mouse present ends in error 218.
  EXPECT_EQ(pc::RunUntilHalt([] { PopMouse(); }), -1);
  ShowPointer();
  EXPECT_EQ(Mouse.PointerCounter, -1);
  // Both start away from zero to show that GetPointerPos really writes them.
  int column = 5, row = 5;
  GetPointerPos(column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 0);
  EXPECT_TRUE(Mouse.Zones.empty());
  pc::Shutdown();
}

}  // namespace
