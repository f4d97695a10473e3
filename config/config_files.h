// The two configuration files the editor package reads: TOVE.CFG (the
// editor's start-up settings) and ZUB.CFG (the command program's external
// tools). Each holds one fixed-size record; the program copies it to and from
// the in-memory settings that the forms edit.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "toolkit/core/counted_string.h"

constexpr std::size_t kEditorConfigBytes = 215;
constexpr std::size_t kCommandConfigBytes = 386;

inline constexpr std::string_view kEditorConfigName = "TOVE.CFG";
inline constexpr std::string_view kCommandConfigName = "ZUB.CFG";

// TOVE.CFG as stored, field by field, in file order.
struct EditorConfig {
  CountedString<30> Header;
  CountedString<60> FileName;
  CountedString<40> SpellChecker;
  std::int16_t MaxLines = 0;  // little-endian at offset 133
  CountedString<55> EditorCommand;
  CountedString<3> WordWrap;
  CountedString<3> AutoSave;
  CountedString<3> CreateBackups;
  CountedString<3> StatusBar;
  CountedString<3> DisplayRuler;
  CountedString<3> RestoreScreen;
};

// ZUB.CFG as stored, field by field, in file order.
struct CommandConfig {
  CountedString<30> Header;
  CountedString<60> FileName;
  CountedString<40> Program1;
  CountedString<40> HelpLine1;
  CountedString<40> Program2;
  CountedString<40> HelpLine2;
  CountedString<40> Program3;
  CountedString<40> HelpLine3;
  CountedString<15> MenuItem1;
  CountedString<15> MenuItem2;
  CountedString<15> MenuItem3;
};

// The stored forms. Every byte after a string's characters is written as zero;
// a length byte above its field's capacity is read as the capacity.
std::array<std::uint8_t, kEditorConfigBytes> StoreEditorConfig(const EditorConfig& record);
EditorConfig LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes> bytes);
std::array<std::uint8_t, kCommandConfigBytes> StoreCommandConfig(const CommandConfig& record);
CommandConfig LoadCommandConfig(std::span<const std::uint8_t, kCommandConfigBytes> bytes);

// Default records; `file_name` is the FileName field as given.
EditorConfig DefaultEditorConfig(std::string_view file_name);
CommandConfig DefaultCommandConfig(std::string_view file_name);

// What the editor forms change.
struct EditorSettingsData {
  CountedString<40> SpellChecker;
  std::int16_t MaxLines = 0;
  CountedString<55> EditorCommand;
  CountedString<3> WordWrap;
  CountedString<3> AutoSave;
  CountedString<3> CreateBackups;
  CountedString<3> StatusBar;
  CountedString<3> DisplayRuler;
  CountedString<3> RestoreScreen;
};

// What the external programs form changes. The menu items hold 12 characters,
// fewer than the file's 15: the command program's menu has room for no more.
struct CommandSettingsData {
  CountedString<40> Program1;
  CountedString<40> Program2;
  CountedString<40> Program3;
  CountedString<40> HelpLine1;
  CountedString<40> HelpLine2;
  CountedString<40> HelpLine3;
  CountedString<12> MenuItem1;
  CountedString<12> MenuItem2;
  CountedString<12> MenuItem3;
};

struct ConfigFilesState {
  EditorSettingsData EditorSettings;
  CommandSettingsData CommandSettings;
  CountedString<60> EditorFileName;   // FileName of TOVE.CFG as last read
  CountedString<60> CommandFileName;  // FileName of ZUB.CFG as last read
  // The file being created, read or written, in full, as stored in its
  // FileName field and (in the locale's spelling) shown in the notices.
  String255 ConfigPath;
  // The same file as found, for every file operation: uncut, and relative
  // where it was found so, since a deep directory's full name may be longer
  // than the system opens.
  std::string ConfigFullPath;
  // Set when a reading pass had to create a file with defaults.
  bool ConfigReread = false;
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
