/*
 * Converts the two configuration records between their bytes on disk, their in-memory form and the
 * settings a session edits, and merges a session's changes onto a newer file. One list of fields
 * per record drives nearly all of it: a visitor receives each field's name, its record member and
 * the settings member or members it maps to. Loading turns bytes into a record and then into
 * settings; saving runs the other way, with header and file name supplied separately. Nothing here
 * keeps state or touches a file.
 */
#include "config/config_records.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kEditorHeader = "TOVE Editor Configuration\n";
constexpr std::string_view kCommandHeader = "ZUB Command Configuration\n";

// Writes and reads a record's fields at consecutive offsets.
class RecordWriter {
 public:
  // Only the start of the span is kept and no step checks the end, so the visited fields' sizes
  // must add up to the buffer's size.
  explicit RecordWriter(std::span<std::uint8_t> out) : at_(out.data()) {}
  template <std::size_t N>
  void operator()(const CountedString<N>& text) {
    text.StoreTo(at_);
    // A string takes one length byte plus its full capacity however short the text is, which keeps
    // later offsets fixed: 40 characters at offset 92 put the next field at 133.
    at_ += N + 1;
  }
  void operator()(std::int16_t number) {
    // Going through the unsigned type makes the shift well defined for negatives; the low byte
    // goes first, so 1024 is stored as 00 04.
    auto bits = static_cast<std::uint16_t>(number);
    *at_++ = static_cast<std::uint8_t>(bits & 0xFF);
    *at_++ = static_cast<std::uint8_t>(bits >> 8);
  }

 private:
  std::uint8_t* at_;
};

class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> in) : at_(in.data()) {}
  template <std::size_t N>
  void operator()(CountedString<N>& text) {
    text.LoadFrom(at_);
    // Moves by the capacity, not by the length byte read, so a wrong length cannot shift the
    // fields after it.
    at_ += N + 1;
  }
  void operator()(std::int16_t& number) {
    // Bytes FE FF combine to 0xFFFE and come back as -2.
    number = static_cast<std::int16_t>(static_cast<std::uint16_t>(at_[0] | (at_[1] << 8)));
    at_ += 2;
  }

 private:
  const std::uint8_t* at_;
};

// A value copied between fields of different capacities keeps what fits.
template <std::size_t To, std::size_t From>
void CopyField(CountedString<To>& to, const CountedString<From>& from) {
  // The narrower side decides: "[L]ist Files 15" copied to a 12-character setting becomes "[L]ist
  // Files".
  to = from.view();
}
void CopyField(std::int16_t& to, std::int16_t from) { to = from; }

template <typename Fields, typename Record, typename Code>
void CodeRecord(Fields fields, Record& record, Code code) {
  // The same reader or writer object serves every visit, so its position carries over from field
  // to field. The visiting order is therefore the file layout, and reordering the list changes the
  // format.
  fields([&](std::string_view, auto field, auto...) { code(record.*field); });
}

template <typename Settings, typename Fields, typename Record>
Settings SettingsOf(Fields fields, const Record& record) {
  Settings settings;
  // A field listed without a settings member gives an empty pack, so the fold does nothing and the
  // field is skipped.
  fields([&](std::string_view, [[maybe_unused]] auto field, auto... setting) {
    (CopyField(settings.*setting, record.*field), ...);
  });
  return settings;
}

template <typename Record, typename Fields, typename Settings>
Record RecordOf(Fields fields, const Settings& settings, std::string_view header,
                std::string_view file_name) {
  Record record;
  // Set directly, because these two come from the caller and not from the settings.
  record.Header = header;
  record.FileName = file_name;
  fields([&](std::string_view, [[maybe_unused]] auto field, auto... setting) {
    (CopyField(record.*field, settings.*setting), ...);
  });
  return record;
}

// Three-way merge, setting by setting: a value the session changed since reading wins, otherwise
// the file's present one stays. With 1024 read and 500 now in the file, a session at 300 gives
// 300, and one still at 1024 gives 500.
template <typename Settings, typename Fields>
Settings Merged(Fields fields, const Settings& session, const Settings& read, const Settings& current) {
  Settings merged = current;
  fields([&](std::string_view, [[maybe_unused]] auto field, auto... setting) {
    ((merged.*setting = SameSetting(session.*setting, read.*setting) ? current.*setting : session.*setting),
     ...);
  });
  return merged;
}

// Wrapped as objects so the helpers above can take either field list as an ordinary argument.
constexpr auto kEditorFields = [](auto&& visit) { EditorFields(visit); };
constexpr auto kCommandFields = [](auto&& visit) { CommandFields(visit); };

template <typename Settings, typename Fields>
std::vector<std::string_view> Changed(Fields fields, const Settings& now, const Settings& base) {
  std::vector<std::string_view> names;
  fields([&](std::string_view name, [[maybe_unused]] auto field, auto... setting) {
    // The fold joins with "or", so a name is listed once even if several of its settings differ,
    // and a field without settings is never listed.
    if (((!SameSetting(now.*setting, base.*setting)) || ...)) names.push_back(name);
  });
  return names;
}

}  // namespace

bool SameInAnyCase(std::string_view a, std::string_view b) {
  // Folds only A to Z, independent of the locale; other bytes must match exactly.
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  // The length test comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool SameSettingText(std::string_view a, std::string_view b) {
  // Trailing blanks do not count, so "No " equals "No" and an all-blank text equals an empty one;
  // leading blanks still matter.
  auto stored = [](std::string_view text) {
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
  };
  return stored(a) == stored(b);
}

bool OptionChanged(const EditorSettingsData& now, const EditorSettingsData& base) {
  // These are the six options BuildEditorCommand turns into words; an option added there belongs
  // here too, or changing it would not rebuild the command.
  for (auto option : {&EditorSettingsData::WordWrap, &EditorSettingsData::AutoSave,
                      &EditorSettingsData::CreateBackups, &EditorSettingsData::StatusBar,
                      &EditorSettingsData::DisplayRuler, &EditorSettingsData::RestoreScreen}) {
    if (!SameSetting(now.*option, base.*option)) return true;
  }
  return false;
}

std::vector<std::string_view> ChangedEditorSettings(const EditorSettingsData& now,
                                                    const EditorSettingsData& base) {
  return Changed(kEditorFields, now, base);
}

std::vector<std::string_view> ChangedCommandSettings(const CommandSettingsData& now,
                                                     const CommandSettingsData& base) {
  return Changed(kCommandFields, now, base);
}

std::array<std::uint8_t, kEditorConfigBytes> StoreEditorConfig(const EditorConfig& record) {
  std::array<std::uint8_t, kEditorConfigBytes> bytes{};
  CodeRecord(kEditorFields, record, RecordWriter(bytes));
  return bytes;
}

EditorConfig LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes> bytes) {
  EditorConfig record;
  CodeRecord(kEditorFields, record, RecordReader(bytes));
  return record;
}

std::array<std::uint8_t, kCommandConfigBytes> StoreCommandConfig(const CommandConfig& record) {
  std::array<std::uint8_t, kCommandConfigBytes> bytes{};
  CodeRecord(kCommandFields, record, RecordWriter(bytes));
  return bytes;
}

CommandConfig LoadCommandConfig(std::span<const std::uint8_t, kCommandConfigBytes> bytes) {
  CommandConfig record;
  CodeRecord(kCommandFields, record, RecordReader(bytes));
  return record;
}

EditorConfig DefaultEditorConfig(std::string_view file_name) {
  EditorConfig record;
  record.Header = kEditorHeader;
  record.FileName = file_name;
  record.SpellChecker = "SS.EXE";
  record.MaxLines = 1024;
  // "No " is padded to the three characters of "Yes", the spelling BuildEditorCommand compares
  // with.
  record.WordWrap = "No ";
  record.AutoSave = "No ";
  record.CreateBackups = "Yes";
  record.StatusBar = "Yes";
  record.DisplayRuler = "No ";
  record.RestoreScreen = "Yes";
  return record;
}

CommandConfig DefaultCommandConfig(std::string_view file_name) {
  CommandConfig record;
  record.Header = kCommandHeader;
  record.FileName = file_name;
  for (auto* help : {&record.HelpLine1, &record.HelpLine2, &record.HelpLine3}) *help = "Not Defined!";
  for (auto* item : {&record.MenuItem1, &record.MenuItem2, &record.MenuItem3}) *item = "NONE";
  return record;
}

EditorSettingsData EditorSettingsOf(const EditorConfig& record) {
  return SettingsOf<EditorSettingsData>(kEditorFields, record);
}

CommandSettingsData CommandSettingsOf(const CommandConfig& record) {
  return SettingsOf<CommandSettingsData>(kCommandFields, record);
}

EditorConfig EditorConfigOf(const EditorSettingsData& settings, std::string_view file_name) {
  return RecordOf<EditorConfig>(kEditorFields, settings, kEditorHeader, file_name);
}

CommandConfig CommandConfigOf(const CommandSettingsData& settings, std::string_view file_name) {
  return RecordOf<CommandConfig>(kCommandFields, settings, kCommandHeader, file_name);
}

EditorSettingsData MergeEditorSettings(const EditorSettingsData& session, const EditorSettingsData& read,
                                       const EditorSettingsData& current, bool rebuild_command) {
  EditorSettingsData merged = Merged(kEditorFields, session, read, current);
  const bool rebuild = rebuild_command || OptionChanged(session, read);
  // Built from the merged options, so the command also reflects options another writer changed.
  // Without a rebuild the file's own command is kept, even over a different one in the session.
  merged.EditorCommand = rebuild ? BuildEditorCommand(merged) : current.EditorCommand;
  return merged;
}

CommandSettingsData MergeCommandSettings(const CommandSettingsData& session, const CommandSettingsData& read,
                                         const CommandSettingsData& current) {
  return Merged(kCommandFields, session, read, current);
}

CountedString<55> BuildEditorCommand(const EditorSettingsData& settings) {
  struct Switch {
    const CountedString<3>& option;
    std::string_view when;
    std::string_view text;
  };
  // Each word appears only for a departure from the defaults, so default options give an empty
  // command. The trailing blanks separate the words; all six together take 49 characters, within
  // the capacity of 55.
  const Switch switches[] = {
      {settings.WordWrap, "Yes", " WRAP "},         {settings.AutoSave, "Yes", "AUTOSAVE "},
      {settings.CreateBackups, "No ", "NOBACKUP "}, {settings.StatusBar, "No ", "NOSTATUS "},
      {settings.DisplayRuler, "Yes", "RULER "},     {settings.RestoreScreen, "No ", "NORESTORE "},
  };
  CountedString<55> command;
  for (const Switch& s : switches) {
    if (s.option == s.when) command = command.str() + std::string(s.text);
  }
  return command;
}
