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

// A paste is an event of its own, ahead of the keys typed after it; a reader
// of keys alone passes it by, and it is gone for the next event reader.
TEST_F(KeyboardTest, APasteIsAnEventThatKeyReadersPassBy) {
  pc::PushPaste({"ab", false});
  pc::PushKey(pc::keys::ForChar('x'));
  InputEvent event{};
  ReadEvent(event);
  EXPECT_EQ(event.Kind, kPasteEvent);
  EXPECT_EQ(event.Code, 0);
  EXPECT_EQ(event.Char, 0);
  EXPECT_EQ(Keyboard.Pasted.text, "ab");
  ReadEvent(event);
  EXPECT_EQ(event.Kind, kKeyEvent);
  EXPECT_EQ(event.Char, 'x');

  pc::PushPaste({"cd", false});
  pc::PushKey(pc::keys::ForChar('y'));
  EXPECT_EQ(GetKey(), 'y');
  EXPECT_FALSE(pc::PastePending());
}

}  // namespace
