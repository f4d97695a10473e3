#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

using pc::DecodedInput;
using pc::KeyDecoder;
using pc::KeyWord;
using pc::TerminalFlavour;
using Kind = DecodedInput::Kind;
namespace keys = pc::keys;

constexpr std::uint8_t S = pc::kShiftBit, C = pc::kCtrlBit, A = pc::kAltBit;

// Runs the decoder over all of `bytes` the way the terminal does once the
// Esc delay has passed, and gives every event (skips included).
std::vector<DecodedInput> DecodeAll(KeyDecoder& decoder, std::string_view bytes) {
  std::vector<DecodedInput> events;
  while (!bytes.empty()) {
    DecodedInput in = decoder.Decode(bytes, true);
    EXPECT_NE(in.kind, Kind::kNeedMore) << "at_end must decide";
    EXPECT_GT(in.consumed, 0u);
    if (in.consumed == 0) break;
    events.push_back(in);
    bytes.remove_prefix(in.consumed);
  }
  return events;
}

struct KeyCase {
  const char* bytes;
  KeyWord key;
  std::uint8_t modifiers;
  TerminalFlavour flavour = TerminalFlavour::kXterm;
};

std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == 0x1B) {
      out += "ESC ";
    } else if (c < 0x20 || c >= 0x7F) {
      static constexpr char kHex[] = "0123456789abcdef";
      out += {'\\', 'x', kHex[c >> 4], kHex[c & 15], ' '};
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void ExpectKeys(const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    KeyDecoder decoder({c.flavour, true, {}});
    std::vector<DecodedInput> events = DecodeAll(decoder, c.bytes);
    ASSERT_EQ(events.size(), 1u) << Printable(c.bytes);
    EXPECT_EQ(events[0].kind, Kind::kKey) << Printable(c.bytes);
    EXPECT_EQ(events[0].key.scan, c.key.scan) << Printable(c.bytes);
    EXPECT_EQ(events[0].key.ch, c.key.ch) << Printable(c.bytes);
    EXPECT_EQ(events[0].modifiers, c.modifiers) << Printable(c.bytes);
  }
}

TEST(KeyDecoder, PlainAndControlCharacters) {
  ExpectKeys({
      {"a", {30, 'a'}, 0},
      {"Z", {44, 'Z'}, 0},
      {"7", {8, '7'}, 0},
      {" ", keys::kSpace, 0},
      {"\r", keys::kEnter, 0},
      {"\n", {28, 10}, C},
      {"\x7f", keys::kBackspace, 0},
      {"\x08", keys::kBackspace, 0},
      {"\t", keys::kTab, 0},
      {"\x01", {30, 1}, C},   // Ctrl-A
      {"\x03", {46, 3}, C},   // Ctrl-C is a key, not a signal
      {"\x11", {16, 17}, C},  // Ctrl-Q
      {"\x13", {31, 19}, C},  // Ctrl-S
      {"\x1a", {44, 26}, C},  // Ctrl-Z
  });
}

TEST(KeyDecoder, NulByteIsCtrlTwo) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events = DecodeAll(decoder, std::string_view("\0", 1));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].key, (KeyWord{3, 0}));
}

TEST(KeyDecoder, XtermCursorAndEditingKeys) {
  ExpectKeys({
      {"\x1b[A", keys::kUp, 0},          {"\x1b[B", keys::kDown, 0},
      {"\x1b[C", keys::kRight, 0},       {"\x1b[D", keys::kLeft, 0},
      {"\x1bOA", keys::kUp, 0},          {"\x1bOD", keys::kLeft, 0},
      {"\x1b[H", keys::kHome, 0},        {"\x1b[F", keys::kEnd, 0},
      {"\x1bOH", keys::kHome, 0},        {"\x1bOF", keys::kEnd, 0},
      {"\x1b[2~", keys::kIns, 0},        {"\x1b[3~", keys::kDel, 0},
      {"\x1b[5~", keys::kPgUp, 0},       {"\x1b[6~", keys::kPgDn, 0},
      {"\x1b[1;5D", keys::kCtrlLeft, C}, {"\x1b[1;5C", keys::kCtrlRight, C},
      {"\x1b[1;5H", keys::kCtrlHome, C}, {"\x1b[1;5F", keys::kCtrlEnd, C},
      {"\x1b[5;5~", keys::kCtrlPgUp, C}, {"\x1b[6;5~", keys::kCtrlPgDn, C},
      {"\x1b[1;2A", keys::kUp, S},       {"\x1b[1;3A", {152, 0}, A},
      {"\x1b[3;3~", {163, 0}, A},        {"\x1b[Z", keys::kShiftTab, S},
      {"\x1bOM", keys::kEnter, 0},       {"\x1bOk", {13, '+'}, 0},
  });
}

TEST(KeyDecoder, XtermFunctionKeys) {
  ExpectKeys({
      {"\x1bOP", keys::F(1), 0},
      {"\x1bOS", keys::F(4), 0},
      {"\x1b[15~", keys::F(5), 0},
      {"\x1b[17~", keys::F(6), 0},
      {"\x1b[21~", keys::F(10), 0},
      {"\x1b[11~", keys::F(1), 0},
      {"\x1b[1;2P", keys::ShiftF(1), S},
      {"\x1b[1;2S", keys::ShiftF(4), S},
      {"\x1b[15;2~", keys::ShiftF(5), S},
      {"\x1b[21;2~", keys::ShiftF(10), S},
      {"\x1b[1;5P", keys::CtrlF(1), C},
      {"\x1b[20;5~", keys::CtrlF(9), C},
      {"\x1b[1;3Q", keys::AltF(2), A},
      {"\x1b[21;3~", keys::AltF(10), A},
      {"\x1bO2P", keys::ShiftF(1), S},
      {"\x1bO5R", keys::CtrlF(3), C},
      {"\x1b[23~", {133, 0}, 0},
      {"\x1b[24;2~", {136, 0}, S},
  });
}

TEST(KeyDecoder, RxvtSequences) {
  constexpr auto R = TerminalFlavour::kRxvt;
  ExpectKeys({
      {"\x1b[7~", keys::kHome, 0, R},
      {"\x1b[8~", keys::kEnd, 0, R},
      {"\x1b[11~", keys::F(1), 0, R},
      {"\x1b[23~", keys::ShiftF(1), S, R},
      {"\x1b[25~", keys::ShiftF(3), S, R},
      {"\x1b[34~", keys::ShiftF(10), S, R},
      {"\x1b[11^", keys::CtrlF(1), C, R},
      {"\x1b[21^", keys::CtrlF(10), C, R},
      {"\x1b[7^", keys::kCtrlHome, C, R},
      {"\x1b[8^", keys::kCtrlEnd, C, R},
      {"\x1bOd", keys::kCtrlLeft, C, R},
      {"\x1bOc", keys::kCtrlRight, C, R},
      {"\x1b[a", keys::kUp, S, R},
      {"\x1b[2$", keys::kIns, S, R},
      {"\x1b\x1b[11~", keys::AltF(1), A, R},
      {"\x1b\x1b[A", {152, 0}, A, R},
  });
}

TEST(KeyDecoder, LinuxConsoleSequences) {
  constexpr auto L = TerminalFlavour::kLinux;
  ExpectKeys({
      {"\x1b[[A", keys::F(1), 0, L},
      {"\x1b[[E", keys::F(5), 0, L},
      {"\x1b[17~", keys::F(6), 0, L},
      {"\x1b[21~", keys::F(10), 0, L},
      {"\x1b[1~", keys::kHome, 0, L},
      {"\x1b[4~", keys::kEnd, 0, L},
      {"\x1b[2~", keys::kIns, 0, L},
      {"\x1b[3~", keys::kDel, 0, L},
      {"\x1b[25~", keys::ShiftF(1), S, L},
      {"\x1b[34~", keys::ShiftF(8), S, L},
      {"\x1b\x1b[[B", keys::AltF(2), A, L},
  });
}

TEST(KeyDecoder, AltAsEscapePrefix) {
  ExpectKeys({
      {"\x1bx", keys::Alt('x'), A},
      {"\x1bX", keys::Alt('x'), A},
      {"\x1b"
       "5",
       keys::Alt('5'), A},
      {"\x1b ", {57, 0}, A},
      {"\x1b\x7f", {14, 0}, A},
      {"\x1b\r", {28, 0}, A},
      {"\x1b\t", {165, 0}, A},
      {"\x1b[", keys::Alt('['), A},  // nothing followed within the Esc delay
      {"\x1bO", keys::Alt('o'), A},
      {"\x1b", keys::kEsc, 0},
  });
}

TEST(KeyDecoder, UnicodeInputBecomesCodePage437) {
  ExpectKeys({
      {"\xc3\xa9", {0, 0x82}, 0},      // é
      {"\xc3\xbc", {0, 0x81}, 0},      // ü
      {"\xc3\x9f", {0, 0xE1}, 0},      // ß
      {"\xe2\x94\x80", {0, 0xC4}, 0},  // ─
      {"\xc2\xa3", {0, 0x9C}, 0},      // £
  });
}

// A character the PC cannot take is refused whole (the bell rings for it)
// and never stored as another: bytes the encoding cannot read, a character
// code page 437 lacks, a glyph of the control range. Without a UTF-8 locale
// the C library reads the bytes; in the C locale a UTF-8 character the
// terminal sent is refused as one, not read byte by byte as Latin-1.
TEST(KeyDecoder, CharactersThePcCannotTakeAreRefusedWhole) {
  struct Case {
    const char* locale;                // nullptr: the decoder reads UTF-8 itself
    const char* bytes;                 // one character, then 'q'
    std::vector<std::size_t> refused;  // the bytes of each refusal
    KeyWord key = {};                  // where nothing is refused
  };
  for (const Case& c : std::vector<Case>{
           {"C", "\xc3\xbcq", {2}},      // ü
           {"C", "\xc3\xb1q", {2}},      // ñ
           {"C", "\xc3\xa0q", {2}},      // à
           {"C", "\xc3\xa9q", {2}},      // é
           {"C", "\xc3\x9fq", {2}},      // ß
           {"C", "\xe2\x94\x80q", {3}},  // ─
           {"C", "\xfcq", {1}},          // ü in Latin-1
           {"C.UTF-8", "\xc3\xbcq", {}, {0, 0x81}},
           {"C.UTF-8", "\xfcq", {1}},
           {nullptr, "\x80q", {1}},                // a stray continuation byte
           {nullptr, "\xc3q", {1}},                // broken off
           {nullptr, "\xc0\xafq", {1, 1}},         // overlong '/': each byte is none
           {nullptr, "\xed\xa0\x80q", {1, 1, 1}},  // a surrogate
           {nullptr, "\xe2\x82\xacq", {3}},        // euro sign: the code page has none
           {nullptr, "\xe2\x96\xbaq", {3}},        // ►: a control-range glyph is not typed
           {nullptr, "\xe2\x8c\x82q", {3}},        // ⌂: byte 0x7F, which is no character either
           {nullptr, "\xf0\x9f\x98\x80q", {4}},    // an emoji
       }) {
    SCOPED_TRACE(std::string(c.locale ? c.locale : "UTF-8") + " " + Printable(c.bytes));
    if (c.locale && !std::setlocale(LC_CTYPE, c.locale)) GTEST_SKIP() << "no locale " << c.locale;
    KeyDecoder decoder({TerminalFlavour::kXterm, c.locale == nullptr, {}});
    std::vector<std::size_t> refused;
    std::vector<KeyWord> stored;
    for (const DecodedInput& e : DecodeAll(decoder, c.bytes)) {
      EXPECT_TRUE(e.kind == Kind::kRefused || e.kind == Kind::kKey);
      if (e.kind == Kind::kRefused) refused.push_back(e.consumed);
      if (e.kind == Kind::kKey) stored.push_back(e.key);
    }
    EXPECT_EQ(refused, c.refused);
    std::vector<KeyWord> want = {KeyWord{16, 'q'}};
    if (c.refused.empty()) want.insert(want.begin(), c.key);
    EXPECT_EQ(stored, want);
  }
  std::setlocale(LC_CTYPE, "C");
}

// Sequences that must wait for more bytes before the Esc delay, and decide
// as soon as the rest arrives.
TEST(KeyDecoder, AsksForMoreUntilTheSequenceIsWhole) {
  for (std::string_view whole :
       {"\x1b[15;2~", "\x1b[<0;10;5M", "\x1bOP", "\x1b[[A", "\xe2\x94\x80", "\x1b\x1b[A", "\x1b[M !!"}) {
    KeyDecoder decoder({TerminalFlavour::kLinux, true, {}});
    for (std::size_t n = 1; n < whole.size(); ++n)
      EXPECT_EQ(decoder.Decode(whole.substr(0, n), false).kind, Kind::kNeedMore)
          << Printable(whole) << " cut at " << n;
    DecodedInput in = decoder.Decode(whole, false);
    EXPECT_NE(in.kind, Kind::kNeedMore) << Printable(whole);
    EXPECT_NE(in.kind, Kind::kSkip) << Printable(whole);
    EXPECT_EQ(in.consumed, whole.size()) << Printable(whole);
  }
}

TEST(KeyDecoder, TypedAheadKeysDecodeOneByOne) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events = DecodeAll(decoder, "a\x1b[Bb\x1b\x1b\r\x1b[1;5C");
  std::vector<KeyWord> got;
  for (const DecodedInput& e : events) got.push_back(e.key);
  std::vector<KeyWord> want = {{30, 'a'}, keys::kDown, {48, 'b'}, keys::kEsc, {28, 0}, keys::kCtrlRight};
  EXPECT_EQ(got, want);
}

// Junk and unknown sequences are dropped whole, and what follows still decodes.
TEST(KeyDecoder, UnknownSequencesAreSkippedSafely) {
  struct Case {
    const char* bytes;
    std::size_t skipped;  // bytes of the junk before the trailing 'q'
  };
  for (const Case& c : std::vector<Case>{
           {"\x1b[99~q", 5},          // no such key
           {"\x1b[?1;2cq", 7},        // a terminal's answer
           {"\x1b[201~q", 6},         // a closing paste bracket alone
           {"\x1b[Iq", 3},            // focus report
           {"\x1b[1;2;3;4;5Aq", 12},  // too many parameters
           {"\x1b[<64;3;4Mq", 10},    // wheel
           {"\x1b[[Zq", 4},           // not a Linux function key
       }) {
    KeyDecoder decoder;
    std::vector<DecodedInput> events = DecodeAll(decoder, c.bytes);
    ASSERT_GE(events.size(), 2u) << Printable(c.bytes);
    std::size_t junk = 0;
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, Kind::kSkip) << Printable(c.bytes);
      junk += events[i].consumed;
    }
    EXPECT_EQ(junk, c.skipped) << Printable(c.bytes);
    EXPECT_EQ(events.back().key, (KeyWord{16, 'q'})) << Printable(c.bytes);
  }
}

TEST(KeyDecoder, AnEndlessSequenceIsCutOff) {
  KeyDecoder decoder;
  std::string endless = "\x1b[" + std::string(200, '1');
  DecodedInput in = decoder.Decode(endless, false);
  EXPECT_EQ(in.kind, Kind::kSkip);
  EXPECT_GT(in.consumed, 2u);
  EXPECT_LT(in.consumed, 100u);
}

// A control byte inside a sequence ends it: the sequence is dropped and the
// byte is decoded as itself.
TEST(KeyDecoder, ABrokenSequenceGivesBackTheByteThatBrokeIt) {
  KeyDecoder decoder;
  std::vector<DecodedInput> events = DecodeAll(decoder, "\x1b[1;\r");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::kSkip);
  EXPECT_EQ(events[1].key, keys::kEnter);
}

struct MouseStep {
  std::string bytes;
  std::uint16_t buttons;
  int column, row;
  std::uint8_t modifiers = 0;
};

void ExpectMouse(KeyDecoder& decoder, const std::vector<MouseStep>& steps) {
  for (const MouseStep& s : steps) {
    std::vector<DecodedInput> events = DecodeAll(decoder, s.bytes);
    ASSERT_EQ(events.size(), 1u) << Printable(s.bytes);
    EXPECT_EQ(events[0].kind, Kind::kMouse) << Printable(s.bytes);
    EXPECT_EQ(events[0].buttons, s.buttons) << Printable(s.bytes);
    EXPECT_EQ(events[0].column, s.column) << Printable(s.bytes);
    EXPECT_EQ(events[0].row, s.row) << Printable(s.bytes);
    EXPECT_EQ(events[0].modifiers, s.modifiers) << Printable(s.bytes);
  }
}

// Press and release stay two reports; buttons held add up across reports.
TEST(KeyDecoder, SgrMouseReports) {
  KeyDecoder decoder;
  ExpectMouse(decoder, {
                           {"\x1b[<0;10;5M", 0x01, 10, 5},
                           {"\x1b[<32;11;5M", 0x01, 11, 5},  // drag
                           {"\x1b[<2;11;5M", 0x03, 11, 5},   // right pressed too
                           {"\x1b[<0;11;5m", 0x02, 11, 5},   // left released
                           {"\x1b[<2;11;5m", 0x00, 11, 5},
                           {"\x1b[<1;300;60M", 0x04, 300, 60},  // middle, past column 223
                           {"\x1b[<1;300;60m", 0x00, 300, 60},
                           {"\x1b[<16;1;1M", 0x01, 1, 1, C},
                           {"\x1b[<0;1;1m", 0x00, 1, 1},
                       });
}

TEST(KeyDecoder, LegacyMouseReports) {
  KeyDecoder decoder;
  ExpectMouse(decoder, {
                           {"\x1b[M *%", 0x01, 10, 5},
                           {"\x1b[M@+%", 0x01, 11, 5},  // drag
                           {"\x1b[M#+%", 0x00, 11, 5},  // release: whichever was held
                           {"\x1b[M\"!!", 0x02, 1, 1},
                           {"\x1b[M#!!", 0x00, 1, 1},
                           // Bit 7 set: the byte is the cell, not a character of the locale.
                           {std::string("\x1b[M \xff\x80"), 0x01, 223, 96},
                           // Past 223 the Linux console wraps round: 224 as 0, 256 as ' '.
                           {std::string("\x1b[M#\0 ", 6), 0x00, 224, 256},
                       });
}

TEST(KeyDecoder, ResetMouseForgetsHeldButtons) {
  KeyDecoder decoder;
  ExpectMouse(decoder, {{"\x1b[<0;2;2M", 0x01, 2, 2}});
  decoder.ResetMouse();
  ExpectMouse(decoder, {{"\x1b[<2;2;2M", 0x02, 2, 2}});
}

}  // namespace

namespace {

// A terminal's own key strings win over the general reading: the Linux
// console's Shift-Tab is ESC Tab (else Alt-Tab), ansi's Ins is ESC [ L.
TEST(KeyDecoder, TheTerminalsOwnKeysWin) {
  KeyDecoder own(
      {TerminalFlavour::kLinux,
       true,
       {{"kcbt", "\x1b\t"}, {"kich1", "\x1b[L"}, {"kf1", "\x1bOP"}, {"kbs", "\x7f"}, {"xyz", "\x1b[Q"}}});
  struct Case {
    const char* bytes;
    KeyWord key;
    std::uint8_t modifiers;
  };
  const Case cases[] = {
      {"\x1b\t", keys::kShiftTab, S}, {"\x1b[L", keys::kIns, 0}, {"\x1bOP", keys::F(1), 0},
      {"\x1b[A", keys::kUp, 0},  // what the terminal does not name keeps its reading
      {"\x7f", keys::kBackspace, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    std::vector<DecodedInput> events = DecodeAll(own, c.bytes);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, c.key);
    EXPECT_EQ(events[0].modifiers, c.modifiers);
  }
  // The beginning of an own key waits for its rest.
  EXPECT_EQ(own.Decode("\x1b[", false).kind, Kind::kNeedMore);
  EXPECT_EQ(own.Decode("\x1b[L", false).key, keys::kIns);
  // Without the terminal's word, ESC Tab is Alt-Tab.
  KeyDecoder plain({TerminalFlavour::kLinux, true, {}});
  EXPECT_EQ(plain.Decode("\x1b\t", true).modifiers, A);
}

// The opening bracket of a paste is its own event; a closing one alone, or
// one with parameters, is junk (above).
TEST(KeyDecoder, ThePasteOpeningBracketIsAnEventOfItsOwn) {
  struct Case {
    const char* bytes;
    bool at_end;
    Kind kind;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"\x1b[200~", true, Kind::kPasteStart, 6}, {"\x1b[200~abc", false, Kind::kPasteStart, 6},
      {"\x1b[200", false, Kind::kNeedMore, 0},   {"\x1b[200;2~", true, Kind::kSkip, 8},
      {"\x1b[201~", true, Kind::kSkip, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    KeyDecoder decoder;
    const DecodedInput in = decoder.Decode(c.bytes, c.at_end);
    EXPECT_EQ(in.kind, c.kind);
    EXPECT_EQ(in.consumed, c.consumed);
  }
}

// A paste's text is read character by character as typed text is; control
// characters in it are left out, and what the PC has no character for is
// noted as lost.
TEST(KeyDecoder, APastesTextHoldsItsCharactersAndNoKeys) {
  struct Case {
    const char* bytes;
    bool utf8;
    std::string text;
    bool lost;
  };
  const Case cases[] = {
      {"NEWITEM\r\nqn", true, "NEWITEMqn", false},
      {"a\tb\x1b[Ac\x7f\x08\x03", true, "ab[Ac", false},
      {"caf\xc3\xa9 \xc3\x9f", true, "caf\x82 \xe1", false},
      {"1\xe2\x82\xac"
       "2",
       true, "12", true},  // the euro sign: the code page has none
      {"\xff"
       "3",
       true, "3", true},             // not UTF-8
      {"ab\xc3", true, "ab", true},  // cut off in a character
      {"\xe9", false, "", true},     // no character in the C locale the tests run in
      {"\r\n", true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Printable(c.bytes));
    KeyDecoder decoder({TerminalFlavour::kXterm, c.utf8, {}});
    const pc::Paste paste = decoder.PasteText(c.bytes);
    EXPECT_EQ(paste.text, c.text);
    EXPECT_EQ(paste.lost, c.lost);
  }
}

}  // namespace
