#include "config/config_files.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/halt.h"
#include "toolkit/screen/dialog.h"

ConfigFilesState Config;

namespace {

constexpr std::string_view kEditorHeader = "TOVE Editor Configuration\n";
constexpr std::string_view kCommandHeader = "ZUB Command Configuration\n";
constexpr std::string_view kNewMark = " (New)";
constexpr unsigned kNoticeMs = 1000;

// Writes and reads a record's fields at consecutive offsets.
class RecordWriter {
 public:
  explicit RecordWriter(std::span<std::uint8_t> out) : at_(out.data()) {}
  template <std::size_t N>
  void operator()(const CountedString<N>& text) {
    text.StoreTo(at_);
    at_ += N + 1;
  }
  void operator()(std::int16_t number) {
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
    at_ += N + 1;
  }
  void operator()(std::int16_t& number) {
    number = static_cast<std::int16_t>(static_cast<std::uint16_t>(at_[0] | (at_[1] << 8)));
    at_ += 2;
  }

 private:
  const std::uint8_t* at_;
};

// One field list per record serves both directions, so they cannot drift.
template <typename Record, typename Visit>
void EditorFields(Record& r, Visit&& visit) {
  visit(r.Header);
  visit(r.FileName);
  visit(r.SpellChecker);
  visit(r.MaxLines);
  visit(r.EditorCommand);
  visit(r.WordWrap);
  visit(r.AutoSave);
  visit(r.CreateBackups);
  visit(r.StatusBar);
  visit(r.DisplayRuler);
  visit(r.RestoreScreen);
}

template <typename Record, typename Visit>
void CommandFields(Record& r, Visit&& visit) {
  visit(r.Header);
  visit(r.FileName);
  visit(r.Program1);
  visit(r.HelpLine1);
  visit(r.Program2);
  visit(r.HelpLine2);
  visit(r.Program3);
  visit(r.HelpLine3);
  visit(r.MenuItem1);
  visit(r.MenuItem2);
  visit(r.MenuItem3);
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

// The file `name` in `dir` ("" is the current directory), the exact spelling
// first; among entries that differ only in case the first in name order wins,
// so the choice does not depend on the directory's order.
std::optional<std::string> MatchInDirectory(const std::string& dir, std::string_view name) {
  std::string exact = pc::dos::JoinPath(dir, std::string(name));
  if (pc::dos::FileExists(exact)) return exact;
  std::vector<std::string> entries = pc::dos::ListDirectory(dir.empty() ? "." : dir);
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::string candidate = pc::dos::JoinPath(dir, entry);
    if (SameIgnoringCase(entry, name) && pc::dos::FileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

// `path` is the name the file operations use, as found (relative names stay
// relative: a deep directory's full name may be too long to open); the
// stored and shown name is its full form.
void SetConfigPath(const std::string& path) {
  Config.ConfigFullPath = path;
  Config.ConfigPath = pc::dos::FullPath(path);
}

void CheckIo(int result) {
  if (result != 0) pc::RunError(result);
}

// A new file renamed over the old one would go round the old one's
// protection, so a file that may not be written is refused first, as
// opening it for writing would refuse it.
void WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (pc::dos::FileExists(path)) CheckIo(pc::dos::CheckReadWrite(path));
  CheckIo(pc::dos::WriteFileAtomic(path, bytes.data(), bytes.size()));
}

// The notice names the file at hand; it stays on screen during the file work and one second after it;
// after a failure it is left standing for the error report to clear.
void ShowConfigNotice(std::string_view notice) {
  MessageDialog(std::string(notice) + pc::dos::PathForDisplay(Config.ConfigPath.str()), kDialogStayOnHidden);
}

void FinishNotice() {
  pc::Delay(kNoticeMs);
  CloseStandingDialog();
}

// Writes a default record under `name` in the current directory, replacing
// any file of that name. The settings stay as they are: the next reading
// pass loads the new file.
template <typename Record, typename Store>
void CreateFile(std::string_view name, std::string_view notice, Record& buffer,
                Record (*defaults)(std::string_view), Store store) {
  SetConfigPath(std::string(name));
  ShowConfigNotice(notice);
  buffer = defaults(Config.ConfigPath.str() + std::string(kNewMark));
  auto bytes = store(buffer);
  WriteWholeFile(Config.ConfigFullPath, bytes);
  FinishNotice();
  Config.ConfigReread = true;
}

// Opens the found file as the record's reader would (for reading and
// writing), then takes exactly one record.
template <std::size_t Bytes>
std::array<std::uint8_t, Bytes> ReadRecordBytes(const std::string& path) {
  CheckIo(pc::dos::CheckReadWrite(path));
  std::array<std::uint8_t, Bytes> bytes{};
  CheckIo(pc::dos::ReadFileExact(path, bytes.data(), bytes.size()));
  return bytes;
}

// Where a write goes: where the file was found, else the bare name in the
// current directory.
void ChooseWritePath(std::string_view name) {
  auto hit = FindConfigFile(name);
  if (hit) {
    SetConfigPath(*hit);
  } else {
    Config.ConfigFullPath = name;
    Config.ConfigPath = name;
  }
}

template <typename Bytes>
void WriteRecordBytes(const Bytes& bytes) {
  WriteWholeFile(Config.ConfigFullPath, bytes);
  FinishNotice();
}

}  // namespace

std::array<std::uint8_t, kEditorConfigBytes> StoreEditorConfig(const EditorConfig& record) {
  std::array<std::uint8_t, kEditorConfigBytes> bytes{};
  EditorFields(record, RecordWriter(bytes));
  return bytes;
}

EditorConfig LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes> bytes) {
  EditorConfig record;
  EditorFields(record, RecordReader(bytes));
  return record;
}

std::array<std::uint8_t, kCommandConfigBytes> StoreCommandConfig(const CommandConfig& record) {
  std::array<std::uint8_t, kCommandConfigBytes> bytes{};
  CommandFields(record, RecordWriter(bytes));
  return bytes;
}

CommandConfig LoadCommandConfig(std::span<const std::uint8_t, kCommandConfigBytes> bytes) {
  CommandConfig record;
  CommandFields(record, RecordReader(bytes));
  return record;
}

EditorConfig DefaultEditorConfig(std::string_view file_name) {
  EditorConfig record;
  record.Header = kEditorHeader;
  record.FileName = file_name;
  record.SpellChecker = "SS.EXE";
  record.MaxLines = 1024;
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

void InitConfigFiles() { Config = ConfigFilesState{}; }

std::optional<std::string> FindConfigFile(std::string_view name) {
  if (auto hit = MatchInDirectory("", name)) return hit;
  // A directory is searched once, whatever names PATH gives it (an empty
  // entry is the current directory, already searched).
  std::set<pc::dos::FileId> searched;
  if (auto here = pc::dos::DirectoryId("")) searched.insert(*here);
  std::string path = pc::dos::GetEnv("PATH").value_or("");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = std::min(path.find(':', start), path.size());
    std::string entry = path.substr(start, end - start);
    start = end + 1;
    if (entry.empty()) continue;
    auto id = pc::dos::DirectoryId(entry);
    if (!id || !searched.insert(*id).second) continue;
    if (auto hit = MatchInDirectory(entry, name)) return hit;
  }
  return std::nullopt;
}

void CreateEditorConfig() {
  CreateFile(kEditorConfigName, "Creating Default Configuration: (TOVE)-> ", Config.EditorRecord,
             DefaultEditorConfig, StoreEditorConfig);
}

void CreateCommandConfig() {
  CreateFile(kCommandConfigName, "Creating Default Configuration: (ZUB) ->", Config.CommandRecord,
             DefaultCommandConfig, StoreCommandConfig);
}

void ReadEditorConfig() {
  auto hit = FindConfigFile(kEditorConfigName);
  if (!hit) {
    CreateEditorConfig();
    return;
  }
  SetConfigPath(*hit);
  ShowConfigNotice("Reading Configuration: (TOVE)-> ");
  Config.EditorRecord = LoadEditorConfig(ReadRecordBytes<kEditorConfigBytes>(Config.ConfigFullPath));
  const EditorConfig& r = Config.EditorRecord;
  EditorSettingsData& s = Config.EditorSettings;
  Config.EditorFileName = r.FileName;
  s.SpellChecker = r.SpellChecker;
  s.MaxLines = r.MaxLines;
  s.EditorCommand = r.EditorCommand;
  s.WordWrap = r.WordWrap;
  s.AutoSave = r.AutoSave;
  s.CreateBackups = r.CreateBackups;
  s.StatusBar = r.StatusBar;
  s.DisplayRuler = r.DisplayRuler;
  s.RestoreScreen = r.RestoreScreen;
  FinishNotice();
}

void ReadCommandConfig() {
  auto hit = FindConfigFile(kCommandConfigName);
  if (!hit) {
    CreateCommandConfig();
    return;
  }
  SetConfigPath(*hit);
  ShowConfigNotice("Reading Configuration: (ZUB)-> ");
  Config.CommandRecord = LoadCommandConfig(ReadRecordBytes<kCommandConfigBytes>(Config.ConfigFullPath));
  const CommandConfig& r = Config.CommandRecord;
  CommandSettingsData& s = Config.CommandSettings;
  Config.CommandFileName = r.FileName;
  s.Program1 = r.Program1;
  s.Program2 = r.Program2;
  s.Program3 = r.Program3;
  s.HelpLine1 = r.HelpLine1;
  s.HelpLine2 = r.HelpLine2;
  s.HelpLine3 = r.HelpLine3;
  s.MenuItem1 = r.MenuItem1.view();  // cut to 12
  s.MenuItem2 = r.MenuItem2.view();
  s.MenuItem3 = r.MenuItem3.view();
  FinishNotice();
}

void WriteEditorConfig() {
  ChooseWritePath(kEditorConfigName);
  ShowConfigNotice("Writing Configuration: (TOVE)-> ");
  const EditorSettingsData& s = Config.EditorSettings;
  EditorConfig& r = Config.EditorRecord;
  r.Header = kEditorHeader;
  r.FileName = Config.ConfigPath.view();
  r.SpellChecker = s.SpellChecker;
  r.MaxLines = s.MaxLines;
  r.EditorCommand = s.EditorCommand;
  r.WordWrap = s.WordWrap;
  r.AutoSave = s.AutoSave;
  r.CreateBackups = s.CreateBackups;
  r.StatusBar = s.StatusBar;
  r.DisplayRuler = s.DisplayRuler;
  r.RestoreScreen = s.RestoreScreen;
  WriteRecordBytes(StoreEditorConfig(r));
}

void WriteCommandConfig() {
  ChooseWritePath(kCommandConfigName);
  ShowConfigNotice("Writing Configuration: (ZUB)-> ");
  const CommandSettingsData& s = Config.CommandSettings;
  CommandConfig& r = Config.CommandRecord;
  r.Header = kCommandHeader;
  r.FileName = Config.ConfigPath.view();
  r.Program1 = s.Program1;
  r.HelpLine1 = s.HelpLine1;
  r.Program2 = s.Program2;
  r.HelpLine2 = s.HelpLine2;
  r.Program3 = s.Program3;
  r.HelpLine3 = s.HelpLine3;
  r.MenuItem1 = s.MenuItem1.view();
  r.MenuItem2 = s.MenuItem2.view();
  r.MenuItem3 = s.MenuItem3.view();
  WriteRecordBytes(StoreCommandConfig(r));
}
