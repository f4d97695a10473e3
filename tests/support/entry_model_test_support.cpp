/*
 * Checks terminal output against the strings of a terminfo entry and records what does not fit.
 * The constructor expands the entry's capabilities, parameters filled in, into a table from
 * literal text to token. Read splits joined SGR sequences, takes the longest token at a position,
 * and treats other bytes as characters. Tokens change a small state (line-drawing set, highlight,
 * blink), against which moves, erasures and characters are checked. That state carries over from
 * one Read to the next, so output must be fed in the order it was sent.
 */
#include "tests/support/entry_model_test_support.h"

#include <algorithm>
#include <cstdio>

#include "platform/terminal_families.h"
#include "platform/terminfo.h"

namespace pctest {
namespace {

// The end of the SGR sequence at `at` (ESC [ digits and semicolons m), or 0.
std::size_t RenditionEnd(std::string_view text, std::size_t at) {
  if (text.substr(at, 2) != "\x1b[") return 0;
  std::size_t end = at + 2;
  while (end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == ';')) ++end;
  return end < text.size() && text[end] == 'm' ? end + 1 : 0;
}

// The length of the UTF-8 character at the front of `text`, or 0 when it is
// not one.
std::size_t Utf8Length(std::string_view text, char32_t& ch) {
  // Reads the first byte unchecked, so `text` must not be empty. ASCII also yields 0 here;
  // TakeText deals with it before calling.
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2 94
  // 80 gives 2, then 0x94, then 0x2500.
  ch = lead & (0x3F >> (length - 1));
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return 0;
    ch = ch << 6 | (next & 0x3F);
  }
  // Indexed by length, the smallest code point that needs that many bytes. C0 80 decodes to 0,
  // below 0x80, and is refused as overlong.
  constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  return ch >= kShortest[length] && ch <= 0x10FFFF ? length : 0;
}

}  // namespace

std::string EntryModel::Printable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1b) {
      out += "\\E";
    } else if (byte < 0x20 || byte >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", byte);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

EntryModel::EntryModel(const Options& options) : options_(options) {
  for (const char* name : {"cr", "cuf1", "cub1", "cud1", "cuu1", "home", "ind", "nel"})
    AddCapability(name, Kind::kMove);
  AddCapability("el", Kind::kErase);
  AddCapability("clear", Kind::kMoveAndErase);
  AddCapability("sgr0", Kind::kReset);
  AddCapability("smacs", Kind::kSetOn);
  AddCapability("rmacs", Kind::kSetOff);
  for (const char* name : {"bold", "smul", "rev"}) AddCapability(name, Kind::kHighlight);
  AddCapability("blink", Kind::kBlink);
  for (const char* name : {"op", "civis", "cnorm", "enacs", "smcup", "rmcup", "rmir", "smam", "rmkx", "bel"})
    AddCapability(name, Kind::kOther);
  // Without this an entry that names no bell would have its BEL byte reported as an unknown
  // control.
  if (pc::Capability("bel").empty()) Add("\a", Kind::kOther, "bell");
  const int rows = options_.rows, columns = options_.columns;
  AddParameterised("cup", Kind::kMove, rows, columns, false);
  AddParameterised("hpa", Kind::kMove, columns, 0, false);
  AddParameterised("vpa", Kind::kMove, rows, 0, false);
  // These take counts rather than zero-based positions, hence the one extra: on 80 columns the
  // values run from 0 to 80.
  for (const char* name : {"cuf", "cub", "ech"})
    AddParameterised(name, std::string_view(name) == "ech" ? Kind::kErase : Kind::kMove, columns + 1, 0,
                     false);
  for (const char* name : {"cuu", "cud"}) AddParameterised(name, Kind::kMove, rows + 1, 0, false);
  AddParameterised("setaf", Kind::kOther, 16, 0, false);
  AddParameterised("setab", Kind::kOther, 16, 0, false);
  // The first parameter is the repeated byte, the second its count, from 1 to the full width.
  AddParameterised("rep", Kind::kRepeat, 256, columns + 1, true);
  // (A scrolling region homes the cursor, and is set only from the top.)
  if (const std::string csr = pc::Capability("csr"); !csr.empty())
    for (int bottom = 0; bottom < rows; ++bottom)
      Add(pc::WithoutPadding(pc::WithParameters(csr, 0, bottom)), Kind::kMoveAndErase, "csr");
  // The modes beyond the entry that the type's family or entry has.
  const pc::FamilyModes modes = pc::ModesOf(options_.term);
  // A mode the family lacks may come as an empty string, which Add drops.
  Add(std::string(pc::MouseOn(modes.mouse)), Kind::kOther, "mouse on");
  Add(std::string(pc::MouseOff(modes.mouse)), Kind::kOther, "mouse off");
  Add(modes.paste_on, Kind::kOther, "paste on");
  Add(modes.paste_off, Kind::kOther, "paste off");
  if (modes.cursor_shapes)
    for (std::string_view shape : {pc::kBlockCursor, pc::kUnderlineCursor, pc::kCursorShapeReset})
      Add(std::string(shape), Kind::kOther, "cursor shape");

  // acsc is a list of pairs, a VT100 glyph name and then the byte this terminal draws it with, so
  // the bytes to look for stand at 1, 3, 5 and so on.
  const std::string acsc = pc::Capability("acsc");
  for (std::size_t at = 1; at < acsc.size(); at += 2) line_bytes_ += acsc[at];
  msgr_ = pc::CapabilityFlag("msgr");
  const std::string pad = pc::Capability("pad");
  if (!pad.empty()) pad_ = pad[0];
  // Without a line-drawing set nothing can select one.
  has_set_ = !pc::Capability("smacs").empty();
  // It then stays off: no smacs token exists to select the set, and a reset leaves the state alone
  // when has_set_ is false.
  if (!has_set_) set_ = SetState::kOff;
  const std::string rmacs = pc::WithoutPadding(pc::Capability("rmacs"));
  // Decides what a reset does to the set in Take. With rmacs ESC ( B and sgr0 ESC ( B ESC [ m, the
  // reset is known to end it; otherwise the state after sgr0 counts as unknown.
  sgr0_ends_set_ =
      !rmacs.empty() && pc::WithoutPadding(pc::Capability("sgr0")).find(rmacs) != std::string::npos;
}

// The first text added keeps its kind and name, so when two capabilities share a string, the order
// of calls in the constructor decides which one is reported. longest_ bounds the lookups in Read
// and WithoutRepeats.
void EntryModel::Add(const std::string& text, Kind kind, const std::string& name, int p1, int p2) {
  if (text.empty() || tokens_.contains(text)) return;
  tokens_.emplace(text, Token{kind, name, p1, p2});
  longest_ = std::max(longest_, text.size());
  // SGR sequences inside a longer string count too: ESC ( B ESC [ m contributes ESC [ m, which
  // lets Unjoined leave that part whole.
  for (std::size_t at = text.find("\x1b["); at != std::string::npos; at = text.find("\x1b[", at + 1))
    if (std::size_t end = RenditionEnd(text, at)) renditions_.insert(text.substr(at, end - at));
}

void EntryModel::AddCapability(const char* name, Kind kind) {
  Add(pc::WithoutPadding(pc::Capability(name)), kind, name);
}

// The string with every first parameter below `first_max` (and second below
// `second_max`, from 1 when it is a count).
void EntryModel::AddParameterised(const char* name, Kind kind, int first_max, int second_max,
                                  bool second_is_count) {
  const std::string cap = pc::Capability(name);
  if (cap.empty()) return;
  for (int p1 = 0; p1 < first_max; ++p1) {
    if (second_max == 0) {
      Add(pc::WithoutPadding(pc::WithParameters(cap, p1)), kind, name, p1);
      continue;
    }
    // A count of 0 is left out, so a repeat token stands for at least one character.
    for (int p2 = second_is_count ? 1 : 0; p2 < second_max; ++p2)
      Add(pc::WithoutPadding(pc::WithParameters(cap, p1, p2)), kind, name, p1, p2);
  }
}

// SGR sequences side by side may go out joined (ESC [ a ; b m for ESC [ a m
// ESC [ b m): each is split back into the entry's own, where it can be.
std::string EntryModel::Unjoined(std::string_view bytes) const {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = RenditionEnd(bytes, at);
    // When `end` is 0 the length is meaningless, but substr clamps it and `sequence` is not used
    // in that case.
    std::string_view sequence = bytes.substr(at, end - at);
    if (end == 0 || renditions_.contains(std::string(sequence))) {
      out += end == 0 ? bytes.substr(at, 1) : sequence;
      at = end == 0 ? at + 1 : end;
      continue;
    }
    std::vector<std::string> params;
    // Drops the leading ESC [ and the final m: ESC [ 1 ; 31 m leaves "1;31", which becomes the
    // parameters "1" and "31".
    std::string_view body = sequence.substr(2, sequence.size() - 3);
    for (std::size_t from = 0;;) {
      std::size_t semi = body.find(';', from);
      params.emplace_back(
          body.substr(from, semi == std::string_view::npos ? std::string_view::npos : semi - from));
      if (semi == std::string_view::npos) break;
      from = semi + 1;
    }
    std::string split;
    // A sequence that cannot be split completely goes out as it came, so Read sees the original
    // rather than half a split.
    out += SplitRendition(params, 0, split) ? split : std::string(sequence);
    at = end;
  }
  return out;
}

// The parameters from `from` on as the entry's SGR sequences, the longest
// first; a 0 stands for the empty reset.
bool EntryModel::SplitRendition(const std::vector<std::string>& params, std::size_t from,
                                std::string& out) const {
  // Backtracks: if the parameters after a group cannot be split, a shorter group is tried. With
  // only ESC [ 1 m and ESC [ 31 m known, "1;31" fails as a pair, then "1" matches and the
  // recursive call matches "31". `out` is written only on success.
  if (from == params.size()) return true;
  for (std::size_t count = params.size() - from; count >= 1; --count) {
    std::string group;
    for (std::size_t i = from; i < from + count; ++i) group += (i > from ? ";" : "") + params[i];
    std::string sequence = "\x1b[" + group + "m";
    if (!renditions_.contains(sequence)) {
      if (group != "0" || !renditions_.contains("\x1b[m")) continue;
      sequence = "\x1b[m";
    }
    std::string rest;
    if (SplitRendition(params, from + count, rest)) {
      out = sequence + rest;
      return true;
    }
  }
  return false;
}

// Expands each repeat token into the characters it stands for and copies everything else
// unchanged. Where rep sends the character and then ESC [ and the count less one and b, "-" ESC [
// 4 b becomes five dashes.
std::string EntryModel::WithoutRepeats(std::string_view bytes) const {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    bool found = false;
    // Repeats are sought only where an ESC follows the byte, that is, for entries whose rep begins
    // with the character itself.
    if (at + 1 < bytes.size() && bytes[at + 1] == '\x1b') {
      for (std::size_t length = std::min(longest_, bytes.size() - at); length >= 2 && !found; --length) {
        auto token = tokens_.find(std::string(bytes.substr(at, length)));
        if (token == tokens_.end() || token->second.kind != Kind::kRepeat) continue;
        out.append(static_cast<std::size_t>(token->second.p2), static_cast<char>(token->second.p1));
        at += length;
        found = true;
      }
    }
    if (!found) out += bytes[at++];
  }
  return out;
}

// Each call must hold whole sequences: nothing is kept of a string cut at the end, and its first
// half would be reported as unknown.
void EntryModel::Read(std::string_view bytes) {
  // Offsets in faults refer to this split text, which can be longer than `bytes`.
  const std::string text = Unjoined(bytes);
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte == 0 || text[at] == pad_) {  // padding
      ++at;
      continue;
    }
    // Some entries draw control bytes from the line-drawing set.
    const bool drawn = set_ == SetState::kOn && line_bytes_.find(text[at]) != std::string::npos;
    const bool control = (byte < 0x20 || byte == 0x7f) && !drawn;
    // A printable byte followed by ESC may begin a repeat token, so it is looked up before being
    // taken as a character.
    if (control || (at + 1 < text.size() && text[at + 1] == '\x1b')) {
      bool found = false;
      // Longest first, so that an sgr0 of ESC ( B ESC [ m is taken as one reset and not as the
      // rmacs ESC ( B it begins with.
      for (std::size_t length = std::min(longest_, text.size() - at); length >= 1 && !found; --length) {
        auto token = tokens_.find(text.substr(at, length));
        if (token == tokens_.end()) continue;
        Take(token->second, text, at);
        at += length;
        found = true;
      }
      if (found) continue;
    }
    if (control) {
      std::size_t end = at + 1;
      // Skips an unknown CSI sequence up to and including its final byte, so ESC [ ? 7 h gives one
      // fault and its tail is not counted as text. Any other control is skipped as a single byte.
      if (byte == 0x1b && end < text.size() && text[end] == '[') {
        end = text.find_first_not_of("0123456789;?<>= ", end + 1);
        end = end == std::string::npos ? text.size() : end + 1;
      }
      Fault("none of the entry's strings", text, at);
      at = end;
      continue;
    }
    at += TakeText(text, at);
  }
}

// A character at `at`; how many bytes it took.
std::size_t EntryModel::TakeText(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  const bool line_byte = line_bytes_.find(text[at]) != std::string::npos;
  if (byte < 0x80) {
    TakeCharacter(byte, line_byte, text, at);
    return 1;
  }
  // Outside UTF-8 each byte is one character, and a byte past ASCII is acceptable only as a
  // line-drawing byte. It is counted even after a fault.
  if (!options_.utf8) {
    // (One sent while the set's state is unknown is the fault of that.)
    if (!line_byte || set_ == SetState::kOff)
      Fault("a byte past ASCII outside the line-drawing set", text, at);
    TakeCharacter(byte, line_byte, text, at);
    return 1;
  }
  char32_t ch = 0;
  const std::size_t length = Utf8Length(text.substr(at), ch);
  if (length == 0) {
    Fault("no UTF-8 character", text, at);
    // Moves on by one byte, so decoding can pick up again at the next valid lead byte; the bad
    // byte is not counted as a character.
    return 1;
  }
  TakeCharacter(ch, false, text, at);
  return length;
}

void EntryModel::TakeCharacter(char32_t ch, bool line_byte, std::string_view text, std::size_t at) {
  ++characters_;
  if (line_byte && set_ == SetState::kUnknown)
    Fault("a line-drawing byte with the set's state unknown", text, at);
  // A space sent while the line-drawing set is selected is exempt.
  if (ch == ' ' && blink_ && set_ != SetState::kOn) Fault("a blank written blinking", text, at);
}

// The checks come before the switch, so a token is judged by the state it was sent in, not by the
// one it leaves behind.
void EntryModel::Take(const Token& token, std::string_view text, std::size_t at) {
  ++strings_;
  const bool moves = token.kind == Kind::kMove || token.kind == Kind::kMoveAndErase;
  const bool erases = token.kind == Kind::kErase || token.kind == Kind::kMoveAndErase;
  if (moves && set_ != SetState::kOff)
    Fault(token.name + " with the line-drawing set " +
              (set_ == SetState::kOn ? "selected" : "perhaps selected"),
          text, at);
  // msgr says that the cursor may be moved while a highlight mode is on; without it the mode has
  // to be ended first.
  if (moves && highlight_ && !msgr_)
    Fault(token.name + " in a highlight mode, and the entry has no msgr", text, at);
  if (erases && blink_) Fault(token.name + " erasing blinking", text, at);
  switch (token.kind) {
    case Kind::kReset:
      highlight_ = blink_ = false;
      if (has_set_) set_ = sgr0_ends_set_ ? SetState::kOff : SetState::kUnknown;
      break;
    case Kind::kSetOn: set_ = SetState::kOn; break;
    case Kind::kSetOff: set_ = SetState::kOff; break;
    case Kind::kHighlight: highlight_ = true; break;
    // Blink counts as a highlight as well, so moves are restricted under it in the same way.
    case Kind::kBlink: highlight_ = blink_ = true; break;
    case Kind::kRepeat:
      // One check serves the whole run, so a repeat adds one to characters_ whatever its count.
      TakeCharacter(static_cast<char32_t>(token.p1),
                    line_bytes_.find(static_cast<char>(token.p1)) != std::string::npos, text, at);
      break;
    default: break;
  }
}

// fault_count_ goes on counting once kMostFaults descriptions are stored, so the total stays right
// while the list stays short.
void EntryModel::Fault(const std::string& what, std::string_view text, std::size_t at) {
  ++fault_count_;
  if (faults_.size() >= kMostFaults) return;
  std::string where = "at " + std::to_string(at);
  if (!text.empty()) {
    // Shows up to 12 bytes before the fault and 16 from it on: at 20 the excerpt starts at 8, at 5
    // it starts at 0.
    const std::size_t from = at >= 12 ? at - 12 : 0;
    where += " (" + Printable(text.substr(from, at - from)) + " >> " + Printable(text.substr(at, 16)) + ")";
  }
  faults_.push_back(what + " " + where);
}

}  // namespace pctest
