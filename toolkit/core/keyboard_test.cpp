#include "toolkit/core/keyboard.h"

#include <cstdint>
#include <string>

#include "platform/bios.h"
#include "platform/keys.h"
#include "platform/mouse_driver.h"
#include "toolkit/core/core_test_support.h"
#include "toolkit/core/mouse.h"

namespace {

using KeyboardTest = CoreTest;

TEST_F(KeyboardTest, ExtendedKeyComesInTwoHalves) {
  const struct {
    pc::KeyWord key;
    std::uint8_t scan;
  } cases[] = {
      {pc::keys::F(1), 59},
      {{72, 0xE0}, 72},  // grey Up
      {{0, 0}, 0},       // Ctrl-Break: two zeros, and then nothing more
  };
  for (const auto& c : cases) {
    device().Key(c.key);
    EXPECT_EQ(GetKey(), 0);
    EXPECT_TRUE(KeyAvailable());
    EXPECT_EQ(GetKey(), c.scan);
    EXPECT_FALSE(KeyAvailable());
  }
}

TEST_F(KeyboardTest, GreyCharacterWithoutScanCodeIsAnOrdinaryKey) {
  device().Key({0, 0xE0});
  EXPECT_EQ(GetKey(), 0xE0);
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(KeyboardTest, KeyEventSetsOnlyShiftKindCodeAndChar) {
  const struct {
    pc::KeyWord key;
    std::uint8_t code, ch;
  } cases[] = {
      {pc::keys::F(5), 63, 0},
      {pc::keys::ForChar('a'), 0, 97},
  };
  pc::SetShiftFlags(0x22);
  for (const auto& c : cases) {
    device().Pause(2000);  // the reader waits for the key
    device().Key(c.key);
    InputEvent event{};
    event.WindowCol = 9;
    event.WindowRow = 8;
    event.Buttons = 7;
    event.ZoneId = -6;
    event.DoubleClick = 1;
    ReadEvent(event);
    const InputEvent expected{0x22, 1, c.code, c.ch, 9, 8, 7, -6, 1};
    EXPECT_EQ(event, expected) << int(c.code) << " " << int(c.ch);
  }
}

// A reader that waits for a key looks at the empty keyboard and then waits
// for real, with no timed look first: the virtual clock, which only a timed
// wait moves, stands still between the keys.
TEST_F(KeyboardTest, NoTimedWaitFollowsAKey) {
  const struct {
    const char* reader;
    std::uint8_t (*read)();
  } cases[] = {
      {"GetKey", [] { return GetKey(); }},
      {"ReadEvent",
       [] {
         InputEvent event{};
         ReadEvent(event);
         return event.Char;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reader);
    device().Type("xyz");
    const std::uint64_t before = device().now_ms();
    EXPECT_EQ(c.read(), 'x');
    EXPECT_EQ(c.read(), 'y');
    EXPECT_EQ(c.read(), 'z');
    EXPECT_EQ(device().now_ms(), before);
  }
}

// What a reader got, in order: a key as its character, a paste as its text
// in brackets, a mouse event as "@".
std::string ReadEvents(PasteUse pastes, int count) {
  std::string got;
  for (int i = 0; i < count; ++i) {
    InputEvent event{};
    ReadEvent(event, pastes);
    if (event.Kind == kPasteEvent) {
      EXPECT_EQ(event.Code, 0);
      EXPECT_EQ(event.Char, 0);
      got += "[" + Keyboard.Pasted.text + "]";
    } else {
      got += event.Kind == kMouseEvent ? '@' : static_cast<char>(event.Char);
    }
  }
  return got;
}

// Pastes wait in the order they came among the keys. The field editor gets
// each in its place; a key read elsewhere drops the pastes before it only,
// and any other event reader drops those before the next key.
TEST_F(KeyboardTest, PastesKeepTheirPlaceAmongTheKeys) {
  const auto arrive = [&] {
    device().TypeAhead(pc::keys::ForChar('a'));
    device().PasteAhead("p1");
    device().PasteAhead("p2");
    device().TypeAhead(pc::keys::ForChar('b'));
    device().PasteAhead("p3");
  };
  arrive();
  EXPECT_EQ(ReadEvents(PasteUse::kTake, 5), "a[p1][p2]b[p3]");

  arrive();
  EXPECT_EQ(GetKey(), 'a');
  EXPECT_EQ(GetKey(), 'b');
  EXPECT_EQ(ReadEvents(PasteUse::kTake, 1), "[p3]");

  arrive();
  EXPECT_EQ(ReadEvents(PasteUse::kDrop, 2), "ab");
  EXPECT_TRUE(pc::PastesWaiting());
  EXPECT_FALSE(EventAvailable());
  EXPECT_FALSE(pc::PastesWaiting());
}

// A click that came after a paste is read after it.
TEST_F(KeyboardTest, APasteGoesBeforeAClickThatFollowedIt) {
  AddZone(1, 1, 80, 25, 1, kLeftDown);
  ZonesOn();
  device().PasteAhead("p");
  pc::MouseReport(1, 5, 5);
  EXPECT_EQ(ReadEvents(PasteUse::kTake, 2), "[p]@");
}

}  // namespace
