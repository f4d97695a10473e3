/*
 * Checks the screen library from its stored bytes to the cells on the display: the built-in image,
 * the name lookup, the cell code, and records of both layouts, sound and malformed. A test picks
 * or builds an image, calls PopLibMem through Show, and then reads video memory and the shared
 * ScreenLib, Menu and Errors. With reporting on, a toolkit error ends in a halt whose code Show
 * returns; after RecordErrors the call returns, Show gives -1 and the code stays in Errors. Where
 * untouched cells matter, video memory is first filled with a sentinel cell. A screen with a menu
 * area waits for a key, so the key is queued before the call.
 */
#include "toolkit/screen/screen_library.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/halt.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/screen_init.h"
#include "toolkit/screen/video_state.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One built-in screen as the image must hold it. The rectangle is 1-based and inclusive, and
// `cells` must agree with it: CFGHLP1 has rows 4 to 23 and columns 30 to 77, so 20 * 48 = 960.
struct ScreenFacts {
  const char* name;
  std::uint8_t kind;
  int top, left, bottom, right;
  std::size_t cells;
  std::uint8_t select_attr;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name for a failing
// parameter instead of a dump of its bytes.
void PrintTo(const ScreenFacts& s, std::ostream* out) { *out << s.name; }

// Keep this sorted by name: ImageHeaderAndDirectory pairs row i with directory slot i, and the
// library's binary search relies on the same order. Kind 0 is a window, kind 2 a full 80x25
// screen.
const ScreenFacts kScreens[] = {
    {"CFGHLP1", 0, 4, 30, 23, 77, 960, 0x5F},   {"CFGLIST", 0, 18, 7, 21, 72, 264, 0x5F},
    {"EDOPDATA", 0, 4, 14, 23, 66, 1060, 0x70}, {"EXPDATA", 0, 5, 5, 22, 76, 1296, 0x70},
    {"LOADSCR", 2, 1, 1, 25, 80, 2000, 0x00},   {"SPECMSG", 0, 9, 16, 19, 62, 517, 0x5F},
    {"TCFGMAIN", 2, 1, 1, 25, 80, 2000, 0x5F},  {"ZUBEXHLP", 0, 4, 12, 23, 70, 1180, 0x70},
};

// Fills the whole video memory with a cell no screen uses, so that cells a
// screen must not touch can be told apart.
constexpr std::uint8_t kSentinelChar = 0xFE, kSentinelAttr = 0x5A;
// A cell is a character byte followed by its attribute byte, hence the step of two. The bytes go
// straight into video memory, so TouchVideo has to announce the change afterwards.
void FillSentinel() {
  std::uint8_t* vram = pc::VideoRam();
  for (int i = 0; i < pc::kVideoRamBytes; i += 2) {
    vram[i] = kSentinelChar;
    vram[i + 1] = kSentinelAttr;
  }
  pc::TouchVideo();
}
// Both bytes must match, so a cell that changed only its color counts as touched.
bool IsSentinel(int row, int column) {
  return pc::CharAt(row, column) == kSentinelChar && pc::AttrAt(row, column) == kSentinelAttr;
}

// A screen's expected rows, transcribed by hand apart from the library's own
// source data: per row its text and one attribute per cell.
struct Expected {
  // Both maps are keyed by screen row, so reading a missing row with at() throws instead of
  // comparing as empty.
  std::map<int, std::string> text;                 // UTF-8
  std::map<int, std::vector<std::uint8_t>> attrs;  // one per cell
};
// Collects the lines under the heading [name]. A line holds a two-digit row, a separator, a
// four-letter tag, another separator and the data: "04 text Hello" gives row 4, tag "text" and
// "Hello". A line too short for these columns makes substr or stoi throw.
Expected ReadExpected(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "testdata" / "screens.expected";
  std::ifstream in(path);
  // ASSERT_TRUE cannot be used in a function that returns a value. If the file is missing the
  // result stays empty, and the row count check in DrawsItsTableCellForCell stops that test.
  EXPECT_TRUE(in) << path;
  Expected e;
  std::string line;
  bool in_section = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      // Each heading switches reading on or off, so the sections may stand in any order.
      in_section = line == "[" + name + "]";
      continue;
    }
    if (!in_section || line.empty() || line[0] == '#') continue;
    const int row = std::stoi(line.substr(0, 2));
    const std::string what = line.substr(3, 4), rest = line.substr(8);
    if (what == "text") {
      e.text[row] = rest;
    } else {
      // Two hex digits make one attribute: "5F70" appends 0x5F and 0x70. The i + 1 bound leaves
      // out a lone last digit. Because values are appended, a row's attributes may be spread over
      // several lines.
      for (std::size_t i = 0; i + 1 < rest.size(); i += 2)
        e.attrs[row].push_back(static_cast<std::uint8_t>(std::stoi(rest.substr(i, 2), nullptr, 16)));
    }
  }
  return e;
}

int LastErrorCode() { return Errors.ErrorCode; }
std::string LastErrorMessage() { return Errors.ErrorMessage.str(); }

class ScreenLibraryTest : public PcTest {
 protected:
  // InitMenusAndDialogs comes last because the dialogs note the cursor shape of that moment, which
  // must be that of the display just reset.
  void SetUp() override {
    PcTest::SetUp();
    InitCore();
    ToolkitInit();
    InitScreenToolkit();
    InitMenusAndDialogs();
  }
  // Raised errors are recorded instead of ending the program, so that what a
  // refused record leaves on the screen can be seen.
  void RecordErrors() { Errors.ReportErrors = false; }

  // Runs PopLibMem and returns the exit code of the halt it ended in, or -1.
  int Show(std::span<const std::uint8_t> library, std::string_view name) {
    return pc::RunUntilHalt([&] { PopLibMem(library, name); });
  }
};

// --- the image as built

TEST_F(ScreenLibraryTest, ImageHeaderAndDirectory) {
  const auto lib = ScreenLibrary();
  ASSERT_GT(lib.size(), sqz::kRecordsOffset);
  EXPECT_EQ(Bytes(lib.begin(), lib.begin() + 4), (Bytes{0x02, 'S', 'L', 0x02}));
  // FindRecord takes its search range from this count, so a smaller number would hide the last
  // names.
  EXPECT_EQ(sqz::Get16(&lib[sqz::kCountOffset]), 8);
  EXPECT_EQ(lib[sqz::kDirOffsetOffset], 46);
  EXPECT_EQ(sqz::Get16(&lib[sqz::kDirSizeOffset]), 1500);
  // The end of the image is stored as packed decimal, like the record offsets, and not as a binary
  // number.
  EXPECT_EQ(sqz::ReadPackedBcd(&lib[sqz::kUsedEndOffset]), static_cast<long>(lib.size()));

  // Sorted names, records that lie inside the image one after another.
  std::size_t next = sqz::kRecordsOffset;
  // `next` adds up the record sizes. A gap or an overlap shows up as a wrong offset in the entry
  // after it, and the final sum must reach the end of the image.
  for (std::size_t i = 0; i < std::size(kScreens); ++i) {
    const std::uint8_t* entry = &lib[sqz::kDirectoryOffset + i * sqz::kEntryBytes];
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry), 8), PadScreenName(kScreens[i].name));
    EXPECT_EQ(sqz::ReadPackedBcd(entry + sqz::kEntryOffsetAt), static_cast<long>(next));
    next += sqz::Get32(entry + sqz::kEntrySizeAt);
  }
  EXPECT_EQ(next, lib.size());
  for (std::size_t i = std::size(kScreens) * sqz::kEntryBytes; i < 1500; ++i)
    EXPECT_EQ(lib[sqz::kDirectoryOffset + i], 0) << "unused slot byte " << i;
}

// Compares the headers with kScreens and then runs the streams through CheckStream with the shape
// that drawing uses. `exact` proves that the tokens cover the shape's cells; comparing `bytes`
// with the stored size proves that no stream byte is left over.
TEST_F(ScreenLibraryTest, EachRecordsStreamIsConsumedExactly) {
  const auto lib = ScreenLibrary();
  for (std::size_t i = 0; i < std::size(kScreens); ++i) {
    const ScreenFacts& s = kScreens[i];
    SCOPED_TRACE(s.name);
    const std::uint8_t* entry = &lib[sqz::kDirectoryOffset + i * sqz::kEntryBytes];
    // The two numbers of an entry are stored differently: the offset as packed decimal, the size
    // as a 32-bit binary value.
    const auto rec =
        lib.subspan(sqz::ReadPackedBcd(entry + sqz::kEntryOffsetAt), sqz::Get32(entry + sqz::kEntrySizeAt));
    ASSERT_GE(rec.size(), sqz::kType4HeaderBytes);
    EXPECT_EQ(rec[0], 'S');
    EXPECT_EQ(rec[1], 4);
    // The stream starts at byte 36 and, as the GET area is empty, runs to the record's end.
    EXPECT_EQ(sqz::Get16(&rec[sqz::kStreamOffsetAt]), 36);
    const std::size_t stream_size = sqz::Get16(&rec[sqz::kStreamSizeAt]);
    EXPECT_EQ(rec.size(), 36 + stream_size);
    EXPECT_EQ(sqz::Get16(&rec[sqz::kGetSizeAt]), 0);
    EXPECT_EQ(rec[sqz::kKindAt], s.kind);
    // The four coordinates lie side by side in the order top, left, bottom, right, so one
    // comparison covers them.
    EXPECT_EQ(
        Bytes(&rec[sqz::kTopAt], &rec[sqz::kTopAt] + 4),
        (Bytes{std::uint8_t(s.top), std::uint8_t(s.left), std::uint8_t(s.bottom), std::uint8_t(s.right)}));
    EXPECT_EQ(rec[sqz::kBorderAt], 0);
    // A zero here makes ParseType4 choose blink mode 0x29 instead of 0x09.
    EXPECT_EQ(rec[sqz::kBrightAt], 0);
    EXPECT_EQ(rec[sqz::kSelectAttrAt], s.select_attr);
    EXPECT_EQ(rec[sqz::kLinesAt], 25);
    EXPECT_EQ(rec[sqz::kEndMarkAt], 0xFF);
    // TCFGMAIN alone has a menu area: row 2, columns 2 to 69. A flag set on another screen would
    // make PopLibMem wait there for a key.
    const bool main = std::string_view(s.name) == "TCFGMAIN";
    EXPECT_EQ(rec[sqz::kHasMenuAt], main ? 1 : 0);
    if (main) {
      EXPECT_EQ(Bytes(&rec[sqz::kMenuTopAt], &rec[sqz::kMenuTopAt] + 4), (Bytes{2, 2, 2, 69}));
    }

    // Window tokens must end at row ends, so CheckStream needs the width, 72 - 7 + 1 = 66 for
    // CFGLIST. Width 0 means a full screen, whose tokens may run on from row to row.
    const std::size_t width = s.kind == 0 ? s.right - s.left + 1 : 0;
    const auto check = sqz::CheckStream(rec.subspan(36), s.cells, width);
    EXPECT_TRUE(check.exact);
    EXPECT_EQ(check.bytes, stream_size);
  }
}

// --- drawing

class EveryScreen : public ScreenLibraryTest, public ::testing::WithParamInterface<ScreenFacts> {};

TEST_P(EveryScreen, DrawsItsTableCellForCell) {
  const ScreenFacts& s = GetParam();
  const Expected want = ReadExpected(s.name);
  // A missing section gives no rows and stops the test here, before at() could throw.
  ASSERT_EQ(want.text.size(), static_cast<std::size_t>(s.bottom - s.top + 1));
  FillSentinel();
  const bool main = std::string_view(s.name) == "TCFGMAIN";
  if (main) screen().Key(pc::keys::kEsc);  // the menu bar waits; Esc leaves it as drawn

  ASSERT_EQ(Show(ScreenLibrary(), s.name), -1);
  EXPECT_TRUE(ScreenLib.ScreenShown);
  EXPECT_EQ(ScreenLib.ScreenKind, s.kind);
  // For TCFGMAIN this shows that the menu bar really ran and took the queued Esc.
  EXPECT_TRUE(screen().ScriptDone());
  EXPECT_EQ(pc::ScreenRowsShown(), 25);

  const int width = s.right - s.left + 1;
  for (int row = s.top; row <= s.bottom; ++row) {
    EXPECT_EQ(screen().Text(row, s.left, width), want.text.at(row)) << s.name << " row " << row;
    const auto& attrs = want.attrs.at(row);
    // The size must be right before the loop, since attrs[c] does no bounds check.
    ASSERT_EQ(attrs.size(), static_cast<std::size_t>(width)) << s.name << " row " << row;
    for (int c = 0; c < width; ++c)
      EXPECT_EQ(screen().Attr(row, s.left + c), attrs[c])
          << s.name << " row " << row << " column " << s.left + c;
  }
  // Nothing outside the rectangle is touched.
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      if (row < s.top || row > s.bottom || column < s.left || column > s.right) {
        // ASSERT stops at the first stray cell, so one misplaced screen does not print hundreds of
        // failures. For the two full screens the condition above never holds and nothing is
        // compared.
        ASSERT_TRUE(IsSentinel(row, column)) << s.name << " touched " << row << "," << column;
      }
}

// The built-in screens want 25 lines and end at row 25 or above, so the table entry {false, 50,
// 50, 25, 25} applies. SwitchLinesFor runs before DrawCells; the first row is read back to show
// that the drawn text outlives the switch.
TEST_P(EveryScreen, SwitchesA50LineDisplayBackTo25) {
  const ScreenFacts& s = GetParam();
  SetLineMode(50);
  ASSERT_EQ(pc::ScreenRowsShown(), 50);
  if (std::string_view(s.name) == "TCFGMAIN") screen().Key(pc::keys::kEsc);
  ASSERT_EQ(Show(ScreenLibrary(), s.name), -1);
  EXPECT_EQ(pc::ScreenRowsShown(), 25);
  EXPECT_EQ(screen().Text(s.top, s.left, s.right - s.left + 1), ReadExpected(s.name).text.at(s.top));
}

// The generator names each run after its screen. GoogleTest wants these names unique and made of
// letters and digits, which a new entry in kScreens must respect.
INSTANTIATE_TEST_SUITE_P(Library, EveryScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& test_info) { return std::string(test_info.param.name); });

// --- names

TEST(ScreenNames, AreCutUpperCasedAndPadded) {
  // Eleven characters lose their last three, and an empty name becomes eight blanks. 0x84 is a
  // small a with umlaut in code page 437 and 0x8E its capital, so upper-casing must reach beyond
  // ASCII.
  const struct {
    std::string_view name, key;
  } cases[] = {
      {"Foo", "FOO     "},         {"CfgList", "CFGLIST "}, {"tcfgmain", "TCFGMAIN"},
      {"edopdataXYZ", "EDOPDATA"}, {"", "        "},        {"\x84z1", "\x8EZ1     "},
  };
  for (const auto& c : cases) EXPECT_EQ(PadScreenName(c.name), c.key) << c.name;
}

// `top` and `left` give the screen's first cell, which must have lost its sentinel. "SPECMSG and
// more" is cut after its eighth character, a blank, and so equals the padded key.
TEST_F(ScreenLibraryTest, NamesInAnyCaseAreFound) {
  const struct {
    std::string_view name;
    int top, left;
  } cases[] = {{"CfgList", 18, 7}, {"cfglist", 18, 7}, {"EdOpDataX", 4, 14}, {"SPECMSG and more", 9, 16}};
  for (const auto& c : cases) {
    // Refilled for each name; the second spelling of CFGLIST would otherwise pass on the cells
    // drawn by the first.
    FillSentinel();
    EXPECT_EQ(Show(ScreenLibrary(), c.name), -1) << c.name;
    EXPECT_TRUE(ScreenLib.ScreenShown) << c.name;
    EXPECT_FALSE(IsSentinel(c.top, c.left)) << c.name;
  }
}

// Asks for the same unknown name twice: with reporting on, the error halts with its code and its
// text is on the screen; with reporting off, PopLibMem returns and draws nothing.
TEST_F(ScreenLibraryTest, UnknownNameReportsCode2) {
  // The message shows the padded key: FOO, five blanks to fill eight places, then the blank of the
  // sentence itself.
  const std::string message = "ERROR: Screen FOO      not found in linked screen library [PopLibMem]";
  EXPECT_EQ(Show(ScreenLibrary(), "Foo"), 2);
  // PopLibMem clears this flag before the lookup, so a failed call does not keep an earlier
  // success.
  EXPECT_FALSE(ScreenLib.ScreenShown);
  EXPECT_NE(screen().Screen().find(message), std::string::npos) << screen().Screen();

  RecordErrors();
  FillSentinel();
  ASSERT_EQ(Show(ScreenLibrary(), "Foo"), -1);
  EXPECT_EQ(LastErrorCode(), 2);
  EXPECT_EQ(LastErrorMessage(), message);
  EXPECT_TRUE(IsSentinel(1, 1));
}

TEST_F(ScreenLibraryTest, TheMainScreenRunsItsMenuBarWhateverTheCase) {
  for (std::string_view name : {"tCfgMain", "TCFGMAIN", "tcfgmain"}) {
    SCOPED_TRACE(name);
    // Drops the results of the pass before, since an old MenuHotKey or MenuChoice could satisfy
    // the checks below.
    ResetMenu();
    std::uint8_t bar_attr = 0;
    // The bar opens on About, whose first letter is in column 3.
    SetHighlightProc([&] {
      // Keeps the first attribute seen. The callback may run again once the bar has moved to
      // another item, when column 3 is no longer highlighted.
      if (!bar_attr) bar_attr = pc::AttrAt(2, 3);
    });
    // Queued beforehand because the menu runs inside PopLibMem. The small o must come back as the
    // hot key O and select the second item.
    screen().Type("o");
    ASSERT_EQ(Show(ScreenLibrary(), name), -1);
    EXPECT_TRUE(screen().ScriptDone());
    EXPECT_EQ(Menu.MenuHotKey, 'O');
    EXPECT_EQ(Menu.MenuChoice, 2);
    EXPECT_EQ(bar_attr, 0x5F);  // the record's selection attribute
  }
}

// --- the cell code

TEST(CellStream, TokensYieldTheirCells) {
  // Tokens are little-endian 16-bit words whose high byte tells the sort. 10 FF is 0xFF10: FF
  // marks a repeat, 0x10 = 16 is its count, and one cell follows. 01 00 is 0x0001: 00 marks a
  // literal run of one cell. 20 1B is 0x1B20, a cell standing for itself.
  const struct {
    Bytes stream;
    std::size_t count;
    bool repeat;
    std::uint16_t first;
  } cases[] = {
      {{0x01, 0x00, 0x41, 0x00}, 1, false, 0x0041},  // literal run of one cell
      {{0x10, 0xFF, 0xC4, 0x1B}, 16, true, 0x1BC4},  // sixteen cells of the line in 1B
      {{0x20, 0x1B}, 1, false, 0x1B20},              // one blank in 1B
  };
  for (const auto& c : cases) {
    sqz::StreamReader reader(c.stream);
    sqz::Token t;
    ASSERT_TRUE(reader.Next(t));
    EXPECT_EQ(t.count, c.count);
    EXPECT_EQ(t.repeat, c.repeat);
    EXPECT_EQ(sqz::Get16(t.words), c.first);
    EXPECT_TRUE(reader.AtEnd());
    // At the end of the stream Next must report failure and not read on.
    EXPECT_FALSE(reader.Next(t));
  }
}

TEST(CellStream, ATokenThatDoesNotFitIsNotRead) {
  // Three ways to be cut short: half a word, a literal run of three with two cells, and a repeat
  // without its cell.
  const Bytes cases[] = {{0x20}, {0x03, 0x00, 0x41, 0x1B, 0x42, 0x1B}, {0x10, 0xFF}};
  for (const Bytes& stream : cases) {
    sqz::StreamReader reader(stream);
    sqz::Token t;
    EXPECT_FALSE(reader.Next(t));
    // A refused token leaves the position where the token began, so consumed() counts whole
    // tokens.
    EXPECT_EQ(reader.consumed(), 0u);
  }
}

TEST(CellCode, EncodesTheShortestWay) {
  // a and b can stand alone in a stream. z has attribute 00 and y attribute FF, which a reader
  // would take for run markers, so both need a literal run around them.
  const std::uint16_t a = 0x1B41, b = 0x1B42, z = 0x0041, y = 0xFF42;
  // Two equal cells stay as they are, since a repeat takes two words as well; from three on the
  // repeat is shorter.
  const struct {
    std::vector<std::uint16_t> cells;
    std::vector<std::uint16_t> words;
  } cases[] = {
      {{a}, {a}},
      {{a, a}, {a, a}},
      {{a, a, a}, {0xFF03, a}},
      {{b, a, a, a, a, b}, {b, 0xFF04, a, b}},
      {{z, y}, {0x0002, z, y}},  // cells that cannot stand alone
      {{a, z, a}, {a, 0x0001, z, a}},
  };
  for (const auto& c : cases) {
    Bytes stream;
    sqz::EncodeCells(c.cells, stream);
    std::vector<std::uint16_t> words;
    for (std::size_t i = 0; i + 1 < stream.size(); i += 2) words.push_back(sqz::Get16(&stream[i]));
    EXPECT_EQ(words, c.words);
  }
  // Runs longer than 255 split; they still read back cell for cell.
  std::vector<std::uint16_t> long_run(600, a);
  // Leaves 300 equal cells before this one and 299 after it, so both sides need a full run of 255
  // and a remainder, with a literal between them.
  long_run[300] = z;
  Bytes stream;
  sqz::EncodeCells(long_run, stream);
  std::vector<std::uint16_t> back;
  // Width 0 sets no row ends. A repeat token carries a single cell, so the offset stays 0 for all
  // its copies; a literal token carries two bytes for each cell.
  const auto walk = sqz::WalkStream(stream, long_run.size(), 0, [&](std::size_t, const sqz::Token& t) {
    for (std::size_t i = 0; i < t.count; ++i) back.push_back(sqz::Get16(t.words + (t.repeat ? 0 : i * 2)));
  });
  EXPECT_TRUE(walk.exact);
  EXPECT_EQ(walk.bytes, stream.size());
  EXPECT_EQ(back, long_run);
  EXPECT_EQ(stream.size(), 2u * (4 + 2 + 4));  // 255 + 45 repeated, a literal, 255 + 44
}

// --- records built by the tests

// A window record of rows `top`.. and columns `left`.., each row the cells given.
sqz::Type4Fields WindowFields(int top, int left, int rows, int width) {
  sqz::Type4Fields f;
  f.top = static_cast<std::uint8_t>(top);
  f.left = static_cast<std::uint8_t>(left);
  // Bottom and right are inclusive: 2 rows from row 3 end at row 4.
  f.bottom = static_cast<std::uint8_t>(top + rows - 1);
  f.right = static_cast<std::uint8_t>(left + width - 1);
  return f;
}
// Rows are encoded one by one. Encoded together, equal cells at the end of one row and the start
// of the next could merge into a run across the row end, which is refused for a window.
Bytes RowStream(const std::vector<std::vector<std::uint16_t>>& rows) {
  Bytes stream;
  for (const auto& row : rows) sqz::EncodeCells(row, stream);
  return stream;
}
// Wraps one record in a complete image with a single directory entry, the form PopLibMem expects.
Bytes Library(Bytes record, std::string_view name = "TEST") {
  return sqz::MakeLibrary({sqz::NamedRecord{name, std::move(record)}}, "stamp");
}
// A copy in a heap block of exactly the image's size, so that a read past
// its end is a read past the block (and caught by the sanitizer).
struct ExactImage {
  // A vector may own more memory than size() tells, which would hide a short overrun; the array
  // has no such reserve.
  explicit ExactImage(const Bytes& bytes) : size(bytes.size()), data(new std::uint8_t[bytes.size()]) {
    std::copy(bytes.begin(), bytes.end(), data.get());
  }
  // The span borrows the array, so it is valid only as long as this object lives.
  std::span<const std::uint8_t> span() const { return {data.get(), size}; }
  std::size_t size;
  std::unique_ptr<std::uint8_t[]> data;
};

// These hold for images with a single record: its bytes come first in the record area and its
// entry is the first slot. The tests below patch an image through them.
constexpr std::size_t kRecordAt = sqz::kRecordsOffset;
constexpr std::size_t kEntryAt = sqz::kDirectoryOffset;

TEST_F(ScreenLibraryTest, TheTokenExamplesDrawAsStated) {
  // One row: a literal cell (attribute 00 needs one), sixteen line cells, a blank.
  Bytes stream = {0x01, 0x00, 'X', 0x00, 0x10, 0xFF, 0xC4, 0x1B, 0x20, 0x1B};
  // The tokens give 1 + 16 + 1 = 18 cells, which must equal the window's single row of 18, columns
  // 5 to 22, or the record would be refused.
  const Bytes lib = Library(sqz::MakeType4Record(WindowFields(3, 5, 1, 18), stream));
  FillSentinel();
  ASSERT_EQ(Show(lib, "test"), -1);
  EXPECT_EQ(pc::CharAt(3, 5), 'X');
  EXPECT_EQ(pc::AttrAt(3, 5), 0x00);
  for (int c = 6; c <= 21; ++c) {
    EXPECT_EQ(pc::CharAt(3, c), 0xC4);
    EXPECT_EQ(pc::AttrAt(3, c), 0x1B);
  }
  EXPECT_EQ(pc::CharAt(3, 22), ' ');
  EXPECT_EQ(pc::AttrAt(3, 22), 0x1B);
  // The neighbors to the left, to the right and below show that no token wrote too far.
  EXPECT_TRUE(IsSentinel(3, 4));
  EXPECT_TRUE(IsSentinel(3, 23));
  EXPECT_TRUE(IsSentinel(4, 5));
}

// One way to damage a sound image: `spoil` changes it in place, and `code` and `message` are what
// Errors must hold afterwards.
struct Malformed {
  const char* what;
  std::function<void(Bytes&)> spoil;
  int code;
  std::string_view message;
};

// The cases start from the same sound window of 2 rows by 4 columns, so the damage alone explains
// the refusal. Nothing may be drawn, because the parsing and CheckStream come before DrawCells.
TEST_F(ScreenLibraryTest, MalformedRecordsAreRefusedUndrawn) {
  const std::string_view invalid = "Invalid Virurer SQZ Format ";
  const std::string_view unknown = "Unknown Screen Type in SQZ file.";
  const std::uint16_t a = 0x1E41;
  const Bytes good = sqz::MakeType4Record(WindowFields(3, 5, 2, 4), RowStream({{a, a, a, a}, {a, a, a, a}}));
  constexpr std::size_t stream_at = kRecordAt + sqz::kType4HeaderBytes;
  // Swaps the stream and then corrects both sizes that depend on it, the one in the header and the
  // one in the directory. Otherwise the record would be refused for a wrong size and the stream
  // itself would go untested.
  const auto set_stream = [](Bytes& image, const Bytes& stream) {
    image.resize(stream_at);
    image.insert(image.end(), stream.begin(), stream.end());
    sqz::Put16(&image[kRecordAt + sqz::kStreamSizeAt], static_cast<std::uint32_t>(stream.size()));
    sqz::Put32(&image[kEntryAt + sqz::kEntrySizeAt], static_cast<std::uint32_t>(image.size() - kRecordAt));
  };
  // Code 13 means that the name was found but its record is unusable, code 2 that no entry
  // matched. An offset past the image gives an empty record, which fails the signature check, and
  // so belongs to code 13.
  const Malformed cases[] = {
      {"signature", [](Bytes& i) { i[kRecordAt] = 'X'; }, 13, invalid},
      {"record type 5", [](Bytes& i) { i[kRecordAt + 1] = 5; }, 13, invalid},
      {"type 3 shorter than its header",
       [](Bytes& i) {
         // Six bytes are enough for the signature and the type, but not for the 12-byte header of
         // this layout.
         i[kRecordAt + 1] = 3;
         i.resize(kRecordAt + 6);
         sqz::Put32(&i[kEntryAt + sqz::kEntrySizeAt], 6);
       },
       13, invalid},
      {"kind 5", [](Bytes& i) { i[kRecordAt + sqz::kKindAt] = 5; }, 13, unknown},
      {"kind 200", [](Bytes& i) { i[kRecordAt + sqz::kKindAt] = 200; }, 13, unknown},
      {"stream size past the record",
       [](Bytes& i) { sqz::Put16(&i[kRecordAt + sqz::kStreamSizeAt], 0xFFFF); }, 13, invalid},
      {"stream offset past the record",
       [](Bytes& i) { sqz::Put16(&i[kRecordAt + sqz::kStreamOffsetAt], 0x7000); }, 13, invalid},
      {"stream short of its cells",
       [&](Bytes& i) {
         // 4 + 3 = 7 cells for a window of 8.
         set_stream(i, RowStream({{a, a, a, a}, {a, a, a}}));
       },
       13, invalid},
      {"literal run past the stream",
       [&](Bytes& i) {
         // C8 00 announces 200 literal cells, and one follows.
         set_stream(i, {0xC8, 0x00, 0x41, 0x1E});
       },
       13, invalid},
      {"repeat run across a row end",
       [&](Bytes& i) {
         // Eight cells are the right number for the window, but one run would carry them from row
         // 3 into row 4.
         set_stream(i, {0x08, 0xFF, 0x41, 0x1E});
       },
       13, invalid},
      {"record cut short by its size", [](Bytes& i) { sqz::Put32(&i[kEntryAt + sqz::kEntrySizeAt], 20); }, 13,
       invalid},
      {"record offset past the image",
       [](Bytes& i) { sqz::WritePackedBcd(999999, &i[kEntryAt + sqz::kEntryOffsetAt]); }, 13, invalid},
      {"record offset not decimal", [](Bytes& i) { i[kEntryAt + sqz::kEntryOffsetAt + 2] = 0x4F; }, 13,
       invalid},
      {"empty record", [](Bytes& i) { sqz::Put32(&i[kEntryAt + sqz::kEntrySizeAt], 0); }, 13, invalid},
      {"count past the image",
       [](Bytes& i) {
         // The count claims 65535 entries while the image ends ten bytes into the first.
         // FindRecord lowers the count to the whole entries present, here none, so the name is not
         // found.
         sqz::Put16(&i[sqz::kCountOffset], 0xFFFF);
         i.resize(kEntryAt + 10);
       },
       2, "ERROR: Screen TEST     not found in linked screen library [PopLibMem]"},
      {"image shorter than its header", [](Bytes& i) { i.resize(10); }, 2,
       "ERROR: Screen TEST     not found in linked screen library [PopLibMem]"},
  };
  for (const Malformed& c : cases) {
    SCOPED_TRACE(c.what);
    // Built anew for each case, because `spoil` works in place and the damage must not add up.
    Bytes image = Library(good);
    c.spoil(image);
    const ExactImage exact(image);
    ResetErrors();
    // Comes after ResetErrors, so that reporting is off whatever state the reset leaves.
    RecordErrors();
    FillSentinel();
    EXPECT_EQ(Show(exact.span(), "TEST"), -1);
    EXPECT_EQ(LastErrorCode(), c.code);
    EXPECT_EQ(LastErrorMessage(), c.message);
    EXPECT_FALSE(ScreenLib.ScreenShown);
    EXPECT_TRUE(IsSentinel(3, 5));
  }
}

TEST_F(ScreenLibraryTest, ARecordSizePastTheImageIsReadOnlyToTheImageEnd) {
  Bytes image = Library(sqz::MakeType4Record(WindowFields(3, 5, 1, 2), RowStream({{0x1E41, 0x1E42}})));
  // FindRecord takes the smaller of this size and the bytes left after the record's offset, so the
  // record ends with the image and still draws.
  sqz::Put32(&image[kEntryAt + sqz::kEntrySizeAt], 0x7FFFFFFF);
  const ExactImage exact(image);
  ASSERT_EQ(Show(exact.span(), "TEST"), -1);
  EXPECT_EQ(pc::CharAt(3, 6), 'B');
}

TEST_F(ScreenLibraryTest, GetAreaRecordsGoToTheHookInOrder) {
  // The first record is filled with 1 and the second with 2, so that a wrong order or a shifted
  // boundary shows in `seen`.
  Bytes area(2 * sqz::kGetRecordBytes);
  for (std::size_t i = 0; i < area.size(); ++i)
    area[i] = static_cast<std::uint8_t>(i / sqz::kGetRecordBytes + 1);
  const Bytes lib = Library(sqz::MakeType4Record(WindowFields(3, 5, 1, 1), RowStream({{0x1E41}}), area));
  ASSERT_EQ(Show(lib, "TEST"), -1);  // no hook: the area is skipped

  std::vector<Bytes> seen;
  ScreenLib.GetRecordHook = [&](std::span<const std::uint8_t, sqz::kGetRecordBytes> r) {
    // The hook receives a view into the library image, so the bytes are copied to be compared
    // later.
    seen.emplace_back(r.begin(), r.end());
  };
  ASSERT_EQ(Show(lib, "TEST"), -1);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], Bytes(sqz::kGetRecordBytes, 1));
  EXPECT_EQ(seen[1], Bytes(sqz::kGetRecordBytes, 2));
  EXPECT_TRUE(ScreenLib.ScreenShown);
}

// The GET area is examined only when a hook is installed, and after the screen has been drawn. The
// error therefore leaves ScreenShown false although the cells are already in video memory.
TEST_F(ScreenLibraryTest, AGetAreaOfTheWrongSizeIsReportedWhenAHookWantsIt) {
  const Bytes stream = RowStream({{0x1E41}});
  // 100 bytes are no whole number of records. 183 would be one, but with 50 bytes present the area
  // reaches past the record, so ParseType4 leaves it empty and the sizes differ.
  const struct {
    const char* what;
    std::size_t area, declared;
  } cases[] = {{"not a multiple of 183", 100, 100}, {"past the record", 50, 183}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes record = sqz::MakeType4Record(WindowFields(3, 5, 1, 1), stream, Bytes(c.area, 7));
    // Replaces the size written by the builder, which lets the second case declare more than it
    // holds.
    sqz::Put16(&record[sqz::kGetSizeAt], static_cast<std::uint32_t>(c.declared));
    const ExactImage exact(Library(record));
    int calls = 0;
    ScreenLib.GetRecordHook = [&](auto) { ++calls; };
    EXPECT_EQ(Show(exact.span(), "TEST"), 13);
    EXPECT_NE(
        screen().Screen().find("The SQZ file has the wrong size GET area. Cannot read the GET records."),
        std::string::npos);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(ScreenLib.ScreenShown);
  }
}

TEST_F(ScreenLibraryTest, TheWantedLinesChooseTheTextMode) {
  // The display used here offers at most 50 rows, so a wish for 43 lines finds {false, 25, 50, 43,
  // 50} and gets 50. A wish for 60 matches no entry and leaves the mode alone. A window on row 30
  // uses the entries marked true, where 50 wanted in 50 has 0 and changes nothing.
  const struct {
    const char* what;
    int rows_before, top, lines, rows_after;
  } cases[] = {
      {"25 lines on a 50-line display", 50, 3, 25, 25},   {"43 lines on a 25-line VGA", 25, 3, 43, 50},
      {"60 lines has no entry", 25, 3, 60, 25},           {"below row 25, 50 lines in 50", 50, 30, 50, 50},
      {"below row 25, 43 lines from 25", 25, 30, 43, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetLineMode(c.rows_before == 50 ? 50 : 25);
    ASSERT_EQ(pc::ScreenRowsShown(), c.rows_before);
    // One cell high, so bottom equals top and `top` alone decides whether the screen reaches below
    // row 25.
    sqz::Type4Fields f = WindowFields(c.top, 5, 1, 1);
    f.lines = static_cast<std::uint8_t>(c.lines);
    ASSERT_EQ(Show(Library(sqz::MakeType4Record(f, RowStream({{0x1E41}}))), "TEST"), -1);
    EXPECT_EQ(pc::ScreenRowsShown(), c.rows_after);
    EXPECT_EQ(pc::CharAt(c.top, 5), 'A');
  }
}

TEST_F(ScreenLibraryTest, An80x24ScreenStartsOnRow2UnderABorderColoredRow) {
  sqz::Type4Fields f;
  f.kind = kScreen80x24;
  // 12 is above 7, so FinishFullScreen makes the attribute of row 1 from (12 & 7) << 4 = 0x40 and
  // 0x80, together 0xC0.
  f.border = 12;
  // 24 rows of 80 columns; the first cell differs from the rest to show where drawing began.
  std::vector<std::uint16_t> cells(1920, 0x1741);
  cells[0] = 0x1742;
  Bytes stream;
  sqz::EncodeCells(cells, stream);
  FillSentinel();
  ASSERT_EQ(Show(Library(sqz::MakeType4Record(f, stream)), "TEST"), -1);
  EXPECT_EQ(ScreenLib.ScreenKind, kScreen80x24);
  for (int c = 1; c <= 80; ++c) {
    EXPECT_EQ(pc::CharAt(1, c), ' ');
    EXPECT_EQ(pc::AttrAt(1, c), 0xC0);  // light red as a bright background
  }
  EXPECT_EQ(pc::CharAt(2, 1), 'B');
  // The last of the 1920 cells, 23 rows below row 2.
  EXPECT_EQ(pc::CharAt(25, 80), 'A');
}

TEST_F(ScreenLibraryTest, A66LineScreenWritesOnlyTheVideoMemoryThereIs) {
  sqz::Type4Fields f;
  f.kind = kScreen80x66;
  Bytes stream;
  // 66 rows of 80 columns. The record is well formed, so it is drawn as far as video memory goes,
  // and the last row there must still be filled up to column 80.
  sqz::EncodeCells(std::vector<std::uint16_t>(5280, 0x1741), stream);
  ASSERT_EQ(Show(Library(sqz::MakeType4Record(f, stream)), "TEST"), -1);
  EXPECT_EQ(ScreenLib.ScreenKind, kScreen80x66);
  EXPECT_EQ(pc::CharAt(pc::kMaxRows, 80), 'A');
}

// Type 3: a 12-byte header, the stream, then the menu area when bit 0 of byte 11 is set.
Bytes Type3Record(int top, int left, int bottom, int right, std::uint8_t select, bool menu,
                  const Bytes& stream, const Bytes& menu_area = {}) {
  // Bytes 2 to 5 are the rectangle, 6 the border, 7 the selection attribute, 8 the blink mode as
  // SetBlinkMode takes it, and 11 the flags. There is no kind and no stream size; ParseType3 works
  // out both.
  Bytes r = {'S',
             3,
             std::uint8_t(top),
             std::uint8_t(left),
             std::uint8_t(bottom),
             std::uint8_t(right),
             0,
             select,
             0x29,
             0,
             0,
             std::uint8_t(menu ? 1 : 0)};
  // The header has no offset for the menu area. The parser looks for it right after the last
  // stream byte the shape needed, so nothing may stand between them.
  r.insert(r.end(), stream.begin(), stream.end());
  r.insert(r.end(), menu_area.begin(), menu_area.end());
  return r;
}

TEST_F(ScreenLibraryTest, Type3RecordsTakeTheirKindFromTheCellCount) {
  // 25 * 80 = 2000 and 24 * 80 = 1920 cells name the two full screens; 2 * 4 = 8 makes a window.
  // The 1920-cell screen is drawn from row 2 although its rectangle starts at row 1.
  const struct {
    int top, left, bottom, right;
    std::uint8_t kind;
    int first_row;
  } cases[] = {
      {1, 1, 25, 80, kScreen80x25, 1}, {1, 1, 24, 80, kScreen80x24, 2}, {3, 5, 4, 8, kWindowScreen, 3}};
  for (const auto& c : cases) {
    const std::size_t cells = std::size_t(c.bottom - c.top + 1) * (c.right - c.left + 1);
    std::vector<std::uint16_t> all(cells, 0x1E41);
    all[0] = 0x1E42;
    Bytes stream;
    // A window's runs must stop at each row end, while the equal cells of a full screen may be
    // encoded in one go.
    if (c.kind == kWindowScreen) {
      for (std::size_t at = 0; at < cells; at += c.right - c.left + 1)
        sqz::EncodeCells(std::span(all).subspan(at, c.right - c.left + 1), stream);
    } else {
      sqz::EncodeCells(all, stream);
    }
    FillSentinel();
    ASSERT_EQ(Show(Library(Type3Record(c.top, c.left, c.bottom, c.right, 0x5F, false, stream)), "TEST"), -1);
    EXPECT_TRUE(ScreenLib.ScreenShown);
    EXPECT_EQ(ScreenLib.ScreenKind, c.kind);
    EXPECT_EQ(pc::CharAt(c.first_row, c.kind == kWindowScreen ? c.left : 1), 'B');
  }
}
TEST_F(ScreenLibraryTest, AType3MenuAreaFollowsItsStream) {
  // "Yes No" at row 5, columns 10-15, with its menu area over the same cells.
  std::vector<std::uint16_t> row;
  for (char c : std::string_view("Yes No")) row.push_back(sqz::Cell(static_cast<std::uint8_t>(c), 0x70));
  Bytes stream;
  sqz::EncodeCells(row, stream);
  // The menu runs before PopLibMem returns, so its key must already be waiting; n selects the
  // second item.
  screen().Type("n");
  ASSERT_EQ(Show(Library(Type3Record(5, 10, 5, 15, 0x4E, true, stream, {5, 10, 5, 15})), "TEST"), -1);
  EXPECT_EQ(Menu.MenuHotKey, 'N');
  EXPECT_EQ(Menu.MenuChoice, 2);
  // Taken from header byte 7. DrawRecord stores it before it starts the menu, so the bar uses it
  // from the first item on.
  EXPECT_EQ(Menu.MenuHighlightAttr, 0x4E);
}

}  // namespace
