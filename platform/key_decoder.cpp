#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/keys.h"
#include "platform/locale_text.h"

namespace pc {
namespace {

constexpr char kEscByte = 0x1B;
// Longer than any key or mouse report; a longer run is junk and is dropped.
constexpr std::size_t kMaxSequence = 48;
// ESC [ 200 ~ opens a bracketed paste; a closing ESC [ 201 ~ on its own
// (its paste already ended) means nothing.
constexpr int kPasteOpenCode = 200;

// The keys that have their own words for Shift, Ctrl and Alt.
enum Named : int {
  kUpKey,
  kDownKey,
  kRightKey,
  kLeftKey,
  kHomeKey,
  kEndKey,
  kPgUpKey,
  kPgDnKey,
  kInsKey,
  kDelKey,
  kTabKey,
  kEnterKey,
  kBackspaceKey,
  kEscKey,
  kF1Key,  // F1..F12 follow in order
};
constexpr int kNamedCount = kF1Key + 12;

// What the enhanced keyboard BIOS gives for each named key, plain and with
// Shift, Ctrl and Alt (Alt wins over Ctrl, Ctrl over Shift, as in the BIOS).
struct PcKey {
  KeyWord plain, shift, ctrl, alt;
};

constexpr std::array<PcKey, kNamedCount> MakePcKeys() {
  std::array<PcKey, kNamedCount> t{};
  t[kUpKey] = {keys::kUp, keys::kUp, {141, 0}, {152, 0}};
  t[kDownKey] = {keys::kDown, keys::kDown, {145, 0}, {160, 0}};
  t[kRightKey] = {keys::kRight, keys::kRight, keys::kCtrlRight, {157, 0}};
  t[kLeftKey] = {keys::kLeft, keys::kLeft, keys::kCtrlLeft, {155, 0}};
  t[kHomeKey] = {keys::kHome, keys::kHome, keys::kCtrlHome, {151, 0}};
  t[kEndKey] = {keys::kEnd, keys::kEnd, keys::kCtrlEnd, {159, 0}};
  t[kPgUpKey] = {keys::kPgUp, keys::kPgUp, keys::kCtrlPgUp, {153, 0}};
  t[kPgDnKey] = {keys::kPgDn, keys::kPgDn, keys::kCtrlPgDn, {161, 0}};
  t[kInsKey] = {keys::kIns, keys::kIns, {146, 0}, {162, 0}};
  t[kDelKey] = {keys::kDel, keys::kDel, {147, 0}, {163, 0}};
  t[kTabKey] = {keys::kTab, keys::kShiftTab, {148, 0}, {165, 0}};
  t[kEnterKey] = {keys::kEnter, keys::kEnter, {28, 10}, {28, 0}};
  t[kBackspaceKey] = {keys::kBackspace, keys::kBackspace, {14, 127}, {14, 0}};
  t[kEscKey] = {keys::kEsc, keys::kEsc, keys::kEsc, {1, 0}};
  for (int n = 1; n <= 10; ++n)
    t[kF1Key + n - 1] = {keys::F(n), keys::ShiftF(n), keys::CtrlF(n), keys::AltF(n)};
  t[kF1Key + 10] = {{133, 0}, {135, 0}, {137, 0}, {139, 0}};
  t[kF1Key + 11] = {{134, 0}, {136, 0}, {138, 0}, {140, 0}};
  return t;
}
constexpr std::array<PcKey, kNamedCount> kPcKeys = MakePcKeys();

// Final bytes of CSI and SS3 sequences that name a key on every terminal.
struct FinalKey {
  char final;
  int key;
  std::uint8_t modifiers;
};
constexpr FinalKey kFinalKeys[] = {
    {'A', kUpKey, 0},     {'B', kDownKey, 0},   {'C', kRightKey, 0},       {'D', kLeftKey, 0},
    {'H', kHomeKey, 0},   {'F', kEndKey, 0},    {'P', kF1Key, 0},          {'Q', kF1Key + 1, 0},
    {'R', kF1Key + 2, 0}, {'S', kF1Key + 3, 0}, {'Z', kTabKey, kShiftBit},
};
// rxvt's modified arrows: CSI a..d with Shift, SS3 a..d with Ctrl.
constexpr char kRxvtArrows[] = "abcd";
constexpr int kArrowOf[] = {kUpKey, kDownKey, kRightKey, kLeftKey};

// The numbers of "CSI n ~" that mean the same key on every terminal.
struct TildeKey {
  int code;
  int key;
  std::uint8_t modifiers;
};
constexpr TildeKey kTildeKeys[] = {
    {1, kHomeKey, 0},    {2, kInsKey, 0},     {3, kDelKey, 0},     {4, kEndKey, 0},     {5, kPgUpKey, 0},
    {6, kPgDnKey, 0},    {7, kHomeKey, 0},    {8, kEndKey, 0},     {11, kF1Key, 0},     {12, kF1Key + 1, 0},
    {13, kF1Key + 2, 0}, {14, kF1Key + 3, 0}, {15, kF1Key + 4, 0}, {17, kF1Key + 5, 0}, {18, kF1Key + 6, 0},
    {19, kF1Key + 7, 0}, {20, kF1Key + 8, 0}, {21, kF1Key + 9, 0},
};
// The numbers from 23 up differ: xterm's F11/F12, rxvt's Shift-F1..F10, and
// the Linux console's Shift-F1..F8 (its F13..F20).
constexpr TildeKey kXtermTilde[] = {{23, kF1Key + 10, 0}, {24, kF1Key + 11, 0}};
constexpr TildeKey kRxvtTilde[] = {
    {23, kF1Key, kShiftBit},     {24, kF1Key + 1, kShiftBit}, {25, kF1Key + 2, kShiftBit},
    {26, kF1Key + 3, kShiftBit}, {28, kF1Key + 4, kShiftBit}, {29, kF1Key + 5, kShiftBit},
    {31, kF1Key + 6, kShiftBit}, {32, kF1Key + 7, kShiftBit}, {33, kF1Key + 8, kShiftBit},
    {34, kF1Key + 9, kShiftBit},
};
constexpr TildeKey kLinuxTilde[] = {
    {23, kF1Key + 10, 0},        {24, kF1Key + 11, 0},        {25, kF1Key, kShiftBit},
    {26, kF1Key + 1, kShiftBit}, {28, kF1Key + 2, kShiftBit}, {29, kF1Key + 3, kShiftBit},
    {31, kF1Key + 4, kShiftBit}, {32, kF1Key + 5, kShiftBit}, {33, kF1Key + 6, kShiftBit},
    {34, kF1Key + 7, kShiftBit},
};

// The application keypad's SS3 finals (xterm): the characters they type.
constexpr std::string_view kKeypadFinals = "jklmnopqrstuvwxyX";
constexpr std::string_view kKeypadChars = "*+,-./0123456789=";

// Control characters that are not Ctrl-letters, as a US keyboard gives them.
struct ControlKey {
  std::uint8_t byte;
  KeyWord key;
};
constexpr ControlKey kOtherControls[] = {
    {0x00, {3, 0}}, {0x1C, {43, 0x1C}}, {0x1D, {27, 0x1D}}, {0x1E, {7, 0x1E}}, {0x1F, {12, 0x1F}},
};

KeyWord WordFor(int key, std::uint8_t modifiers) {
  const PcKey& k = kPcKeys[static_cast<std::size_t>(key)];
  if (modifiers & kAltBit) return k.alt;
  if (modifiers & kCtrlBit) return k.ctrl;
  if (modifiers & kShiftBit) return k.shift;
  return k.plain;
}

DecodedInput Key(KeyWord key, std::uint8_t modifiers, std::size_t consumed) {
  DecodedInput out;
  out.kind = DecodedInput::Kind::kKey;
  out.key = key;
  out.modifiers = modifiers;
  out.consumed = consumed;
  return out;
}

DecodedInput Named(int key, std::uint8_t modifiers, std::size_t consumed) {
  return Key(WordFor(key, modifiers), modifiers, consumed);
}

// An event that carries no key: only its kind and the bytes it took.
DecodedInput Event(DecodedInput::Kind kind, std::size_t consumed) {
  DecodedInput out;
  out.kind = kind;
  out.consumed = consumed;
  return out;
}

DecodedInput Skip(std::size_t consumed) { return Event(DecodedInput::Kind::kSkip, consumed); }

DecodedInput Refused(std::size_t consumed) { return Event(DecodedInput::Kind::kRefused, consumed); }

DecodedInput NeedMore() { return DecodedInput{}; }

DecodedInput PasteStart(std::size_t consumed) { return Event(DecodedInput::Kind::kPasteStart, consumed); }

// The terminfo key capabilities that name one of the PC's keys.
struct CapabilityKey {
  std::string_view name;
  int key;
  std::uint8_t modifiers;
};
constexpr CapabilityKey kCapabilityKeys[] = {
    {"kcuu1", kUpKey, 0},    {"kcud1", kDownKey, 0},   {"kcuf1", kRightKey, 0},      {"kcub1", kLeftKey, 0},
    {"khome", kHomeKey, 0},  {"kend", kEndKey, 0},     {"kpp", kPgUpKey, 0},         {"knp", kPgDnKey, 0},
    {"kich1", kInsKey, 0},   {"kdch1", kDelKey, 0},    {"kcbt", kTabKey, kShiftBit}, {"kf1", kF1Key, 0},
    {"kf2", kF1Key + 1, 0},  {"kf3", kF1Key + 2, 0},   {"kf4", kF1Key + 3, 0},       {"kf5", kF1Key + 4, 0},
    {"kf6", kF1Key + 5, 0},  {"kf7", kF1Key + 6, 0},   {"kf8", kF1Key + 7, 0},       {"kf9", kF1Key + 8, 0},
    {"kf10", kF1Key + 9, 0}, {"kf11", kF1Key + 10, 0}, {"kf12", kF1Key + 11, 0},
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
std::uint8_t ModifiersOf(int parameter) {
  int bits = parameter > 1 ? parameter - 1 : 0;
  std::uint8_t flags = 0;
  if (bits & 1) flags |= kShiftBit;
  if (bits & (2 | 8)) flags |= kAltBit;
  if (bits & 4) flags |= kCtrlBit;
  return flags;
}

// Parameters "n;m;..." of a sequence; nullopt when they hold anything but
// digits and semicolons (private and unknown forms).
struct Params {
  std::array<int, 4> values{};
  int count = 0;
  int Get(int i, int fallback) const { return i < count && values[i] > 0 ? values[i] : fallback; }
};

std::optional<Params> ParseParams(std::string_view text) {
  Params p;
  if (text.empty()) return p;
  p.count = 1;
  for (char c : text) {
    if (c == ';') {
      if (p.count == static_cast<int>(p.values.size())) return std::nullopt;
      ++p.count;
    } else if (c >= '0' && c <= '9') {
      int& v = p.values[static_cast<std::size_t>(p.count - 1)];
      if (v < 10000) v = v * 10 + (c - '0');  // a saturated number matches no key
    } else {
      return std::nullopt;
    }
  }
  return p;
}

std::optional<int> FinalLetterKey(char final, std::uint8_t* modifiers) {
  for (const FinalKey& f : kFinalKeys) {
    if (f.final == final) {
      *modifiers |= f.modifiers;
      return f.key;
    }
  }
  return std::nullopt;
}

template <std::size_t N>
const TildeKey* FindTilde(const TildeKey (&table)[N], int code) {
  for (const TildeKey& t : table)
    if (t.code == code) return &t;
  return nullptr;
}

const TildeKey* TildeFor(TerminalFlavour flavour, int code) {
  if (const TildeKey* t = FindTilde(kTildeKeys, code)) return t;
  switch (flavour) {
    case TerminalFlavour::kXterm: return FindTilde(kXtermTilde, code);
    case TerminalFlavour::kRxvt: return FindTilde(kRxvtTilde, code);
    case TerminalFlavour::kLinux: return FindTilde(kLinuxTilde, code);
  }
  return nullptr;
}

bool IsPrintableAscii(std::uint8_t c) { return c >= 0x20 && c < 0x7F; }

// Alt with a printable character typed as ESC and the character.
DecodedInput AltChar(std::uint8_t c, std::size_t consumed) {
  if (c == ' ') return Key({57, 0}, kAltBit, consumed);
  KeyWord key = keys::Alt(static_cast<char>(c));
  if (key.scan == 0) return Skip(consumed);  // no key of the US layout types it
  return Key(key, kAltBit, consumed);
}

}  // namespace

std::vector<std::string> TerminfoKeyNames() {
  std::vector<std::string> names;
  for (const CapabilityKey& c : kCapabilityKeys) names.emplace_back(c.name);
  return names;
}

KeyDecoder::KeyDecoder(Options options) : options_(std::move(options)) {
  for (const auto& [name, bytes] : options_.terminfo_keys) {
    if (bytes.size() < 2 || bytes[0] != kEscByte) continue;  // plain bytes keep their reading
    for (const CapabilityKey& c : kCapabilityKeys)
      if (c.name == name) own_keys_.push_back({bytes, c.key, c.modifiers});
  }
}

DecodedInput KeyDecoder::Decode(std::string_view bytes, bool at_end) {
  if (bytes.empty()) return NeedMore();
  if (bytes[0] != kEscByte) return DecodeText(bytes, at_end);
  DecodedInput own = DecodeOwnKey(bytes, at_end);
  if (own.kind != DecodedInput::Kind::kSkip) return own;
  return DecodeEscape(bytes, at_end);
}

// The longest whole key wins; the beginning of a longer one waits for the
// rest unless the Esc delay has passed.
DecodedInput KeyDecoder::DecodeOwnKey(std::string_view bytes, bool at_end) const {
  const OwnKey* best = nullptr;
  bool longer_begun = false;
  for (const OwnKey& own : own_keys_) {
    if (bytes.starts_with(own.bytes)) {
      if (!best || own.bytes.size() > best->bytes.size()) best = &own;
    } else if (std::string_view(own.bytes).starts_with(bytes)) {
      longer_begun = true;
    }
  }
  if (longer_begun && !at_end) return NeedMore();
  if (best) return Named(best->key, best->modifiers, best->bytes.size());
  return Skip(0);
}

DecodedInput KeyDecoder::DecodeText(std::string_view bytes, bool at_end) {
  auto c = static_cast<std::uint8_t>(bytes[0]);
  switch (c) {
    case 0x7F:
    case 0x08: return Named(kBackspaceKey, 0, 1);
    case 0x09: return Named(kTabKey, 0, 1);
    case 0x0D: return Named(kEnterKey, 0, 1);
    case 0x0A: return Named(kEnterKey, kCtrlBit, 1);
    default: break;
  }
  if (c >= 1 && c <= 26) return Key(keys::ForChar(c), kCtrlBit, 1);
  for (const ControlKey& k : kOtherControls)
    if (k.byte == c) return Key(k.key, kCtrlBit, 1);
  if (c < 0x80) return Key(keys::ForChar(c), 0, 1);

  TypedChar typed = DecodeTypedChar(bytes, at_end, options_.utf8);
  if (typed.status == TypedChar::Status::kNeedMore) return NeedMore();
  if (typed.status == TypedChar::Status::kRefused) return Refused(typed.length);
  return Key({0, typed.cp437}, 0, typed.length);
}

Paste KeyDecoder::PasteText(std::string_view bytes) {
  Paste paste;
  while (!bytes.empty()) {
    const auto c = static_cast<std::uint8_t>(bytes[0]);
    if (c < 0x20 || c == 0x7F) {
      bytes.remove_prefix(1);
      continue;
    }
    const DecodedInput in = DecodeText(bytes, true);
    if (in.kind == DecodedInput::Kind::kKey && in.key.ch != 0) {
      paste.text += static_cast<char>(in.key.ch);
    } else {
      paste.lost = true;
    }
    bytes.remove_prefix(std::clamp<std::size_t>(in.consumed, 1, bytes.size()));
  }
  return paste;
}

// Precondition: bytes[0] is ESC.
DecodedInput KeyDecoder::DecodeEscape(std::string_view bytes, bool at_end) {
  if (bytes.size() == 1) return at_end ? Named(kEscKey, 0, 1) : NeedMore();
  auto next = static_cast<std::uint8_t>(bytes[1]);
  if (next == '[') return DecodeCsi(bytes, at_end, 0);
  if (next == 'O') return DecodeSs3(bytes, at_end, 0);
  if (next == kEscByte) {
    // ESC before a whole key sequence is Alt with that key; otherwise the
    // first ESC was the Esc key on its own.
    if (bytes.size() == 2) return at_end ? Named(kEscKey, 0, 1) : NeedMore();
    std::string_view rest = bytes.substr(1);
    if (rest[1] == '[' || rest[1] == 'O') {
      DecodedInput inner =
          rest[1] == '[' ? DecodeCsi(rest, at_end, kAltBit) : DecodeSs3(rest, at_end, kAltBit);
      if (inner.kind == DecodedInput::Kind::kNeedMore) return inner;
      if (inner.kind == DecodedInput::Kind::kKey && inner.consumed > 2) {
        inner.consumed += 1;
        return inner;
      }
    }
    return Named(kEscKey, 0, 1);
  }
  if (IsPrintableAscii(next)) return AltChar(next, 2);
  switch (next) {
    case 0x7F:
    case 0x08: return Named(kBackspaceKey, kAltBit, 2);
    case 0x09: return Named(kTabKey, kAltBit, 2);
    case 0x0D: return Named(kEnterKey, kAltBit, 2);
    default: break;
  }
  if (next >= 1 && next <= 26) return AltChar(static_cast<std::uint8_t>('a' + next - 1), 2);
  return Named(kEscKey, 0, 1);
}

// Precondition: bytes begin with ESC '['.
DecodedInput KeyDecoder::DecodeCsi(std::string_view bytes, bool at_end, std::uint8_t extra) {
  if (bytes.size() == 2) return at_end ? AltChar('[', 2) : NeedMore();
  if (bytes[2] == '[') return DecodeLinuxFunctionKey(bytes, at_end, extra);
  if (bytes[2] == 'M') return DecodeX10Mouse(bytes, at_end);

  std::size_t i = 2;
  for (; i < bytes.size(); ++i) {
    auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c < 0x20 || c >= 0x7F) return Skip(i);  // broken off: drop what came so far
    if (c >= 0x40 || c == '$') break;           // rxvt ends Shift keys with '$'
    if (i >= kMaxSequence) return Skip(i);
  }
  if (i == bytes.size()) return at_end ? Skip(i) : NeedMore();
  const std::size_t consumed = i + 1;
  const char final = bytes[i];
  std::string_view body = bytes.substr(2, i - 2);

  if (!body.empty() && body[0] == '<') {
    if (final != 'M' && final != 'm') return Skip(consumed);
    return DecodeSgrMouse(body.substr(1), consumed, final == 'M');
  }
  return DecodeCsiKey(body, final, consumed, extra);
}

// The Linux console's F1-F5: ESC [ [ A..E.
DecodedInput KeyDecoder::DecodeLinuxFunctionKey(std::string_view bytes, bool at_end, std::uint8_t extra) {
  if (bytes.size() == 3) return at_end ? Skip(3) : NeedMore();
  char c = bytes[3];
  if (c >= 'A' && c <= 'E') return Named(kF1Key + (c - 'A'), extra, 4);
  return Skip(IsPrintableAscii(static_cast<std::uint8_t>(c)) ? 4 : 3);
}

// A key sequence ESC [ body final, `consumed` bytes long.
DecodedInput KeyDecoder::DecodeCsiKey(std::string_view body, char final, std::size_t consumed,
                                      std::uint8_t extra) const {
  std::optional<Params> params = ParseParams(body);
  if (!params) return Skip(consumed);

  if (final == '~' && params->count == 1 && params->values[0] == kPasteOpenCode) return PasteStart(consumed);
  std::uint8_t modifiers = ModifiersOf(params->Get(1, 1)) | extra;
  if (final == '~' || final == '^' || final == '$' || final == '@') {
    if (final == '^' || final == '@') modifiers |= kCtrlBit;
    if (final == '$' || final == '@') modifiers |= kShiftBit;
    const TildeKey* t = TildeFor(options_.flavour, params->Get(0, 0));
    if (!t) return Skip(consumed);
    return Named(t->key, modifiers | t->modifiers, consumed);
  }
  for (int a = 0; a < 4; ++a)
    if (final == kRxvtArrows[a]) return Named(kArrowOf[a], modifiers | kShiftBit, consumed);
  if (std::optional<int> key = FinalLetterKey(final, &modifiers)) return Named(*key, modifiers, consumed);
  return Skip(consumed);
}

// Precondition: bytes begin with ESC 'O'.
DecodedInput KeyDecoder::DecodeSs3(std::string_view bytes, bool at_end, std::uint8_t extra) {
  std::size_t i = 2;
  for (; i < bytes.size(); ++i) {
    auto c = static_cast<std::uint8_t>(bytes[i]);
    if (c < 0x20 || c >= 0x7F) return AltChar('O', 2);
    if (!((c >= '0' && c <= '9') || c == ';')) break;
    if (i >= kMaxSequence) return Skip(i);
  }
  if (i == bytes.size()) return at_end ? (i == 2 ? AltChar('O', 2) : Skip(i)) : NeedMore();
  const std::size_t consumed = i + 1;
  const char final = bytes[i];
  std::optional<Params> params = ParseParams(bytes.substr(2, i - 2));
  if (!params) return Skip(consumed);
  // Old xterms send the modifier alone (ESC O 2 P), newer ones as 1;2.
  std::uint8_t modifiers = ModifiersOf(params->Get(params->count > 1 ? 1 : 0, 1)) | extra;

  if (final == 'M') return Named(kEnterKey, modifiers, consumed);
  if (auto at = kKeypadFinals.find(final); at != std::string_view::npos)
    return Key(keys::ForChar(static_cast<std::uint8_t>(kKeypadChars[at])), modifiers, consumed);
  for (int a = 0; a < 4; ++a)
    if (final == kRxvtArrows[a]) return Named(kArrowOf[a], modifiers | kCtrlBit, consumed);
  if (std::optional<int> key = FinalLetterKey(final, &modifiers)) return Named(*key, modifiers, consumed);
  return Skip(consumed);
}

DecodedInput KeyDecoder::MouseEvent(int code, bool press, int column, int row, std::size_t consumed) {
  if (code & (64 | 128)) return Skip(consumed);  // wheel and extra buttons: the PC mouse has none
  // Button numbers 0 left, 1 middle, 2 right, 3 none; driver bits 0 left, 1 right, 2 middle.
  static constexpr std::uint16_t kBitOf[] = {0x01, 0x04, 0x02, 0x00};
  std::uint16_t bit = kBitOf[code & 3];
  if (press)
    held_ |= bit;
  else
    held_ &= static_cast<std::uint16_t>(~bit);
  DecodedInput out;
  out.kind = DecodedInput::Kind::kMouse;
  out.consumed = consumed;
  out.buttons = held_;
  out.column = column < 1 ? 1 : column;
  out.row = row < 1 ? 1 : row;
  if (code & 4) out.modifiers |= kShiftBit;
  if (code & 8) out.modifiers |= kAltBit;
  if (code & 16) out.modifiers |= kCtrlBit;
  return out;
}

// The body after '<': "button;column;row"; 'M' press or motion, 'm' release.
DecodedInput KeyDecoder::DecodeSgrMouse(std::string_view body, std::size_t consumed, bool press) {
  std::optional<Params> p = ParseParams(body);
  if (!p || p->count != 3) return Skip(consumed);
  return MouseEvent(p->values[0], press, p->values[1], p->values[2], consumed);
}

namespace {

// A cell of the normal report: its number + 32 in a byte. Past 223 it does
// not fit: the Linux console sends it modulo 256 (a byte below '!'), xterm
// a 0; either way the cell is past 223.
int NormalReportCell(std::uint8_t byte) {
  const int cell = byte - 32;
  return cell >= 1 ? cell : cell + 256;
}

}  // namespace

// The normal report: ESC [ M and three bytes, each value + 32; button 3 is
// "released" without saying which.
DecodedInput KeyDecoder::DecodeX10Mouse(std::string_view bytes, bool at_end) {
  if (bytes.size() < 6) return at_end ? Skip(bytes.size()) : NeedMore();
  int code = static_cast<std::uint8_t>(bytes[3]) - 32;
  int column = NormalReportCell(static_cast<std::uint8_t>(bytes[4]));
  int row = NormalReportCell(static_cast<std::uint8_t>(bytes[5]));
  if (code < 0) return Skip(6);
  if ((code & 3) == 3 && !(code & 32)) held_ = 0;
  return MouseEvent(code, true, column, row, 6);
}

}  // namespace pc
