// The two records the editor package reads, TOVE.CFG (the editor's start-up
// settings) and ZUB.CFG (the command program's external tools), their
// defaults, their stored bytes and the in-memory settings the forms edit.
// Pure data work: no file, screen or toolkit state, so the command-line
// settings and anything else that only needs the records use this alone.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolkit/core/counted_string.h"

constexpr std::size_t kEditorConfigBytes = 215;
constexpr std::size_t kCommandConfigBytes = 386;

inline constexpr std::string_view kEditorConfigName = "TOVE.CFG";
inline constexpr std::string_view kCommandConfigName = "ZUB.CFG";

// Two names the same in any case of ASCII letters: how the files are found
// and how the command line names a setting.
bool SameInAnyCase(std::string_view a, std::string_view b);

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

// Each record's fields in file order, each named once: the byte codec, the
// copies between record and settings and the command-line names all walk
// these lists. `visit` gets the field's name and its member in the record,
// and for a field the forms edit also its member in the settings.
template <typename Visit>
void EditorFields(Visit&& visit) {
  using R = EditorConfig;
  using S = EditorSettingsData;
  visit("Header", &R::Header);
  visit("FileName", &R::FileName);
  visit("SpellChecker", &R::SpellChecker, &S::SpellChecker);
  visit("MaxLines", &R::MaxLines, &S::MaxLines);
  visit("EditorCommand", &R::EditorCommand, &S::EditorCommand);
  visit("WordWrap", &R::WordWrap, &S::WordWrap);
  visit("AutoSave", &R::AutoSave, &S::AutoSave);
  visit("CreateBackups", &R::CreateBackups, &S::CreateBackups);
  visit("StatusBar", &R::StatusBar, &S::StatusBar);
  visit("DisplayRuler", &R::DisplayRuler, &S::DisplayRuler);
  visit("RestoreScreen", &R::RestoreScreen, &S::RestoreScreen);
}

template <typename Visit>
void CommandFields(Visit&& visit) {
  using R = CommandConfig;
  using S = CommandSettingsData;
  visit("Header", &R::Header);
  visit("FileName", &R::FileName);
  visit("Program1", &R::Program1, &S::Program1);
  visit("HelpLine1", &R::HelpLine1, &S::HelpLine1);
  visit("Program2", &R::Program2, &S::Program2);
  visit("HelpLine2", &R::HelpLine2, &S::HelpLine2);
  visit("Program3", &R::Program3, &S::Program3);
  visit("HelpLine3", &R::HelpLine3, &S::HelpLine3);
  visit("MenuItem1", &R::MenuItem1, &S::MenuItem1);
  visit("MenuItem2", &R::MenuItem2, &S::MenuItem2);
  visit("MenuItem3", &R::MenuItem3, &S::MenuItem3);
}

// The stored forms. Every byte after a string's characters is written as zero;
// a length byte above its field's capacity is read as the capacity.
std::array<std::uint8_t, kEditorConfigBytes> StoreEditorConfig(const EditorConfig& record);
EditorConfig LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes> bytes);
std::array<std::uint8_t, kCommandConfigBytes> StoreCommandConfig(const CommandConfig& record);
CommandConfig LoadCommandConfig(std::span<const std::uint8_t, kCommandConfigBytes> bytes);

// Default records; `file_name` is the FileName field as given.
EditorConfig DefaultEditorConfig(std::string_view file_name);
CommandConfig DefaultCommandConfig(std::string_view file_name);

// A record's settings, each cut to the settings' capacity (the menu items to
// 12 characters).
EditorSettingsData EditorSettingsOf(const EditorConfig& record);
CommandSettingsData CommandSettingsOf(const CommandConfig& record);

// The record a save writes: its header, `file_name` cut to the field, and
// the settings.
EditorConfig EditorConfigOf(const EditorSettingsData& settings, std::string_view file_name);
CommandConfig CommandConfigOf(const CommandSettingsData& settings, std::string_view file_name);

// The one rule for "changed", which every writer's question of it asks: two
// values of a setting are the same when they are the same as the program
// stores them. Texts are stored blank-padded by the forms and --set, and
// unpadded by the defaults and by writers elsewhere, so trailing blanks do not
// count (a Yes/No option's "No " is "No"); a menu item is compared at the 12
// characters the settings keep; a number by its value.
bool SameSettingText(std::string_view a, std::string_view b);
template <std::size_t N, std::size_t M>
bool SameSetting(const CountedString<N>& a, const CountedString<M>& b) {
  return SameSettingText(a.view(), b.view());
}
inline bool SameSetting(std::int16_t a, std::int16_t b) { return a == b; }

// Whether one of the six Yes/No options differs between `now` and `base` by
// the rule above: what makes the editor command be built anew.
bool OptionChanged(const EditorSettingsData& now, const EditorSettingsData& base);

// The range MaxLines takes, in the form and on the command line alike.
constexpr int kMinMaxLines = 1;
constexpr int kMaxMaxLines = 16000;

// The names of the settings whose value in `now` differs from `base` by the
// rule above, in file order.
std::vector<std::string_view> ChangedEditorSettings(const EditorSettingsData& now,
                                                    const EditorSettingsData& base);
std::vector<std::string_view> ChangedCommandSettings(const CommandSettingsData& now,
                                                     const CommandSettingsData& base);

// What a save writes over a file that changed since it was read: a setting
// the session changed (by SameSetting, against the one read) keeps the
// session's value, every other one takes the file's current value, so where
// both sides changed one the session wins. The editor command follows the
// file, or is built anew from the merged options when the session accepted
// the editor options form (`rebuild_command`) or changed an option.
EditorSettingsData MergeEditorSettings(const EditorSettingsData& session, const EditorSettingsData& read,
                                       const EditorSettingsData& current, bool rebuild_command);
CommandSettingsData MergeCommandSettings(const CommandSettingsData& session, const CommandSettingsData& read,
                                         const CommandSettingsData& current);

// The editor's switches from the six options, as the editor options form
// builds them when it is accepted: each switch appended in a fixed order
// when its option differs from the editor's own default.
CountedString<55> BuildEditorCommand(const EditorSettingsData& settings);

// A path that the file operations use whole, while the notices show it and a
// record stores it cut to their capacity: a Unix path may be longer than
// either holds.
class CutPath {
 public:
  CutPath() = default;
  CutPath(std::string path) : full_(std::move(path)) {}  // NOLINT: a path is a CutPath

  const std::string& full() const { return full_; }
  String255 shown() const { return String255(full_); }

  friend bool operator==(const CutPath& path, std::string_view text) { return path.shown() == text; }

 private:
  std::string full_;
};
