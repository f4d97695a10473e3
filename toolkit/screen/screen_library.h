// The screen library: compressed screens built into the program, shown by
// name straight into video memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

// The program's own library image (generated at build time from the screens'
// source data in toolkit/screen/screens/).
std::span<const std::uint8_t> ScreenLibrary();

// Library image layout.
constexpr std::size_t kLibraryCountOffset = 22;
constexpr std::size_t kLibraryDirectoryOffset = 46;
constexpr std::size_t kLibraryDirectorySlots = 100;
constexpr std::size_t kDirectoryEntryBytes = 15;
constexpr std::size_t kScreenNameBytes = 8;
constexpr std::size_t kLibraryRecordsOffset =
    kLibraryDirectoryOffset + kLibraryDirectorySlots * kDirectoryEntryBytes;  // 1546

// Screen record layout.
constexpr std::size_t kType4HeaderBytes = 36;
constexpr std::size_t kType3HeaderBytes = 12;
constexpr std::size_t kGetAreaRecordBytes = 183;

// Screen kinds (header byte 21 of a type-4 record).
enum ScreenKinds : std::uint8_t {
  kWindowScreen = 0,
  kScreen80x24 = 1,
  kScreen80x25 = 2,
  kScreen80x43 = 3,
  kScreen80x50 = 4,
  kScreen80x66 = 6,
};

// Receives one record of a screen's GET area (never installed by the program).
using GetRecordProc = std::function<void(std::span<const std::uint8_t, kGetAreaRecordBytes>)>;

struct ScreenLibraryState {
  std::uint8_t ScreenKind = 0;  // kind of the record drawn last
  bool ScreenShown = false;     // the last PopLibMem found and drew its screen
  GetRecordProc GetRecordHook;  // empty: GET areas are skipped
};
extern ScreenLibraryState ScreenLib;

// Forgets the last screen and the GET-record hook.
void InitScreenLibrary();

// Draws the named screen (the first 8 characters, any case) and, when its
// record has a menu area, runs that menu before returning. Nothing is saved
// under the screen and no key is awaited. An unknown name or a malformed
// record is a toolkit error. Reads nothing outside `library`.
void PopLibMem(std::span<const std::uint8_t> library, std::string_view name);

// The 8-byte directory key of a name: cut to 8, upper-cased, blank-padded.
std::string PadScreenName(std::string_view name);

// --- the packed forms shared by the library's builder and its reader

// Six decimal digits in three packed-BCD bytes, most significant pair first;
// -1 when a byte holds a nibble above 9.
long ReadPackedBcd(const std::uint8_t* bytes);
void WritePackedBcd(std::uint32_t value, std::uint8_t* bytes);

// One token of a cell stream as the reader sees it.
struct CellToken {
  std::size_t count = 0;         // cells the token yields
  bool repeat = false;           // one cell word, `count` times
  const std::uint8_t* words = nullptr;  // the cell words (one for a repeat)
};

// Reads tokens from a cell stream without ever looking past its end.
class CellStreamReader {
 public:
  explicit CellStreamReader(std::span<const std::uint8_t> stream) : stream_(stream) {}
  // The next token; false at the end of the stream or when the token's words
  // do not fit in what is left of it.
  bool Next(CellToken& token);
  std::size_t consumed() const { return pos_; }
  bool AtEnd() const { return pos_ == stream_.size(); }

 private:
  std::span<const std::uint8_t> stream_;
  std::size_t pos_ = 0;
};

// What decoding a stream shape amounts to: `cells` cells (rows of `row_width`
// when a window, 0 for a full screen whose runs may cross rows).
struct StreamCheck {
  bool ok = false;        // the stream covers exactly that many cells
  std::size_t bytes = 0;  // bytes of the stream it took
};
StreamCheck CheckCellStream(std::span<const std::uint8_t> stream, std::size_t cells,
                            std::size_t row_width);
