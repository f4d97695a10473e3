// The two configuration files on disk: where they are found (the current
// directory, then PATH), how they are created, read and written, and the
// notices that announce each operation. The records themselves and their
// bytes are in config_records.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "config/config_records.h"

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
};
extern ConfigFilesState Config;

// Empty settings, no path, no pending reread.
void InitConfigFiles();

// Looks for `name` in the current directory, then in each PATH directory in
// order. A hit in the current directory is the bare name, elsewhere the
// directory joined with the name. Only regular files count; the exact spelling
// is tried before an entry whose name differs only in case.
std::optional<std::string> FindConfigFile(std::string_view name);

// Failures of the file operations end the program with a run-time error:
// the system's number for a failed open, 100 for a short file, 101 for a
// failed write. A write never leaves a half-written file behind.
void CreateEditorConfig();
void ReadEditorConfig();
void WriteEditorConfig();
void CreateCommandConfig();
void ReadCommandConfig();
void WriteCommandConfig();
