#include "platform/bracketed_paste.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::PasteCollector;

// The bytes of a paste arrive in pieces, the closing bracket among them
// possibly split; what follows the bracket is not the paste's.
TEST(PasteCollector, TakesTheTextUpToTheClosingBracketInAnyPieces) {
  struct Case {
    const char* what;
    std::vector<std::string> pieces;
    std::string text;
    std::size_t left;  // bytes of the last piece not taken
  };
  const Case cases[] = {
      {"one piece", {"a\rb\x1b[201~q"}, "a\rb", 1},
      {"the bracket split", {"abc\x1b[20", "1~q"}, "abc", 1},
      {"a bracket broken off is text", {"a\x1b[20x", "\x1b[201~"}, "a\x1b[20x", 0},
      {"an ESC right after a broken one", {"\x1b[\x1b[201~"}, "\x1b[", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PasteCollector paste;
    paste.Begin(0);
    std::size_t taken = 0;
    for (const std::string& piece : c.pieces) {
      ASSERT_TRUE(paste.Active());
      taken = paste.Take(piece, 10);
    }
    EXPECT_FALSE(paste.Active());
    EXPECT_EQ(c.pieces.back().size() - taken, c.left);
    EXPECT_EQ(paste.TakeEnded(), c.text);
    EXPECT_EQ(paste.TakeEnded(), std::nullopt);  // once
  }
}

// Past the bound the paste has ended for the PC; its remaining bytes are
// taken (and thrown away) up to the bracket, never read as keys.
TEST(PasteCollector, BeyondTheBoundTheRestIsTakenAndThrownAway) {
  PasteCollector paste;
  paste.Begin(0);
  const std::string body(PasteCollector::kMaxBytes + 100, 'x');
  EXPECT_EQ(paste.Take(body, 1), body.size());
  EXPECT_EQ(paste.TakeEnded(), std::string(PasteCollector::kMaxBytes, 'x'));
  EXPECT_TRUE(paste.Active());
  EXPECT_EQ(paste.Take("yyy\x1b[201~q", 2), 9u);
  EXPECT_FALSE(paste.Active());
  EXPECT_EQ(paste.TakeEnded(), std::nullopt);
}

// A paste whose closing bracket never comes ends after a second without a
// byte, with what it has; so does the throwing away beyond the bound.
TEST(PasteCollector, ASecondWithoutInputEndsIt) {
  PasteCollector paste;
  EXPECT_EQ(paste.MsLeft(0), -1);
  paste.Begin(1000);
  paste.Take("ab\x1b[2", 1500);
  EXPECT_EQ(paste.MsLeft(2000), 500);
  paste.Expire(2499);
  EXPECT_TRUE(paste.Active());
  EXPECT_EQ(paste.MsLeft(2600), 0);
  paste.Expire(2500);
  EXPECT_FALSE(paste.Active());
  EXPECT_EQ(paste.TakeEnded(), "ab\x1b[2");

  paste.Begin(0);
  paste.Take(std::string(PasteCollector::kMaxBytes + 1, 'x'), 0);
  ASSERT_TRUE(paste.TakeEnded().has_value());
  paste.Expire(1000);
  EXPECT_FALSE(paste.Active());
  EXPECT_EQ(paste.TakeEnded(), std::nullopt);
}

}  // namespace
