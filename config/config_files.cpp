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

constexpr std::string_view kNewMark = " (New)";
constexpr unsigned kNoticeMs = 1000;

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The file `name` in `dir` ("" is the current directory), the exact spelling
// first; among entries that differ only in case the first in name order wins,
// so the choice does not depend on the directory's order.
std::optional<std::string> MatchInDirectory(const std::string& dir, std::string_view name) {
  std::string exact = pc::dos::JoinPath(dir, std::string(name));
  if (pc::dos::FileExists(exact)) return exact;
  std::vector<std::string> entries = pc::dos::ListDirectory(
      dir.empty() ? "." : dir, [name](std::string_view entry) { return SameIgnoringCase(entry, name); });
  std::sort(entries.begin(), entries.end());
  for (const auto& entry : entries) {
    std::string candidate = pc::dos::JoinPath(dir, entry);
    if (pc::dos::FileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

// `path` is the name the file was found or is made under; the stored and
// shown name is its full form.
void SetConfigPath(const std::string& path) {
  Config.ConfigOpenPath = path;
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

// The notice, followed by the path, stays on screen during the file work and
// one second after it; after a failure it is left standing for the error
// report to clear.
void ShowConfigNotice(std::string_view notice) {
  if (!Config.ShowNotices) return;
  std::string path = pc::dos::PathForDisplay(Config.ConfigPath.shown().str());
  MessageDialog(std::string(notice) + path, kDialogStayOnHidden);
}

void FinishNotice() {
  if (!Config.ShowNotices) return;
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
  buffer = defaults(Config.ConfigPath.full() + std::string(kNewMark));
  auto bytes = store(buffer);
  WriteWholeFile(Config.ConfigOpenPath, bytes);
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
    Config.ConfigOpenPath = name;
    Config.ConfigPath = std::string(name);
  }
}

template <typename Bytes>
void WriteRecordBytes(const Bytes& bytes) {
  WriteWholeFile(Config.ConfigOpenPath, bytes);
  FinishNotice();
}

}  // namespace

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
  Config.EditorRecord = LoadEditorConfig(ReadRecordBytes<kEditorConfigBytes>(Config.ConfigOpenPath));
  Config.EditorFileName = Config.EditorRecord.FileName;
  Config.EditorSettings = EditorSettingsOf(Config.EditorRecord);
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
  Config.CommandRecord = LoadCommandConfig(ReadRecordBytes<kCommandConfigBytes>(Config.ConfigOpenPath));
  Config.CommandFileName = Config.CommandRecord.FileName;
  Config.CommandSettings = CommandSettingsOf(Config.CommandRecord);
  FinishNotice();
}

void WriteEditorConfig() {
  ChooseWritePath(kEditorConfigName);
  ShowConfigNotice("Writing Configuration: (TOVE)-> ");
  Config.EditorRecord = EditorConfigOf(Config.EditorSettings, Config.ConfigPath.full());
  WriteRecordBytes(StoreEditorConfig(Config.EditorRecord));
}

void WriteCommandConfig() {
  ChooseWritePath(kCommandConfigName);
  ShowConfigNotice("Writing Configuration: (ZUB)-> ");
  Config.CommandRecord = CommandConfigOf(Config.CommandSettings, Config.ConfigPath.full());
  WriteRecordBytes(StoreCommandConfig(Config.CommandRecord));
}
