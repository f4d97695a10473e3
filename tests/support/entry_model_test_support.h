// A model of a terminal type's terminfo entry that reads the bytes the
// program sent and says what the entry does not license: a sequence that is
// none of its strings (nor a mode its family has), a line-drawing byte sent
// while the set's state is unknown, a move with the set selected, a move in
// a highlight mode where the entry lacks msgr, a blank written or erased
// blinking. It checks what an emulator cannot show apart, by the bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pctest {

class EntryModel {
 public:
  struct Options {
    std::string term;  // the type's name, for its family's modes
    bool utf8 = true;  // characters as UTF-8; otherwise only ASCII and the line-drawing set
    // The largest terminal the parameterised strings are read for.
    int rows = 60, columns = 256;
  };
  // The type's entry must be loaded (pc::LoadTerminfo).
  explicit EntryModel(const Options& options);

  // Reads what was sent in one piece (an update, a whole recording); the
  // terminal's state carries over to the next piece.
  void Read(std::string_view bytes);

  // The bytes with each of the entry's repeats (rep) written out as the
  // characters it repeats.
  std::string WithoutRepeats(std::string_view bytes) const;

  // What was wrong, each with where it was; at most kMostFaults of them.
  const std::vector<std::string>& Faults() const { return faults_; }
  std::size_t FaultCount() const { return fault_count_; }
  std::size_t Strings() const { return strings_; }
  std::size_t Characters() const { return characters_; }

  static constexpr std::size_t kMostFaults = 20;
  // Bytes as text: ESC as \E, other controls and bytes past ASCII in hex.
  static std::string Printable(std::string_view bytes);

 private:
  enum class Kind {
    kMove,
    kErase,
    kMoveAndErase,
    kReset,
    kSetOn,
    kSetOff,
    kHighlight,
    kBlink,
    kRepeat,
    kOther
  };
  struct Token {
    Kind kind = Kind::kOther;
    std::string name;
    int p1 = 0, p2 = 0;
  };
  enum class SetState { kOff, kOn, kUnknown };

  void Add(const std::string& text, Kind kind, const std::string& name, int p1 = 0, int p2 = 0);
  void AddCapability(const char* name, Kind kind);
  void AddParameterised(const char* name, Kind kind, int first_max, int second_max, bool second_is_count);
  std::string Unjoined(std::string_view bytes) const;
  bool SplitRendition(const std::vector<std::string>& params, std::size_t from, std::string& out) const;
  void Take(const Token& token, std::string_view text, std::size_t at);
  void TakeCharacter(char32_t ch, bool line_byte, std::string_view text, std::size_t at);
  std::size_t TakeText(std::string_view text, std::size_t at);
  void Fault(const std::string& what, std::string_view text, std::size_t at);

  Options options_;
  std::unordered_map<std::string, Token> tokens_;
  std::size_t longest_ = 0;
  std::unordered_set<std::string> renditions_;  // every SGR sequence within the strings
  std::string line_bytes_;                      // the bytes acsc draws in the line-drawing set
  bool msgr_ = false;
  bool has_set_ = false, sgr0_ends_set_ = false;
  char pad_ = '\0';

  SetState set_ = SetState::kUnknown;
  bool highlight_ = false, blink_ = false;
  std::vector<std::string> faults_;
  std::size_t fault_count_ = 0, strings_ = 0, characters_ = 0;
};

}  // namespace pctest
