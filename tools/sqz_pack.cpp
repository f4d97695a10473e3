// Build step: packs the screens' source data into the screen library image
// and writes it as a C++ source file.
//
//   sqz_pack <screens.txt> <output.cpp>
//
// Any mistake in the source data (a row of the wrong width, a cell without
// an attribute or with two, an unknown setting) stops the build with the
// file's line number.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "toolkit/screen/sqz_format.h"

namespace {

// Fixed so that the same sources always give the same image.
constexpr std::string_view kBuildStamp = "09/26/93 22:41:48";

// Any problem with the source or the output is thrown as this type and ends up in main, which
// prints the message after the input path and returns 1.
struct SourceError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Both ends are included. ParseRange returns ranges with 1 <= first <= last, so the zeros are just
// a starting value.
struct Range {
  int first = 0, last = 0;
};

// One screen as read, with its settings still as text. The line is that of its "screen" heading
// and is used for errors about the screen as a whole. Rows are keyed by number, so PackScreen
// meets them from top to bottom whatever their order in the source.
struct ScreenSource {
  std::string name;
  int line = 0;
  std::map<std::string, std::string> settings;
  // Per screen row: its cells, once given.
  std::map<int, std::vector<std::uint16_t>> rows;
};

// Does not return, so the code after a failed check can rely on the condition it tested.
[[noreturn]] void Fail(int line, const std::string& what) {
  throw SourceError("line " + std::to_string(line) + ": " + what);
}

// "7" gives 7 to 7 and "3-9" gives 3 to 9. An empty side, as in "3-" or "-5", makes stoi throw and
// is reported as not a number.
Range ParseRange(const std::string& text, int line) {
  Range r;
  const auto dash = text.find('-');
  try {
    std::size_t used = 0;
    r.first = std::stoi(text.substr(0, dash), &used);
    // stoi stops at the first character it cannot use, so "12x" would pass as 12 without comparing
    // the length it consumed.
    if (used != text.substr(0, dash).size()) throw std::invalid_argument(text);
    r.last = r.first;
    if (dash != std::string::npos) {
      const std::string tail = text.substr(dash + 1);
      r.last = std::stoi(tail, &used);
      if (used != tail.size()) throw std::invalid_argument(text);
    }
  } catch (const std::exception&) {
    Fail(line, "not a number or range: " + text);
  }
  // Stands outside the try block, so that its own message is not caught and replaced by "not a
  // number or range".
  if (r.first < 1 || r.last < r.first) Fail(line, "bad range: " + text);
  return r;
}

std::uint8_t ParseHexByte(const std::string& text, int line) {
  // Checked before the conversion because stoi would also take a sign, leading blanks or a 0x
  // prefix.
  if (text.size() != 2 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(line, "not a two-digit hex byte: " + text);
  return static_cast<std::uint8_t>(std::stoi(text, nullptr, 16));
}

// UTF-8 text to code page 437 bytes; every character must have a byte.
std::string ToCp437(const std::string& utf8, int line) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto b = static_cast<unsigned char>(utf8[i]);
    // The high bits of the first byte tell how many bytes follow. A byte that cannot start a
    // character gives -1.
    int extra = b < 0x80 ? 0 : b >> 5 == 6 ? 1 : b >> 4 == 14 ? 2 : b >> 3 == 30 ? 3 : -1;
    // The length test comes before the loop, so a character cut off at the end of the text is not
    // read past it.
    if (extra < 0 || i + extra >= utf8.size()) Fail(line, "bad UTF-8");
    // The shifted mask keeps the data bits of the first byte. For E2 95 90, two bytes follow and
    // the mask is 0x0F, so the value goes from 2 to 0x95 to 0x2550.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(utf8[i + k]);
      if (c >> 6 != 2) Fail(line, "bad UTF-8");
      cp = cp << 6 | (c & 0x3F);
    }
    i += 1 + extra;
    const std::optional<std::uint8_t> byte = pc::Cp437ByteOf(cp);
    if (!byte) Fail(line, "character without a code page 437 byte");
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

// "row R-R "text" first-last:AT ..." into cells for each of the rows.
void ParseRow(ScreenSource& screen, const std::string& rest, int line) {
  // The outermost quotes delimit the text, so it may contain quotes itself. With a single quote
  // both searches find the same place, which the next check rejects.
  const auto open = rest.find('"'), close = rest.rfind('"');
  if (open == std::string::npos || close == open) Fail(line, "row text must be in double quotes");
  std::istringstream head(rest.substr(0, open));
  std::string row_text;
  if (!(head >> row_text)) Fail(line, "row number missing");
  const Range rows = ParseRange(row_text, line);
  const std::string text = ToCp437(rest.substr(open + 1, close - open - 1), line);
  // The lookup cannot fail, since ReadSources calls RequireSettings before each row. A screen's
  // settings therefore have to stand above its rows.
  const Range columns = ParseRange(screen.settings.at("columns"), line);
  const int width = columns.last - columns.first + 1;
  // Counted after the conversion, when one byte is one cell. The UTF-8 text can be longer.
  if (static_cast<int>(text.size()) != width)
    Fail(line, "text has " + std::to_string(text.size()) + " cells, the screen is " + std::to_string(width) +
                   " wide");

  // An empty slot means that no run has covered the column yet, which a plain 0 could not express,
  // as 00 is a valid attribute.
  std::vector<std::optional<std::uint8_t>> attrs(width);
  std::istringstream runs(rest.substr(close + 1));
  std::string run;
  while (runs >> run) {
    const auto colon = run.find(':');
    if (colon == std::string::npos) Fail(line, "attribute run without ':': " + run);
    const Range cols = ParseRange(run.substr(0, colon), line);
    const std::uint8_t attr = ParseHexByte(run.substr(colon + 1), line);
    for (int c = cols.first; c <= cols.last; ++c) {
      // Tested before the slot is used, because the index is relative to the left edge: on a
      // screen with columns 20 to 60, column 20 is slot 0.
      if (c < columns.first || c > columns.last) Fail(line, "column outside the screen: " + run);
      auto& slot = attrs[c - columns.first];
      if (slot) Fail(line, "column " + std::to_string(c) + " given twice");
      slot = attr;
    }
  }
  std::vector<std::uint16_t> cells(width);
  for (int i = 0; i < width; ++i) {
    if (!attrs[i]) Fail(line, "column " + std::to_string(columns.first + i) + " has no attribute");
    cells[i] = sqz::Cell(static_cast<std::uint8_t>(text[i]), *attrs[i]);
  }
  for (int r = rows.first; r <= rows.last; ++r) {
    // emplace leaves an existing row alone and reports it, so a repeated row is an error and does
    // not replace the first. Whether the row belongs to the screen is checked later, in
    // PackScreen.
    if (!screen.rows.emplace(r, cells).second) Fail(line, "row " + std::to_string(r) + " given twice");
  }
}

// The list serves both as the names accepted and as the names required. Adding one makes it
// compulsory for every screen.
constexpr const char* kSettings[] = {"kind",   "rows",   "columns", "menu",
                                     "select", "border", "bright",  "lines"};

void RequireSettings(const ScreenSource& s, int line) {
  for (const char* key : kSettings)
    if (!s.settings.count(key)) Fail(line, s.name + ": setting \"" + key + "\" missing");
}

std::vector<ScreenSource> ReadSources(std::istream& in) {
  std::vector<ScreenSource> screens;
  std::string text;
  for (int line = 1; std::getline(in, text); ++line) {
    // Lets a source file with CR LF line ends read the same as one with LF.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    std::istringstream words(text);
    std::string word;
    // Blank lines and comments are skipped here but still counted, so reported line numbers match
    // the file.
    if (!(words >> word) || word[0] == '#') continue;
    std::string rest;
    std::getline(words, rest);
    if (word == "screen") {
      ScreenSource s;
      std::istringstream(rest) >> s.name;
      if (s.name.empty() || s.name.size() > sqz::kNameBytes) Fail(line, "screen name of 1 to 8 characters");
      for (char c : s.name)
        if (c >= 'a' && c <= 'z') Fail(line, "screen names are upper case");
      s.line = line;
      screens.push_back(std::move(s));
      continue;
    }
    if (screens.empty()) Fail(line, "\"screen NAME\" must come first");
    // Fetched anew for each line, because adding a screen may move the vector's elements.
    ScreenSource& s = screens.back();
    if (word == "row") {
      RequireSettings(s, line);
      ParseRow(s, rest, line);
      continue;
    }
    bool known = false;
    for (const char* key : kSettings) known = known || word == key;
    if (!known) Fail(line, "unknown setting: " + word);
    const auto first = rest.find_first_not_of(' ');
    // Blanks before the value are dropped and those inside it kept, as the menu setting holds two
    // words. A setting given twice keeps the later value.
    s.settings[word] = first == std::string::npos ? "" : rest.substr(first);
  }
  return screens;
}

std::uint8_t Byte(const ScreenSource& s, const char* key, int base = 10) {
  const std::string& v = s.settings.at(key);
  if (base == 16) return ParseHexByte(v, s.line);
  // The length and digit tests run first, so stoi gets at most three digits and cannot overflow.
  // "300" passes them and fails the last test.
  if (v.empty() || v.size() > 3 || v.find_first_not_of("0123456789") != std::string::npos ||
      std::stoi(v) > 255)
    Fail(s.line, std::string(key) + " must be a number from 0 to 255");
  return static_cast<std::uint8_t>(std::stoi(v));
}

std::vector<std::uint8_t> PackScreen(const ScreenSource& s) {
  // ReadSources checks this when it meets a row. The call here also covers a screen that has no
  // rows at all.
  RequireSettings(s, s.line);
  const Range rows = ParseRange(s.settings.at("rows"), s.line);
  const Range columns = ParseRange(s.settings.at("columns"), s.line);
  sqz::Type4Fields f;
  f.kind = Byte(s, "kind");
  f.top = static_cast<std::uint8_t>(rows.first);
  f.bottom = static_cast<std::uint8_t>(rows.last);
  f.left = static_cast<std::uint8_t>(columns.first);
  f.right = static_cast<std::uint8_t>(columns.last);
  f.select_attr = Byte(s, "select", 16);
  f.border = Byte(s, "border", 16);
  f.bright = Byte(s, "bright", 16);
  f.lines = Byte(s, "lines");
  const std::string& menu = s.settings.at("menu");
  if (menu != "none") {
    std::istringstream parts(menu);
    std::string menu_rows, menu_columns, extra;
    // Two words must be there, and a third one that can be read is an error.
    if (!(parts >> menu_rows >> menu_columns) || parts >> extra) Fail(s.line, "menu is ROWS COLUMNS or none");
    const Range mr = ParseRange(menu_rows, s.line), mc = ParseRange(menu_columns, s.line);
    f.has_menu = true;
    f.menu_top = static_cast<std::uint8_t>(mr.first);
    f.menu_bottom = static_cast<std::uint8_t>(mr.last);
    f.menu_left = static_cast<std::uint8_t>(mc.first);
    f.menu_right = static_cast<std::uint8_t>(mc.last);
  }

  const bool window = f.kind == 0;
  if (!window &&
      !(f.kind == 2 && rows.first == 1 && rows.last == 25 && columns.first == 1 && columns.last == 80))
    Fail(s.line, "only windows (kind 0) and 80 x 25 screens (kind 2, rows 1-25, columns 1-80)");
  // Every row of the range must exist. With that settled, an equal count in the next check proves
  // that no row lies outside it.
  for (int r = rows.first; r <= rows.last; ++r)
    if (!s.rows.count(r)) Fail(s.line, s.name + ": row " + std::to_string(r) + " missing");
  if (s.rows.size() != static_cast<std::size_t>(rows.last - rows.first + 1))
    Fail(s.line, s.name + ": rows outside the screen");

  // A window's rows are coded one by one; a full screen's runs may cross rows.
  std::vector<std::uint8_t> stream;
  std::vector<std::uint16_t> all;
  for (const auto& [row, cells] : s.rows) {
    if (window)
      sqz::EncodeCells(cells, stream);
    else
      all.insert(all.end(), cells.begin(), cells.end());
  }
  if (!window) sqz::EncodeCells(all, stream);

  const std::size_t width = columns.last - columns.first + 1;
  const std::size_t cells = width * (rows.last - rows.first + 1);
  // Reads the packed cells back before they are used. The row width is passed for windows, whose
  // rows were coded separately, and 0 for a full screen. The stream must give exactly the expected
  // cells, 2000 for a full screen, and leave no bytes over.
  const sqz::Coverage check = sqz::CheckStream(stream, cells, window ? width : 0);
  if (!check.exact || check.bytes != stream.size())
    Fail(s.line, s.name + ": the packed stream does not read back");
  if (stream.size() > 0xFFFF) Fail(s.line, s.name + ": stream too long for a record");
  return sqz::MakeType4Record(f, stream);
}

void WriteSource(const std::vector<std::uint8_t>& image, const std::string& input, std::ostream& out) {
  out << "// Generated by sqz_pack from " << input << "; edit that file instead.\n"
      << "#include \"toolkit/screen/screen_library.h\"\n\n"
      << "namespace {\n\nconstexpr std::uint8_t kImage[" << image.size() << "] = {";
  for (std::size_t i = 0; i < image.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    // A byte prints as six characters, such as " 0x1E,", plus the closing zero, so eight are
    // enough.
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", image[i]);
    out << hex;
  }
  out << "\n};\n\n}  // namespace\n\n"
      << "std::span<const std::uint8_t> ScreenLibrary() { return kImage; }\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: sqz_pack <screens.txt> <output.cpp>\n";
    return 2;
  }
  const std::string input = argv[1];
  try {
    std::ifstream in(input);
    if (!in) throw SourceError("cannot read the file");
    std::vector<ScreenSource> sources = ReadSources(in);
    std::vector<sqz::NamedRecord> records;
    for (const ScreenSource& s : sources) {
      // Names are compared with the screens already packed, so the error points to the second of
      // two equal names.
      for (const auto& r : records)
        if (r.name == s.name) Fail(s.line, "screen " + s.name + " given twice");
      records.push_back({s.name, PackScreen(s)});
    }
    if (records.size() > sqz::kDirectorySlots) throw SourceError("more than 100 screens");
    const std::vector<std::uint8_t> image = sqz::MakeLibrary(records, kBuildStamp);

    const std::string output = argv[2];
    // The image is written under a temporary name and renamed at the end. A failed write thus
    // leaves no half-written file under the output name.
    const std::string partial = output + ".part";
    {
      // The inner block closes the stream before the rename.
      std::ofstream out(partial, std::ios::binary);
      WriteSource(image, input, out);
      // Flushing here brings out write errors, such as a full disk, while they can still stop the
      // build.
      if (!out.flush()) throw SourceError("cannot write " + partial);
    }
    if (std::rename(partial.c_str(), output.c_str()) != 0) throw SourceError("cannot write " + output);
  } catch (const std::exception& e) {
    std::cerr << input << ": " << e.what() << "\n";
    return 1;
  }
  return 0;
}
