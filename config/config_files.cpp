#include "config/config_files.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/file_lock.h"
#include "platform/halt.h"
#include "toolkit/screen/dialog.h"

ConfigFilesState Config;

namespace {

constexpr std::string_view kNewMark = " (New)";
constexpr unsigned kNoticeMs = 1000;
// A writer's work on a file that found nothing to do: no notice for it.
constexpr int kNothingDone = -1;
// The user gave up at a busy lock: nothing written, nothing to report.
constexpr int kGaveUp = -2;
// A wait this long goes unannounced.
constexpr unsigned kQuietWaitMs = 1000;

void Step(std::string_view point) {
  if (Config.StepHook) Config.StepHook(point);
}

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
int WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  if (pc::dos::FileExists(path)) {
    if (int code = pc::dos::CheckReadWrite(path); code != 0) return code;
  }
  Step("write");
  return pc::dos::WriteFileAtomic(path, bytes.data(), bytes.size());
}

// The notice, followed by the path, stays on screen for one second: a
// reader's during its work and after it, a writer's once the work is done
// and its locks are given back. After a failure it is left standing for
// the error report to clear.
void ShowConfigNotice(std::string_view notice) {
  if (!Config.ShowNotices) return;
  const std::string path = pc::dos::PathForDisplay(Config.ConfigPath.full());
  MessageDialog(std::string(notice) + DialogLiteral(path, kDialogLineWidth - notice.size()),
                kDialogStayOnHidden);
}

void FinishNotice() {
  if (!Config.ShowNotices) return;
  pc::Delay(kNoticeMs);
  CloseStandingDialog();
}

std::optional<std::pair<pc::dos::FileId, std::string>> PlaceOf(const std::string& path) {
  pc::dos::FinalPlace place = pc::dos::FinalPlaceOf(path);
  auto directory = pc::dos::DirectoryId(place.directory);
  if (!directory) return std::nullopt;
  return std::pair(*directory, place.name);
}

// What each file's work needs, so the flows below serve both.
struct EditorFile {
  static constexpr std::string_view kName = kEditorConfigName;
  static constexpr std::string_view kCreating = "Creating Default Configuration: (TOVE)-> ";
  static constexpr std::string_view kReading = "Reading Configuration: (TOVE)-> ";
  static constexpr std::string_view kWriting = "Writing Configuration: (TOVE)-> ";
  static constexpr std::size_t kBytes = kEditorConfigBytes;
  static EditorConfig& Record() { return Config.EditorRecord; }
  static auto& AsRead() { return Config.EditorAsRead; }
  static EditorConfig Defaults(std::string_view name) { return DefaultEditorConfig(name); }
  static auto Store(const EditorConfig& record) { return StoreEditorConfig(record); }
  static EditorConfig Load(std::span<const std::uint8_t, kBytes> bytes) { return LoadEditorConfig(bytes); }
  static void Loaded() {
    Config.EditorFileName = Config.EditorRecord.FileName;
    Config.EditorSettings = EditorSettingsOf(Config.EditorRecord);
  }
  static EditorSettingsData Merged(std::span<const std::uint8_t, kBytes> read,
                                   std::span<const std::uint8_t, kBytes> now) {
    return MergeEditorSettings(Config.EditorSettings, EditorSettingsOf(Load(read)),
                               EditorSettingsOf(Load(now)), Config.EditorOptionsAccepted);
  }
  static EditorSettingsData Session() { return Config.EditorSettings; }
  static EditorConfig RecordFrom(const EditorSettingsData& settings) {
    return EditorConfigOf(settings, Config.ConfigPath.full());
  }
};

struct CommandFile {
  static constexpr std::string_view kName = kCommandConfigName;
  static constexpr std::string_view kCreating = "Creating Default Configuration: (ZUB) ->";
  static constexpr std::string_view kReading = "Reading Configuration: (ZUB)-> ";
  static constexpr std::string_view kWriting = "Writing Configuration: (ZUB)-> ";
  static constexpr std::size_t kBytes = kCommandConfigBytes;
  static CommandConfig& Record() { return Config.CommandRecord; }
  static auto& AsRead() { return Config.CommandAsRead; }
  static CommandConfig Defaults(std::string_view name) { return DefaultCommandConfig(name); }
  static auto Store(const CommandConfig& record) { return StoreCommandConfig(record); }
  static CommandConfig Load(std::span<const std::uint8_t, kBytes> bytes) { return LoadCommandConfig(bytes); }
  static void Loaded() {
    Config.CommandFileName = Config.CommandRecord.FileName;
    Config.CommandSettings = CommandSettingsOf(Config.CommandRecord);
  }
  static CommandSettingsData Merged(std::span<const std::uint8_t, kBytes> read,
                                    std::span<const std::uint8_t, kBytes> now) {
    return MergeCommandSettings(Config.CommandSettings, CommandSettingsOf(Load(read)),
                                CommandSettingsOf(Load(now)));
  }
  static CommandSettingsData Session() { return Config.CommandSettings; }
  static CommandConfig RecordFrom(const CommandSettingsData& settings) {
    return CommandConfigOf(settings, Config.ConfigPath.full());
  }
};

// Writes a default record under the file's name in the current directory,
// replacing any file of that name. The settings stay as they are: the next
// reading pass loads the new file.
template <typename F>
int CreateUnlocked() {
  SetConfigPath(std::string(F::kName));
  F::Record() = F::Defaults(Config.ConfigPath.full() + std::string(kNewMark));
  Config.ConfigReread = true;
  return WriteWholeFile(Config.ConfigOpenPath, F::Store(F::Record()));
}

// Opens the found file as the record's reader would (for reading and
// writing), then takes exactly one record, and keeps it as read.
template <typename F>
int LoadFound(const std::string& path) {
  if (int code = pc::dos::CheckReadWrite(path); code != 0) return code;
  std::array<std::uint8_t, F::kBytes> bytes{};
  if (int code = pc::dos::ReadFileExact(path, bytes.data(), bytes.size()); code != 0) return code;
  Step("read");
  F::Record() = F::Load(bytes);
  F::Loaded();
  auto place = PlaceOf(path);
  F::AsRead().reset();
  if (place) F::AsRead() = RecordAsRead<F::kBytes>{bytes, place->first, place->second};
  return 0;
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

// The settings a save writes: merged with the file's current ones when the
// file the write goes to is the one that was read and has changed since.
template <typename F>
auto SettingsToWrite() {
  const auto& as_read = F::AsRead();
  if (!as_read) return F::Session();
  auto place = PlaceOf(Config.ConfigOpenPath);
  if (!place || place->first != as_read->directory || place->second != as_read->name) return F::Session();
  std::array<std::uint8_t, F::kBytes> now{};
  if (pc::dos::ReadFileExact(Config.ConfigOpenPath, now.data(), now.size()) != 0) return F::Session();
  if (now == as_read->bytes) return F::Session();
  return F::Merged(as_read->bytes, now);
}

template <typename F>
int WriteUnlocked() {
  ChooseWritePath(F::kName);
  F::Record() = F::RecordFrom(SettingsToWrite<F>());
  return WriteWholeFile(Config.ConfigOpenPath, F::Store(F::Record()));
}

// One file's part of a writer's work, for the notices shown after it.
struct Done {
  std::string_view notice;
  CutPath path;
  std::string open_path;
  int code;
};

Done DoneNow(std::string_view notice, int code) {
  return {notice, Config.ConfigPath, Config.ConfigOpenPath, code};
}

// One wait for the locks; with a screen, one that lasts is announced.
int WaitForLocks(pc::dos::WriterLocks& locks, const std::vector<std::string>& paths) {
  if (!Config.LockWaiting) return locks.Take(paths, kLockWaitMs);
  int code = locks.Take(paths, kQuietWaitMs);
  if (code != pc::dos::kLockViolation) return code;
  Config.LockWaiting(true);
  code = locks.Take(paths, kLockWaitMs - kQuietWaitMs);
  Config.LockWaiting(false);
  return code;
}

// With a screen a lock still held is the user's to wait for again or give
// up; `what` names it.
int TakeLocks(pc::dos::WriterLocks& locks, const std::vector<std::string>& paths, const std::string& what) {
  int code = WaitForLocks(locks, paths);
  while (code == pc::dos::kLockViolation && Config.LockBusy) {
    if (!Config.LockBusy(what)) return kGaveUp;
    code = WaitForLocks(locks, paths);
  }
  if (code == 0) Step("locked");
  if (code == 0 && !locks.unlocked().empty() && !Config.LockWarned) {
    Config.LockWarned = true;
    Config.LockWarning = locks.unlocked().front();
    Config.LockWarning->directory = pc::dos::FullPath(Config.LockWarning->directory);
  }
  return code;
}

// Takes the locks of the files that aim(0) .. aim(count - 1) point
// ConfigPath at, and leaves it at the first. The current directory is
// locked too: another writer creates a missing file there, under that
// lock, and the search then finds it before one along PATH, so the file a
// step finds again under the locks is always one whose place is locked.
int LockAimedFiles(pc::dos::WriterLocks& locks, const std::vector<std::string_view>& names,
                   const std::function<void(std::size_t)>& aim) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i) {
    aim(i);
    paths.push_back(Config.ConfigOpenPath);
    paths.emplace_back(names[i]);
  }
  aim(0);
  return TakeLocks(locks, paths, Config.ConfigPath.full());
}

// After the work and with every lock given back: the lock warning, then
// each file's notice for its second, as if the work happened under it; a
// failed file's notice stays for the error report.
void ShowDone(const std::vector<Done>& done) {
  if (Config.ShowNotices && Config.LockWarning) {
    // Two lines: a directory's name may fill most of one.
    MessageDialog("Cannot lock " + DialogLiteral(pc::dos::PathForDisplay(Config.LockWarning->directory)) +
                      ";(" + DialogLiteral(Config.LockWarning->reason) + "), written without a lock",
                  kDialogStayOnHidden);
    Config.LockWarning.reset();
    FinishNotice();
  }
  for (const Done& file : done) {
    Config.ConfigPath = file.path;
    Config.ConfigOpenPath = file.open_path;
    ShowConfigNotice(file.notice);
    CheckIo(file.code);
    FinishNotice();
  }
}

// What one writer does to one file under its locks.
struct FileWork {
  std::string_view name;
  std::string_view notice;
  int (*work)();
  bool creates = false;  // in the current directory, wherever the file is found
};

// ConfigPath: where the work on the file goes.
void AimAt(const FileWork& work) {
  if (work.creates) {
    SetConfigPath(std::string(work.name));
  } else {
    ChooseWritePath(work.name);
  }
}

// Runs the works under the locks of the files they write, stopping at the
// first failure, then shows what was done. False when the user gave up at a
// busy lock.
bool WriteUnderLocks(const std::vector<FileWork>& works) {
  if (works.empty()) return true;
  pc::dos::WriterLocks locks;
  std::vector<Done> done;
  std::vector<std::string_view> names;
  names.reserve(works.size());
  for (const FileWork& w : works) names.push_back(w.name);
  if (int code = LockAimedFiles(locks, names, [&](std::size_t i) { AimAt(works[i]); }); code != 0) {
    if (code == kGaveUp) return false;
    done.push_back(DoneNow(works.front().notice, code));
  } else {
    for (const FileWork& w : works) {
      int result = w.work();
      if (result == kNothingDone) continue;
      done.push_back(DoneNow(w.notice, result));
      if (result != 0) break;
    }
  }
  locks.Release();
  ShowDone(done);
  return true;
}

// A reading pass's creation of a missing file: under the lock, and only if
// no other writer has made the file meanwhile (the next pass reads it then).
template <typename F>
int CreateIfStillMissing() {
  if (FindConfigFile(F::kName)) {
    Config.ConfigReread = true;
    return kNothingDone;
  }
  return CreateUnlocked<F>();
}

template <typename F>
bool ReadFile() {
  auto hit = FindConfigFile(F::kName);
  if (!hit) return WriteUnderLocks({{F::kName, F::kCreating, CreateIfStillMissing<F>, true}});
  SetConfigPath(*hit);
  ShowConfigNotice(F::kReading);
  CheckIo(LoadFound<F>(Config.ConfigOpenPath));
  FinishNotice();
  return true;
}

// Under the locks: the file read (created first when missing), for a change.
template <typename F>
int ReadForChange() {
  auto hit = FindConfigFile(F::kName);
  if (!hit) {
    if (int code = CreateUnlocked<F>(); code != 0) return code;
    hit = FindConfigFile(F::kName);
  }
  if (!hit) return 2;
  SetConfigPath(*hit);
  return LoadFound<F>(*hit);
}

}  // namespace

void ResetConfig() { Config = ConfigFilesState{}; }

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

namespace {
const FileWork kCreateEditor{kEditorConfigName, EditorFile::kCreating, CreateUnlocked<EditorFile>, true};
const FileWork kCreateCommand{kCommandConfigName, CommandFile::kCreating, CreateUnlocked<CommandFile>, true};
}  // namespace

bool CreateEditorConfig() { return WriteUnderLocks({kCreateEditor}); }

bool CreateCommandConfig() { return WriteUnderLocks({kCreateCommand}); }

bool CreateConfigFiles() { return WriteUnderLocks({kCreateEditor, kCreateCommand}); }

bool ReadEditorConfig() { return ReadFile<EditorFile>(); }

bool ReadCommandConfig() { return ReadFile<CommandFile>(); }

bool WriteEditorConfig() { return SaveConfigFiles(true, false); }

bool WriteCommandConfig() { return SaveConfigFiles(false, true); }

bool SaveConfigFiles(bool editor, bool command) {
  std::vector<FileWork> works;
  if (editor) works.push_back({kEditorConfigName, EditorFile::kWriting, WriteUnlocked<EditorFile>});
  if (command) works.push_back({kCommandConfigName, CommandFile::kWriting, WriteUnlocked<CommandFile>});
  return WriteUnderLocks(works);
}

int ChangeConfigFiles(bool editor, bool command, const std::function<void()>& change) {
  std::vector<std::string_view> names;
  if (editor) names.push_back(kEditorConfigName);
  if (command) names.push_back(kCommandConfigName);
  if (names.empty()) return 0;
  pc::dos::WriterLocks locks;
  if (int code = LockAimedFiles(locks, names, [&](std::size_t i) { ChooseWritePath(names[i]); }); code != 0)
    return code;
  if (editor) {
    if (int code = ReadForChange<EditorFile>(); code != 0) return code;
  }
  if (command) {
    if (int code = ReadForChange<CommandFile>(); code != 0) return code;
  }
  change();
  if (editor) {
    if (int code = WriteUnlocked<EditorFile>(); code != 0) return code;
  }
  if (command) return WriteUnlocked<CommandFile>();
  return 0;
}

std::string TakeLockWarning() {
  if (!Config.LockWarning) return {};
  std::string warning = Config.LockWarning->directory + ": cannot be locked (" + Config.LockWarning->reason +
                        "), written without a lock";
  Config.LockWarning.reset();
  return warning;
}
