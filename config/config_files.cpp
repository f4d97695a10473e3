#include "config/config_files.h"

#include <algorithm>
#include <array>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/device.h"
#include "platform/dos.h"
#include "platform/file_lock.h"
#include "platform/halt.h"
#include "platform/quoted_text.h"
#include "toolkit/screen/dialog.h"

ConfigFilesState Config;

namespace {

constexpr std::string_view kNewMark = " (New)";
constexpr unsigned kNoticeMs = 1000;
// A writer's work on a file that found nothing to do: no notice for it.
constexpr int kNothingDone = -1;

// The names `name` may stand under in `dir` ("" is the current directory):
// the exact spelling, then each entry that differs from it only in case, in
// name order, so that the choice does not depend on the directory's order.
std::vector<std::string> CandidatesIn(const std::string& dir, std::string_view name) {
  std::vector<std::string> entries = pc::dos::ListDirectory(
      dir.empty() ? "." : dir,
      [name](std::string_view entry) { return entry != name && SameInAnyCase(entry, name); });
  std::sort(entries.begin(), entries.end());
  std::vector<std::string> candidates{pc::dos::JoinPath(dir, std::string(name))};
  for (const auto& entry : entries) candidates.push_back(pc::dos::JoinPath(dir, entry));
  return candidates;
}

// The file `name` in `dir`, the exact spelling first (which needs no
// listing of the directory).
std::optional<std::string> MatchInDirectory(const std::string& dir, std::string_view name) {
  std::string exact = pc::dos::JoinPath(dir, std::string(name));
  if (pc::dos::FileExists(exact)) return exact;
  for (const auto& candidate : CandidatesIn(dir, name)) {
    if (pc::dos::FileExists(candidate)) return candidate;
  }
  return std::nullopt;
}

// Visits the directories searched, in order, until `visit` says stop: the
// current directory, then each PATH directory, a directory once whatever
// names PATH gives it (an empty entry is the current directory).
void ForEachSearchedDirectory(const std::function<bool(const std::string&)>& visit) {
  if (visit("")) return;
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
    if (visit(entry)) return;
  }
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

using pc::dos::FileLocks;
using pc::dos::FileTarget;

// The end of a work the user gave up at a busy lock: nothing written.
constexpr int kGaveUp = -2;

void Step(std::string_view point) {
  if (Config.StepHook) Config.StepHook(point);
}

std::uint64_t NowMs() { return pc::CurrentDevice().NowMs(); }

// A new file renamed over the old one would go round the old one's
// protection, so a file that may not be written is refused first, as
// opening it for writing would refuse it. A file still to be made where a
// directory's lock excludes only this machine is made only if no other
// writer has made one meanwhile (80 then).
int WriteWholeFile(const FileTarget& target, std::span<const std::uint8_t> bytes) {
  if (pc::dos::FileExists(target.path)) {
    if (int code = pc::dos::CheckReadWrite(target.path); code != 0) return code;
  }
  pc::dos::WriteOptions options{target.remote && !target.file_id, [] { Step("write"); }};
  return pc::dos::WriteFileAtomic(target.path, bytes.data(), bytes.size(), options);
}

// Reads one record; an empty file (what a write cut short by an older
// copy could leave) is said to be one, with the way to have it again.
int ReadRecord(const std::string& path, std::span<std::uint8_t> bytes) {
  Config.FailureCause.clear();
  int code = pc::dos::ReadFileExact(path, bytes.data(), bytes.size());
  if (code != 100) return code;
  const std::optional<std::uint64_t> size = pc::dos::FileSize(path);
  if (size == 0) {
    Config.FailureCause =
        "the file is empty; delete it and start tovecfg to create it again with the defaults";
  } else if (size) {
    Config.FailureCause = "the file holds " + std::to_string(*size) + " bytes of the " +
                          std::to_string(bytes.size()) + " its record needs";
  }
  return code;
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

// ConfigPath for a file's work at `target`: a file found is named by its
// full path, a file still to be made by the bare name it is made under.
void AimPathsAt(const FileTarget& target) {
  if (target.file_id) {
    SetConfigPath(target.path);
  } else {
    Config.ConfigOpenPath = target.path;
    Config.ConfigPath = target.path;
  }
}

// Where a write goes: where the file is found, else the bare name in the
// current directory.
FileTarget WriteTarget(std::string_view name) {
  auto hit = FindConfigFile(name);
  return pc::dos::TargetOf(hit ? *hit : std::string(name));
}

// Writes a default record under the file's name in the current directory,
// replacing any file of that name. The settings stay as they are: the next
// reading pass loads the new file.
template <typename F>
int CreateUnlocked(const FileTarget& target) {
  SetConfigPath(target.path);
  F::Record() = F::Defaults(Config.ConfigPath.full() + std::string(kNewMark));
  Config.ConfigReread = true;
  return WriteWholeFile(target, F::Store(F::Record()));
}

// Opens the found file as the record's reader would (for reading and
// writing), then takes exactly one record, and keeps it as read.
template <typename F>
int LoadFound(const std::string& path) {
  if (int code = pc::dos::CheckReadWrite(path); code != 0) return code;
  std::array<std::uint8_t, F::kBytes> bytes{};
  if (int code = ReadRecord(path, bytes); code != 0) return code;
  F::Record() = F::Load(bytes);
  F::Loaded();
  F::AsRead() = RecordAsRead<F::kBytes>{bytes};
  return 0;
}

// The settings a save writes: the session's own changes merged onto the
// file the write goes to, wherever it is now; the session's settings where
// there is no file or nothing read to tell the changes by.
template <typename F>
auto SettingsToWrite(const FileTarget& target) {
  const auto& as_read = F::AsRead();
  if (!as_read || !target.file_id) return F::Session();
  std::array<std::uint8_t, F::kBytes> now{};
  if (pc::dos::ReadFileExact(target.path, now.data(), now.size()) != 0) return F::Session();
  Step("read");
  return F::Merged(as_read->bytes, now);
}

template <typename F>
int WriteUnlocked(const FileTarget& target) {
  AimPathsAt(target);
  F::Record() = F::RecordFrom(SettingsToWrite<F>(target));
  return WriteWholeFile(target, F::Store(F::Record()));
}

// The settings read under the same locks and changed since: nobody else
// can have written in between, so there is nothing to merge with.
template <typename F>
int WriteChanged(const FileTarget& target) {
  AimPathsAt(target);
  F::Record() = F::RecordFrom(F::Session());
  return WriteWholeFile(target, F::Store(F::Record()));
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

// Takes the locks, asking the user past each wait where a screen can ask.
// Returns 0, kLockViolation (nobody to ask) or kGaveUp.
int TakeLocks(FileLocks& locks, const std::vector<FileTarget>& targets, FileLocks::Mode mode,
              std::uint64_t& deadline_ms) {
  for (;;) {
    int code = locks.Take(targets, mode, deadline_ms, Config.LockWaiting);
    if (code != pc::dos::kLockViolation || !Config.LockBusy) return code;
    if (!Config.LockBusy(pc::dos::FullPath(locks.blocked()))) return kGaveUp;
    deadline_ms = NowMs() + kLockWaitMs;
  }
}

// A writer that must aim again gives another a moment to finish what moved
// the file; past the wait it is a busy lock like any other.
int BeforeAimingAgain(const std::string& what, std::uint64_t& deadline_ms) {
  constexpr unsigned kAimAgainMs = 10;
  if (NowMs() < deadline_ms) {
    pc::Delay(kAimAgainMs);
    return 0;
  }
  if (!Config.LockBusy) return pc::dos::kLockViolation;
  if (!Config.LockBusy(pc::dos::FullPath(what))) return kGaveUp;
  deadline_ms = NowMs() + kLockWaitMs;
  return 0;
}

// Aims each of `count` files (aim(i)), locks what the aims need, and looks
// again under the locks: a file found where no lock of this writer reaches
// (another writer made it meanwhile, or gave it another link) gives the
// locks back, and the writer aims and locks again within the same wait.
// On 0, `targets` are the places looked at under the locks, where the work
// goes; no second search follows.
int LockAimed(FileLocks& locks, std::size_t count, const std::function<FileTarget(std::size_t)>& aim,
              std::vector<FileTarget>& targets, std::uint64_t& deadline_ms) {
  for (;;) {
    targets.clear();
    for (std::size_t i = 0; i < count; ++i) targets.push_back(aim(i));
    if (int code = TakeLocks(locks, targets, FileLocks::Mode::kExclusive, deadline_ms); code != 0)
      return code;
    const FileTarget* uncovered = nullptr;
    for (std::size_t i = 0; i < count; ++i) {
      targets[i] = aim(i);
      if (!uncovered && !locks.Covers(targets[i])) uncovered = &targets[i];
    }
    if (!uncovered) {
      Step("locked");
      return 0;
    }
    locks.Release();
    if (int code = BeforeAimingAgain(uncovered->path, deadline_ms); code != 0) return code;
  }
}

// The target whose lock another writer kept past the wait, for the
// message that names it (the first, where the wait ended between locks).
const FileTarget& BlockedTarget(const std::vector<FileTarget>& targets, const FileLocks& locks) {
  for (const FileTarget& target : targets)
    if (target.path == locks.blocked() || target.directory == locks.blocked()) return target;
  return targets.front();
}

// The first directory written without a lock (or without one that keeps
// other machines out), once per run.
void NoteLockWarning(const FileLocks& locks, const FileTarget& target) {
  if (Config.LockWarned) return;
  for (const FileLocks::Unlocked& u : locks.unlocked()) {
    if (u.directory != target.directory && u.directory != target.path) continue;
    Config.LockWarned = true;
    Config.LockWarning = u;
    Config.LockWarning->directory = pc::dos::FullPath(u.directory);
    return;
  }
}

// A killed writer's temporaries go, but only where no other writer of the
// file can be at work.
void RemoveStale(const FileLocks& locks, const FileTarget& target, std::size_t bytes) {
  if (locks.ExcludesEveryWriterIn(target))
    pc::dos::RemoveStaleTemporaries(target.directory, target.name, bytes);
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
  int (*work)(const FileTarget&);
  std::size_t bytes;
  bool creates = false;  // in the current directory, wherever the file is found
};

FileTarget AimOf(const FileWork& work) {
  return work.creates ? pc::dos::TargetOf(std::string(work.name)) : WriteTarget(work.name);
}

// Runs the works under the locks of the files they write, stopping at the
// first failure, then shows what was done. A work that finds another
// writer made its file first starts all of them again.
bool WriteUnderLocks(const std::vector<FileWork>& works) {
  if (works.empty()) return true;
  FileLocks locks;
  std::vector<Done> done;
  std::uint64_t deadline_ms = NowMs() + kLockWaitMs;
  for (bool again = true; again;) {
    again = false;
    done.clear();
    std::vector<FileTarget> targets;
    int code = LockAimed(
        locks, works.size(), [&](std::size_t i) { return AimOf(works[i]); }, targets, deadline_ms);
    if (code == kGaveUp) return false;
    if (code != 0) {
      AimPathsAt(BlockedTarget(targets, locks));
      done.push_back(DoneNow(works.front().notice, code));
      break;
    }
    for (std::size_t i = 0; i < works.size(); ++i) {
      RemoveStale(locks, targets[i], works[i].bytes);
      int result = works[i].work(targets[i]);
      if (result == pc::dos::kFileExists) {
        again = true;
        break;
      }
      if (result == kNothingDone) continue;
      NoteLockWarning(locks, targets[i]);
      done.push_back(DoneNow(works[i].notice, result));
      if (result != 0) break;
    }
    locks.Release();
  }
  locks.Release();
  ShowDone(done);
  return true;
}

// A reading pass's creation of a missing file: under the lock, and only if
// no other writer has made the file meanwhile (the next pass reads it then).
template <typename F>
int CreateIfStillMissing(const FileTarget& target) {
  if (FindConfigFile(F::kName)) {
    Config.ConfigReread = true;
    return kNothingDone;
  }
  return CreateUnlocked<F>(target);
}

// Runs `read` on the file at `path` under the readers' locks, shared; the
// name is looked at again under them, as a writer does. Returns its
// result, kLockViolation or kGaveUp.
int UnderReadersLocks(const std::string& path, const std::function<int()>& read) {
  FileLocks locks;
  std::uint64_t deadline_ms = NowMs() + kLockWaitMs;
  for (;;) {
    if (int code = TakeLocks(locks, {pc::dos::TargetOf(path)}, FileLocks::Mode::kShared, deadline_ms);
        code != 0)
      return code;
    if (locks.Covers(pc::dos::TargetOf(path))) return read();
    locks.Release();
    if (int code = BeforeAimingAgain(path, deadline_ms); code != 0) return code;
  }
}

template <typename F>
bool ReadFile() {
  auto hit = FindConfigFile(F::kName);
  if (!hit) {
    return WriteUnderLocks({{F::kName, F::kCreating, CreateIfStillMissing<F>, F::kBytes, true}});
  }
  SetConfigPath(*hit);
  ShowConfigNotice(F::kReading);
  int code = UnderReadersLocks(*hit, [&] { return LoadFound<F>(*hit); });
  if (code == kGaveUp) {
    if (Config.ShowNotices) CloseStandingDialog();
    return false;
  }
  if (code == 0) Step("read");
  CheckIo(code);
  FinishNotice();
  return true;
}

// Under the locks: the file read, for a change. A missing one is created
// first, and the work then starts again, so that the new file is locked
// as any file found is.
template <typename F>
int ReadForChange(const FileTarget& target) {
  if (!target.file_id) {
    int code = CreateUnlocked<F>(target);
    return code == 0 ? pc::dos::kFileExists : code;
  }
  SetConfigPath(target.path);
  int code = LoadFound<F>(target.path);
  if (code == 0) Step("read");
  return code;
}

}  // namespace

// The tests' step hook outlives the reset that every run of the program and
// of the options begins with: a test sets it before the program starts.
void ResetConfig() {
  auto hook = std::move(Config.StepHook);
  Config = ConfigFilesState{};
  Config.StepHook = std::move(hook);
}

std::optional<std::string> FindConfigFile(std::string_view name) {
  std::optional<std::string> hit;
  ForEachSearchedDirectory(
      [&](const std::string& dir) { return (hit = MatchInDirectory(dir, name)).has_value(); });
  return hit;
}

std::vector<std::string> ConfigFileCandidates(std::string_view name) {
  std::vector<std::string> candidates;
  ForEachSearchedDirectory([&](const std::string& dir) {
    for (auto& candidate : CandidatesIn(dir, name)) candidates.push_back(std::move(candidate));
    return false;
  });
  return candidates;
}

namespace {
const FileWork kCreateEditor{kEditorConfigName, EditorFile::kCreating, CreateUnlocked<EditorFile>,
                             EditorFile::kBytes, true};
const FileWork kCreateCommand{kCommandConfigName, CommandFile::kCreating, CreateUnlocked<CommandFile>,
                              CommandFile::kBytes, true};

// Under the locks: each file read, the change, each file written.
int ChangeLocked(bool editor, bool command, const std::vector<FileTarget>& targets,
                 const std::function<void()>& change) {
  std::size_t at = 0;
  const FileTarget* editor_target = editor ? &targets[at++] : nullptr;
  const FileTarget* command_target = command ? &targets[at] : nullptr;
  if (editor_target) {
    if (int code = ReadForChange<EditorFile>(*editor_target); code != 0) return code;
  }
  if (command_target) {
    if (int code = ReadForChange<CommandFile>(*command_target); code != 0) return code;
  }
  change();
  if (editor_target) {
    if (int code = WriteChanged<EditorFile>(*editor_target); code != 0) return code;
  }
  if (command_target) return WriteChanged<CommandFile>(*command_target);
  return 0;
}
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
  if (editor)
    works.push_back({kEditorConfigName, EditorFile::kWriting, WriteUnlocked<EditorFile>, EditorFile::kBytes});
  if (command)
    works.push_back(
        {kCommandConfigName, CommandFile::kWriting, WriteUnlocked<CommandFile>, CommandFile::kBytes});
  return WriteUnderLocks(works);
}

int ChangeConfigFiles(bool editor, bool command, const std::function<void()>& change) {
  Config.FailureCause.clear();
  std::vector<std::string_view> names;
  std::vector<std::size_t> sizes;
  if (editor) {
    names.push_back(kEditorConfigName);
    sizes.push_back(kEditorConfigBytes);
  }
  if (command) {
    names.push_back(kCommandConfigName);
    sizes.push_back(kCommandConfigBytes);
  }
  if (names.empty()) return 0;
  FileLocks locks;
  std::uint64_t deadline_ms = NowMs() + kLockWaitMs;
  for (;;) {
    std::vector<FileTarget> targets;
    int code = LockAimed(
        locks, names.size(), [&](std::size_t i) { return WriteTarget(names[i]); }, targets, deadline_ms);
    if (code == kGaveUp) return pc::dos::kLockViolation;
    if (code != 0) {
      AimPathsAt(BlockedTarget(targets, locks));
      return code;
    }
    for (std::size_t i = 0; i < targets.size(); ++i) RemoveStale(locks, targets[i], sizes[i]);
    code = ChangeLocked(editor, command, targets, change);
    if (code == pc::dos::kFileExists) {
      locks.Release();
      continue;
    }
    for (const FileTarget& target : targets) NoteLockWarning(locks, target);
    return code;
  }
}

int ReadConfigShared(const std::string& path, std::span<std::uint8_t> bytes) {
  Config.FailureCause.clear();
  int code = UnderReadersLocks(path, [&] { return ReadRecord(path, bytes); });
  return code == kGaveUp ? pc::dos::kLockViolation : code;
}

std::string TakeLockWarning() {
  if (!Config.LockWarning) return {};
  std::string warning = "\"" + pc::QuotedText(Config.LockWarning->directory) + "\": cannot be locked (" +
                        Config.LockWarning->reason + "), written without a lock";
  Config.LockWarning.reset();
  return warning;
}
