#include "toolkit/core/keyboard.h"

#include "platform/bios.h"
#include "platform/keys.h"
#include "toolkit/core/core_test_support.h"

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

}  // namespace
