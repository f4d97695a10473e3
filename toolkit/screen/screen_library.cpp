#include "toolkit/screen/screen_library.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "platform/video.h"
#include "toolkit/core/direct_output.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/forms/text_utils.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/video_state.h"

ScreenLibraryState ScreenLib;

void ResetScreenLib() { ScreenLib = ScreenLibraryState{}; }

std::string PadScreenName(std::string_view name) {
  std::string key(name.substr(0, sqz::kNameBytes));
  for (char& c : key) c = ToolkitUpcase(c);
  key.resize(sqz::kNameBytes, ' ');
  return key;
}

namespace {

constexpr std::uint16_t kFileNotFound = 2;
constexpr std::uint16_t kInvalidData = 13;
constexpr std::string_view kInvalidFormat = "Invalid Virurer SQZ Format ";
constexpr std::string_view kUnknownType = "Unknown Screen Type in SQZ file.";
constexpr std::string_view kWrongGetArea =
    "The SQZ file has the wrong size GET area. Cannot read the GET records.";

// One entry of the text-line table: when the screen reaches below row 25,
// the rows shown now, the adapter's most rows and the lines the screen wants
// all agree, switch to `lines` (0: leave the mode alone).
struct LinesEntry {
  bool beyond_25;
  std::uint8_t rows_now, adapter_max, wanted, lines;
};

// Searched in this order; the first match counts. 60 lines has no entry.
constexpr std::array<LinesEntry, 35> kScreenLinesTable = {{
    {false, 25, 43, 25, 0},  {false, 25, 43, 43, 43}, {false, 25, 43, 50, 43}, {false, 25, 43, 66, 43},
    {false, 25, 50, 25, 0},  {false, 25, 50, 43, 50}, {false, 25, 50, 50, 50}, {false, 25, 50, 66, 50},
    {false, 43, 43, 25, 25}, {false, 43, 43, 43, 0},  {false, 43, 43, 50, 0},  {false, 43, 43, 66, 0},
    {false, 43, 50, 25, 25}, {false, 43, 50, 43, 0},  {false, 43, 50, 50, 50}, {false, 43, 50, 66, 50},
    {false, 50, 50, 25, 25}, {false, 50, 50, 43, 0},  {false, 50, 50, 50, 0},  {false, 50, 50, 66, 0},
    {true, 25, 43, 43, 43},  {true, 25, 43, 50, 43},  {true, 25, 43, 66, 43},  {true, 25, 50, 43, 50},
    {true, 25, 50, 50, 50},  {true, 25, 50, 66, 50},  {true, 43, 43, 43, 0},   {true, 43, 43, 50, 0},
    {true, 43, 43, 66, 0},   {true, 43, 50, 43, 0},   {true, 43, 50, 50, 50},  {true, 43, 50, 66, 50},
    {true, 50, 50, 43, 0},   {true, 50, 50, 50, 0},   {true, 50, 50, 66, 0},
}};

// A record ready to draw, from either header layout.
struct ScreenRecord {
  std::uint8_t kind = 0;
  int top = 0, left = 0, bottom = 0, right = 0;
  std::uint8_t border = 0;
  std::uint8_t blink_mode = 0;  // as SetBlinkMode takes it
  bool has_menu = false;
  int menu_top = 0, menu_left = 0, menu_bottom = 0, menu_right = 0;
  std::uint8_t select_attr = 0;
  int lines = 25;
  std::span<const std::uint8_t> stream;
  std::size_t cells = 0;
  std::size_t row_width = 0;  // a window's width; 0 for a full screen
  std::uint16_t get_size = 0;
  std::span<const std::uint8_t> get_area;  // empty when it lies outside the record
};

// Raising ends the program unless reporting is off; then the caller gives
// up on the record, so a refused record is never drawn.
std::nullopt_t Refuse(std::string_view message) {
  RaiseError(kInvalidData, message);
  return std::nullopt;
}

bool IsFullScreen(std::uint8_t kind) { return kind != kWindowScreen; }

std::optional<std::size_t> FullScreenCells(std::uint8_t kind) {
  switch (kind) {
    case kScreen80x24: return 1920;
    case kScreen80x25: return 2000;
    case kScreen80x43: return 3440;
    case kScreen80x50: return 4000;
    case kScreen80x66: return 5280;
    default: return std::nullopt;
  }
}

std::size_t WindowCells(int top, int left, int bottom, int right) {
  if (bottom < top || right < left) return 0;
  return static_cast<std::size_t>(bottom - top + 1) * static_cast<std::size_t>(right - left + 1);
}

int WantedLines(int value) { return value == 43 || value == 50 || value == 60 || value == 66 ? value : 25; }

// The directory entry for `key`, or nothing; the directory is read only as
// far as the image holds it.
std::optional<std::span<const std::uint8_t>> FindRecord(std::span<const std::uint8_t> library,
                                                        const std::string& key) {
  if (library.size() < sqz::kDirectoryOffset) return std::nullopt;
  std::size_t count = sqz::Get16(library.data() + sqz::kCountOffset);
  count =
      std::min({count, sqz::kDirectorySlots, (library.size() - sqz::kDirectoryOffset) / sqz::kEntryBytes});
  std::size_t low = 0, high = count;
  while (low < high) {
    const std::size_t mid = low + (high - low) / 2;
    const std::uint8_t* entry = library.data() + sqz::kDirectoryOffset + mid * sqz::kEntryBytes;
    const int order = std::memcmp(entry, key.data(), sqz::kNameBytes);
    if (order < 0) {
      low = mid + 1;
    } else if (order > 0) {
      high = mid;
    } else {
      // A record that lies partly outside the image is cut at its end, and
      // one that starts outside it is empty: both fail the checks below.
      const long offset = sqz::ReadPackedBcd(entry + sqz::kEntryOffsetAt);
      const std::size_t size = sqz::Get32(entry + sqz::kEntrySizeAt);
      if (offset < 0 || static_cast<std::size_t>(offset) >= library.size()) return library.subspan(0, 0);
      return library.subspan(offset, std::min(size, library.size() - offset));
    }
  }
  return std::nullopt;
}

// Full screens take their cell count from the kind, windows from the
// rectangle; false for a kind that is neither.
bool Shape(ScreenRecord& r) {
  if (!IsFullScreen(r.kind)) {
    r.cells = WindowCells(r.top, r.left, r.bottom, r.right);
    r.row_width = r.cells ? r.right - r.left + 1 : 0;
    return true;
  }
  const auto cells = FullScreenCells(r.kind);
  if (!cells) return false;
  r.cells = *cells;
  r.row_width = 0;
  return true;
}

void NoteRectangle(const ScreenRecord& r) {
  ScreenLib.ScreenTop = r.top;
  ScreenLib.ScreenLeft = r.left;
  ScreenLib.ScreenBottom = r.bottom;
  ScreenLib.ScreenRight = r.right;
}

std::optional<ScreenRecord> ParseType4(std::span<const std::uint8_t> rec) {
  if (rec.size() < sqz::kType4HeaderBytes) return Refuse(kInvalidFormat);
  const std::uint8_t* h = rec.data();
  ScreenRecord r;
  r.kind = h[sqz::kKindAt];
  ScreenLib.ScreenKind = r.kind;
  r.top = h[sqz::kTopAt];
  r.left = h[sqz::kLeftAt];
  r.bottom = h[sqz::kBottomAt];
  r.right = h[sqz::kRightAt];
  NoteRectangle(r);
  r.border = h[sqz::kBorderAt];
  r.blink_mode = h[sqz::kBrightAt] ? 0x09 : 0x29;
  r.menu_top = h[sqz::kMenuTopAt];
  r.menu_left = h[sqz::kMenuLeftAt];
  r.menu_bottom = h[sqz::kMenuBottomAt];
  r.menu_right = h[sqz::kMenuRightAt];
  r.has_menu = h[sqz::kHasMenuAt] == 1;
  r.select_attr = h[sqz::kSelectAttrAt];
  r.lines = WantedLines(h[sqz::kLinesAt]);
  if (!Shape(r)) return Refuse(kUnknownType);

  const std::size_t stream_at = sqz::Get16(h + sqz::kStreamOffsetAt);
  const std::size_t stream_size = sqz::Get16(h + sqz::kStreamSizeAt);
  if (stream_at > rec.size() || stream_size > rec.size() - stream_at) return Refuse(kInvalidFormat);
  r.stream = rec.subspan(stream_at, stream_size);

  const std::size_t get_at = sqz::Get16(h + sqz::kGetOffsetAt);
  r.get_size = sqz::Get16(h + sqz::kGetSizeAt);
  if (get_at <= rec.size() && r.get_size <= rec.size() - get_at) r.get_area = rec.subspan(get_at, r.get_size);
  return r;
}

// The older layout: no kind (the cell count tells), the stream from byte 12
// as far as the shape needs it, and the menu area in the four bytes after it.
std::optional<ScreenRecord> ParseType3(std::span<const std::uint8_t> rec) {
  if (rec.size() < sqz::kType3HeaderBytes) return Refuse(kInvalidFormat);
  const std::uint8_t* h = rec.data();
  ScreenRecord r;
  r.top = h[2];
  r.left = h[3];
  r.bottom = h[4];
  r.right = h[5];
  NoteRectangle(r);
  r.border = h[6];
  r.select_attr = h[7];
  r.blink_mode = h[8];
  r.has_menu = (h[11] & 0x01) != 0;
  const std::size_t cells = WindowCells(r.top, r.left, r.bottom, r.right);
  r.kind = cells == 1920 ? kScreen80x24 : cells == 2000 ? kScreen80x25 : kWindowScreen;
  ScreenLib.ScreenKind = r.kind;
  Shape(r);  // a window or one of the two full screens: always known

  const auto rest = rec.subspan(sqz::kType3HeaderBytes);
  const sqz::Coverage used = sqz::CheckStream(rest, r.cells, r.row_width);
  r.stream = rest.subspan(0, used.bytes);
  if (r.has_menu) {
    if (rest.size() - used.bytes < 4) return Refuse(kInvalidFormat);
    const std::uint8_t* m = rest.data() + used.bytes;
    r.menu_top = m[0];
    r.menu_left = m[1];
    r.menu_bottom = m[2];
    r.menu_right = m[3];
  }
  return r;
}

int AdapterMaxLines() {
  switch (DetectAdapter() >> 8) {
    case kAdapterEgaColor >> 8: return 43;
    case kAdapterVgaColor >> 8:
    case kAdapterMcgaColor >> 8: return 50;
    default: return 25;
  }
}

bool HasBorderColor() {
  const int adapter = DetectAdapter() >> 8;
  return adapter == kAdapterCga >> 8 || adapter == kAdapterVgaColor >> 8 || adapter == kAdapterMcgaColor >> 8;
}

void SwitchLinesFor(const ScreenRecord& r) {
  const bool beyond_25 = r.bottom > 25;
  const int rows_now = ScreenRows();
  const int adapter_max = AdapterMaxLines();
  for (const LinesEntry& e : kScreenLinesTable) {
    if (e.beyond_25 == beyond_25 && e.rows_now == rows_now && e.adapter_max == adapter_max &&
        e.wanted == r.lines) {
      if (e.lines != 0) SetLineMode(e.lines);
      return;
    }
  }
}

// Every write is one token's cells; the stream has been checked to cover the
// shape exactly, so no token crosses a window's row.
void DrawCells(const ScreenRecord& r) {
  const int first_row = r.kind == kScreen80x24 ? 2 : r.top;
  sqz::WalkStream(r.stream, r.cells, r.row_width, [&](std::size_t index, const sqz::Token& t) {
    const int at = r.row_width ? ScreenOffset(r.top + static_cast<int>(index / r.row_width),
                                              r.left + static_cast<int>(index % r.row_width))
                               : ScreenOffset(first_row, 1) + static_cast<int>(index) * 2;
    if (!t.repeat) {
      CopyCellsToScreen(t.words, at, static_cast<int>(t.count));
      return;
    }
    std::array<std::uint8_t, sqz::kMaxRun * 2> run;
    for (std::size_t i = 0; i < t.count; ++i) std::memcpy(&run[i * 2], t.words, 2);
    CopyCellsToScreen(run.data(), at, static_cast<int>(t.count));
  });
}

void FinishFullScreen(const ScreenRecord& r) {
  const bool border = HasBorderColor();
  if (border) pc::SetBorder(r.border);
  if (r.kind == kScreen80x24) {
    const std::uint8_t attr =
        border ? static_cast<std::uint8_t>((r.border & 0x07) << 4 | (r.border > 7 ? 0x80 : 0)) : 0x07;
    std::array<std::uint8_t, pc::kRowBytes> row;
    for (int c = 0; c < pc::kColumns; ++c) {
      row[c * 2] = ' ';
      row[c * 2 + 1] = attr;
    }
    CopyCellsToScreen(row.data(), ScreenOffset(1, 1), pc::kColumns);
  }
  SetBlinkMode(r.blink_mode);
}

bool HandGetArea(const ScreenRecord& r) {
  if (!ScreenLib.GetRecordHook || r.get_size == 0) return true;
  // An area that does not lie within its record cannot be read either.
  if (r.get_size % sqz::kGetRecordBytes != 0 || r.get_area.size() != r.get_size) {
    Refuse(kWrongGetArea);
    return false;
  }
  for (std::size_t at = 0; at < r.get_area.size(); at += sqz::kGetRecordBytes)
    ScreenLib.GetRecordHook(r.get_area.subspan(at).first<sqz::kGetRecordBytes>());
  return true;
}

bool DrawRecord(const ScreenRecord& r) {
  // Checked before anything changes: a stream that is short, long in a
  // row, or runs past its record is refused, not drawn in part.
  if (!sqz::CheckStream(r.stream, r.cells, r.row_width).exact) {
    Refuse(kInvalidFormat);
    return false;
  }
  Menu.MenuHighlightAttr = r.select_attr;
  SwitchLinesFor(r);
  DrawCells(r);
  if (IsFullScreen(r.kind)) FinishFullScreen(r);
  // No multitasker on this PC keeps a buffer of its own; announcing the
  // change to the display is what its update request amounts to.
  if (VideoState.MultitaskerBuffer) pc::TouchVideo();
  if (r.has_menu) RunMenuArea(r.menu_left, r.menu_top, r.menu_right, r.menu_bottom);
  return true;
}

}  // namespace

void PopLibMem(std::span<const std::uint8_t> library, std::string_view name) {
  const std::string key = PadScreenName(name);
  ScreenLib.ScreenShown = false;
  const auto record = FindRecord(library, key);
  if (!record) {
    RaiseError(kFileNotFound, "ERROR: Screen " + key + " not found in linked screen library [PopLibMem]");
    return;
  }
  const std::span<const std::uint8_t> rec = *record;
  if (rec.size() < 2 || rec[0] != sqz::kRecordSignature || (rec[1] != 3 && rec[1] != 4)) {
    Refuse(kInvalidFormat);
    return;
  }
  const bool type4 = rec[1] == 4;
  const auto r = type4 ? ParseType4(rec) : ParseType3(rec);
  if (!r || !DrawRecord(*r)) return;
  if (type4 && !HandGetArea(*r)) return;
  ScreenLib.ScreenShown = true;
}
