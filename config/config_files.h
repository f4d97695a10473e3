// The two configuration files on disk: where they are found (the current
// directory, then PATH), how they are created, read and written, and the
// notices that announce each operation. The records themselves and their
// bytes are in config_records.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/config_records.h"
#include "platform/dos.h"
#include "platform/file_lock.h"

// A file's record as it was read, to merge the session's changes onto
// whatever file a save then finds.
template <std::size_t Bytes>
struct RecordAsRead {
  std::array<std::uint8_t, Bytes> bytes{};
};

struct ConfigFilesState {
  EditorSettingsData EditorSettings;
  CommandSettingsData CommandSettings;
  CountedString<60> EditorFileName;   // FileName of TOVE.CFG as last read
  CountedString<60> CommandFileName;  // FileName of ZUB.CFG as last read
  // The file being created, read or written, in full: stored in its
  // FileName field, and shown cut (in the locale's spelling) in the notices.
  CutPath ConfigPath;
  // The same file by the name it was found under, for every file operation:
  // a relative name stays relative, since a deep directory's full name may
  // be longer than the system opens.
  std::string ConfigOpenPath;
  // Set when a reading pass had to create a file with defaults.
  bool ConfigReread = false;
  // Off for work without a screen (the command-line settings): no notices
  // and no pause after them.
  bool ShowNotices = true;
  // The transfer buffers, one per file.
  EditorConfig EditorRecord;
  CommandConfig CommandRecord;
  // Each file as last read; empty before it is read.
  std::optional<RecordAsRead<kEditorConfigBytes>> EditorAsRead;
  std::optional<RecordAsRead<kCommandConfigBytes>> CommandAsRead;
  // Set when the editor options form was accepted: a save builds the
  // editor command from the merged options instead of keeping the file's.
  bool EditorOptionsAccepted = false;
  // Why a directory or file was written without a lock (or with one that
  // keeps out only this machine), said once per run; a caller
  // without notices takes it with TakeLockWarning.
  bool LockWarned = false;
  std::optional<pc::dos::FileLocks::Unlocked> LockWarning;
  // What the error number of the last failure does not say (a file that is
  // empty, and how to have it again), for the lasting report; empty if none.
  std::string FailureCause;
  // With a screen: asked when a writer's lock stays held past kLockWaitMs.
  // `what` is the path of what is locked, to be shown literally. True waits
  // again (a fresh kLockWaitMs); false gives up, writing nothing.
  std::function<bool(const std::string& what)> LockBusy;
  // With a screen: told true once a lock wait has lasted a second, false
  // when that wait ends (taken, or given up).
  std::function<void(bool waiting)> LockWaiting;
  // Tests only: called at a writer's named steps, so a test can stop a
  // writer there: "read" (a file's record read, by a reading pass or under
  // the locks), "locked" (every lock of the work taken), "write" (just
  // before a file's new bytes go to disk: before the rename, or before an
  // in-place write).
  std::function<void(std::string_view point)> StepHook;
};
extern ConfigFilesState Config;

// Empty settings, no path, no pending reread.
void ResetConfig();

// Looks for `name` in the current directory, then in each PATH directory in
// order. A hit in the current directory is the bare name, elsewhere the
// directory joined with the name. Only regular files count; the exact spelling
// is tried before an entry whose name differs only in case.
std::optional<std::string> FindConfigFile(std::string_view name);

// How long a writer waits, in all, for the locks another writer holds.
constexpr unsigned kLockWaitMs = 5000;

// Failures of the file operations end the program with a run-time error:
// the system's number for a failed open, 100 for a short file, 101 for a
// failed write, 33 for a lock another writer kept past kLockWaitMs where
// nobody can be asked (no LockBusy). A write never leaves a half-written
// file behind.
//
// Every writer reads, changes and writes under the writers' locks of the
// files it writes (pc::dos::FileLocks), taken for all its files before it
// writes the first and given back before any notice's second or error
// report; each file's place is found once under the locks and written
// there. A reading pass reads under the same locks, shared. The notices
// are shown as before, each for one second, once the work is done.
//
// Each returns false when the user gave up at a busy lock (LockBusy
// answered false): nothing was written then.
bool CreateEditorConfig();
bool ReadEditorConfig();  // a missing file is created, unless another writer made it meanwhile
bool WriteEditorConfig();
bool CreateCommandConfig();
bool ReadCommandConfig();
bool WriteCommandConfig();
// Both files afresh with defaults (the command line's NEW).
bool CreateConfigFiles();
// The quit menu's Save and Force Save: writes the files asked for, TOVE.CFG
// first. Whatever file the write finds gets the session's own changes (the
// settings that differ from the ones read, by SameSetting) merged onto it
// (MergeEditorSettings); a file never read, or one that cannot be read
// again, is written from the session's settings.
bool SaveConfigFiles(bool editor, bool command);

// For work without a screen: under the locks of the files asked for, reads
// each (a missing one is created from the defaults first), runs `change` on
// the settings and writes each as Save does. Returns 0, or the number of
// the first failure (ConfigPath then names its file), after which nothing
// more is written; on a lock violation nothing is read or written.
// `change` may run more than once: the work starts again where another
// writer made a file this one was about to make.
int ChangeConfigFiles(bool editor, bool command, const std::function<void()>& change);
// Reads the record of the file at `path` under the readers' lock (shared
// with other readers, excluding writers), as a reading pass does, for
// readers without a screen. Returns 0 or the error number (33 for a lock
// held past kLockWaitMs); FailureCause says more where it can.
int ReadConfigShared(const std::string& path, std::span<std::uint8_t> bytes);
// The lock warning not yet given, if any; empty after.
std::string TakeLockWarning();
