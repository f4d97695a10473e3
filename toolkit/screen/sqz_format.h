// The SQZ screen format and the library image it lives in: layout, packed
// numbers, the run-length cell code. Shared by the build-time packer, the
// library's reader and tests that build records of their own, so it uses
// nothing but the standard library.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sqz {

// --- library image
constexpr std::size_t kSignatureBytes = 4;
constexpr std::size_t kBuildStampOffset = 4;  // counted string of capacity 17
constexpr std::size_t kBuildStampCapacity = 17;
constexpr std::size_t kCountOffset = 22;      // 16-bit number of screens
constexpr std::size_t kUsedEndOffset = 24;    // packed BCD
constexpr std::size_t kDirOffsetOffset = 27;  // one byte
constexpr std::size_t kDirSizeOffset = 28;    // 16-bit
constexpr std::size_t kDirectoryOffset = 46;
constexpr std::size_t kDirectorySlots = 100;
constexpr std::size_t kEntryBytes = 15;
constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kEntryOffsetAt = 8;  // packed BCD
constexpr std::size_t kEntrySizeAt = 11;   // 32-bit
constexpr std::size_t kRecordsOffset = kDirectoryOffset + kDirectorySlots * kEntryBytes;

// --- screen records
constexpr std::uint8_t kRecordSignature = 'S';
constexpr std::size_t kType4HeaderBytes = 36;
constexpr std::size_t kType3HeaderBytes = 12;
constexpr std::size_t kGetRecordBytes = 183;

// Byte positions in a type-4 header.
enum Type4At : std::size_t {
  kStreamOffsetAt = 2,
  kStreamSizeAt = 4,
  kGetOffsetAt = 6,
  kGetSizeAt = 8,
  kKindAt = 21,
  kTopAt = 22,
  kLeftAt = 23,
  kBottomAt = 24,
  kRightAt = 25,
  kBorderAt = 26,
  kBrightAt = 27,
  kMenuTopAt = 28,
  kMenuLeftAt = 29,
  kMenuBottomAt = 30,
  kMenuRightAt = 31,
  kHasMenuAt = 32,
  kSelectAttrAt = 33,
  kLinesAt = 34,
  kEndMarkAt = 35,
};

inline std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline void Put16(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

// Six decimal digits in three bytes, most significant pair first; -1 when a
// nibble is not a decimal digit.
inline long ReadPackedBcd(const std::uint8_t* bytes) {
  long value = 0;
  for (int i = 0; i < 3; ++i) {
    const int high = bytes[i] >> 4, low = bytes[i] & 0x0F;
    if (high > 9 || low > 9) return -1;
    value = value * 100 + high * 10 + low;
  }
  return value;
}
// Only the low six decimal digits are kept.
inline void WritePackedBcd(std::uint32_t value, std::uint8_t* bytes) {
  for (int i = 2; i >= 0; --i) {
    const std::uint32_t pair = value % 100;
    value /= 100;
    bytes[i] = static_cast<std::uint8_t>((pair / 10) << 4 | pair % 10);
  }
}

// --- the cell code
// A cell word is the character in the low byte and the attribute in the high
// byte. A token's first word decides by its high byte: 0x00 a literal run of
// n words, 0xFF one word repeated n times, anything else the word is a cell.
constexpr std::uint8_t kLiteralRun = 0x00;
constexpr std::uint8_t kRepeatRun = 0xFF;
constexpr std::size_t kMaxRun = 255;

inline std::uint16_t Cell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<std::uint16_t>(ch | attr << 8);
}
inline bool StandsAlone(std::uint16_t cell) {
  const auto attr = static_cast<std::uint8_t>(cell >> 8);
  return attr != kLiteralRun && attr != kRepeatRun;
}

// One token as the reader sees it.
struct Token {
  std::size_t count = 0;                // cells the token yields
  bool repeat = false;                  // the one word at `words`, count times
  const std::uint8_t* words = nullptr;  // the token's cell words in the stream
};

// Reads tokens from a stream without ever looking past its end.
class StreamReader {
 public:
  explicit StreamReader(std::span<const std::uint8_t> stream) : stream_(stream) {}

  // The next token; false at the end or when the token does not fit in what
  // is left of the stream (nothing is consumed then).
  bool Next(Token& token) {
    if (Left() < 2) return false;
    const std::uint8_t* at = stream_.data() + pos_;
    const std::uint8_t n = at[0], kind = at[1];
    std::size_t words = 1;
    Token t;
    if (kind == kLiteralRun) {
      t = {n, false, at + 2};
      words += n;
    } else if (kind == kRepeatRun) {
      t = {n, true, at + 2};
      words += 1;
    } else {
      t = {1, false, at};
      words = 1;
    }
    if (Left() < words * 2) return false;
    pos_ += words * 2;
    token = t;
    return true;
  }
  std::size_t consumed() const { return pos_; }
  bool AtEnd() const { return pos_ == stream_.size(); }

 private:
  std::size_t Left() const { return stream_.size() - pos_; }
  std::span<const std::uint8_t> stream_;
  std::size_t pos_ = 0;
};

// How a stream covers a shape of `cells` cells, in rows of `row_width` for a
// window (a token may not cross a row end) or 0 for a full screen.
struct Coverage {
  bool exact = false;     // exactly `cells` cells, no token past a row end
  std::size_t bytes = 0;  // stream bytes the shape took
};

// Walks the tokens that cover the shape, calling put(first cell index, token)
// for each, and stops at the first token that does not fit the stream, the
// shape or its row.
template <class Put>
Coverage WalkStream(std::span<const std::uint8_t> stream, std::size_t cells, std::size_t row_width,
                    Put&& put) {
  StreamReader reader(stream);
  std::size_t done = 0;
  Token token;
  while (done < cells) {
    if (!reader.Next(token)) return {false, reader.consumed()};
    const std::size_t row_left = row_width ? row_width - done % row_width : cells - done;
    if (token.count > row_left || token.count > cells - done) return {false, reader.consumed()};
    put(done, token);
    done += token.count;
  }
  return {true, reader.consumed()};
}

inline Coverage CheckStream(std::span<const std::uint8_t> stream, std::size_t cells, std::size_t row_width) {
  return WalkStream(stream, cells, row_width, [](std::size_t, const Token&) {});
}

// Appends the shortest coding of `cells` to `out`: a lone cell as its own
// word, three or more equal cells as a repeat run, and cells that cannot
// stand alone (attribute 0x00 or 0xFF) in literal runs.
inline void EncodeCells(std::span<const std::uint16_t> cells, std::vector<std::uint8_t>& out) {
  const std::size_t n = cells.size();
  // cost[i]: words for cells[i..]; step[i]: how cells[i..] starts.
  enum class Step : std::uint8_t { kSingle, kRepeat, kLiteral };
  std::vector<std::size_t> cost(n + 1, 0), take(n + 1, 0);
  std::vector<Step> step(n + 1, Step::kSingle);
  for (std::size_t i = n; i-- > 0;) {
    std::size_t best = SIZE_MAX;
    if (StandsAlone(cells[i])) {
      best = 1 + cost[i + 1];
      step[i] = Step::kSingle;
      take[i] = 1;
    }
    // On a tie the plainer token wins: a lone cell, then a literal run.
    for (std::size_t k = 1; k <= kMaxRun && i + k <= n; ++k) {
      if (k + 1 + cost[i + k] < best) {
        best = k + 1 + cost[i + k];
        step[i] = Step::kLiteral;
        take[i] = k;
      }
    }
    std::size_t same = 1;
    while (same < kMaxRun && i + same < n && cells[i + same] == cells[i]) ++same;
    for (std::size_t k = 1; k <= same; ++k) {
      if (2 + cost[i + k] < best) {
        best = 2 + cost[i + k];
        step[i] = Step::kRepeat;
        take[i] = k;
      }
    }
    cost[i] = best;
  }
  const auto word = [&out](std::uint16_t w) {
    out.push_back(static_cast<std::uint8_t>(w));
    out.push_back(static_cast<std::uint8_t>(w >> 8));
  };
  for (std::size_t i = 0; i < n; i += take[i]) {
    switch (step[i]) {
      case Step::kSingle: word(cells[i]); break;
      case Step::kRepeat:
        word(Cell(static_cast<std::uint8_t>(take[i]), kRepeatRun));
        word(cells[i]);
        break;
      case Step::kLiteral:
        word(Cell(static_cast<std::uint8_t>(take[i]), kLiteralRun));
        for (std::size_t k = 0; k < take[i]; ++k) word(cells[i + k]);
        break;
    }
  }
}

// The fields of a type-4 record as a builder gives them.
struct Type4Fields {
  std::uint8_t kind = 0;
  std::uint8_t top = 1, left = 1, bottom = 1, right = 1;
  std::uint8_t border = 0;
  std::uint8_t bright = 0;
  bool has_menu = false;
  std::uint8_t menu_top = 0, menu_left = 0, menu_bottom = 0, menu_right = 0;
  std::uint8_t select_attr = 0;
  std::uint8_t lines = 25;
};

// A whole type-4 record: the header, the stream, then the GET area (whose
// size should be a multiple of 183 bytes).
inline std::vector<std::uint8_t> MakeType4Record(const Type4Fields& f, std::span<const std::uint8_t> stream,
                                                 std::span<const std::uint8_t> get_area = {}) {
  std::vector<std::uint8_t> r(kType4HeaderBytes, 0);
  r[0] = kRecordSignature;
  r[1] = 4;
  Put16(&r[kStreamOffsetAt], kType4HeaderBytes);
  Put16(&r[kStreamSizeAt], static_cast<std::uint32_t>(stream.size()));
  Put16(&r[kGetOffsetAt], static_cast<std::uint32_t>(kType4HeaderBytes + stream.size()));
  Put16(&r[kGetSizeAt], static_cast<std::uint32_t>(get_area.size()));
  r[kKindAt] = f.kind;
  r[kTopAt] = f.top;
  r[kLeftAt] = f.left;
  r[kBottomAt] = f.bottom;
  r[kRightAt] = f.right;
  r[kBorderAt] = f.border;
  r[kBrightAt] = f.bright;
  r[kMenuTopAt] = f.menu_top;
  r[kMenuLeftAt] = f.menu_left;
  r[kMenuBottomAt] = f.menu_bottom;
  r[kMenuRightAt] = f.menu_right;
  r[kHasMenuAt] = f.has_menu ? 1 : 0;
  r[kSelectAttrAt] = f.select_attr;
  r[kLinesAt] = f.lines;
  r[kEndMarkAt] = 0xFF;
  r.insert(r.end(), stream.begin(), stream.end());
  r.insert(r.end(), get_area.begin(), get_area.end());
  return r;
}

// One screen for a library image.
struct NamedRecord {
  std::string_view name;  // upper case, at most 8 characters
  std::vector<std::uint8_t> record;
};

// A library image: header, directory sorted by name, records in directory
// order. `stamp` is the build date and time text. At most 100 screens.
inline std::vector<std::uint8_t> MakeLibrary(std::vector<NamedRecord> screens, std::string_view stamp) {
  if (screens.size() > kDirectorySlots) screens.resize(kDirectorySlots);
  // Sorted as the directory holds the names: blank-padded, by byte value.
  const auto key = [](std::string_view name) {
    std::string padded(name.substr(0, kNameBytes));
    padded.resize(kNameBytes, ' ');
    return padded;
  };
  std::sort(screens.begin(), screens.end(),
            [&key](const NamedRecord& a, const NamedRecord& b) { return key(a.name) < key(b.name); });
  std::vector<std::uint8_t> image(kRecordsOffset, 0);
  const std::uint8_t signature[kSignatureBytes] = {0x02, 'S', 'L', 0x02};
  std::copy(signature, signature + kSignatureBytes, image.begin());
  const std::size_t stamp_length = std::min(stamp.size(), kBuildStampCapacity);
  image[kBuildStampOffset] = static_cast<std::uint8_t>(stamp_length);
  std::copy_n(stamp.data(), stamp_length, image.begin() + kBuildStampOffset + 1);
  Put16(&image[kCountOffset], static_cast<std::uint32_t>(screens.size()));
  image[kDirOffsetOffset] = kDirectoryOffset;
  Put16(&image[kDirSizeOffset], kDirectorySlots * kEntryBytes);
  for (std::size_t i = 0; i < screens.size(); ++i) {
    std::uint8_t* entry = &image[kDirectoryOffset + i * kEntryBytes];
    std::fill_n(entry, kNameBytes, ' ');
    std::copy_n(screens[i].name.data(), std::min(screens[i].name.size(), kNameBytes), entry);
    WritePackedBcd(static_cast<std::uint32_t>(image.size()), entry + kEntryOffsetAt);
    Put32(entry + kEntrySizeAt, static_cast<std::uint32_t>(screens[i].record.size()));
    image.insert(image.end(), screens[i].record.begin(), screens[i].record.end());
  }
  WritePackedBcd(static_cast<std::uint32_t>(image.size()), &image[kUsedEndOffset]);
  return image;
}

}  // namespace sqz
