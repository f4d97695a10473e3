#include "app/command_line_options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/command_line_help.h"
#include "app/program_version.h"
#include "config/config_files.h"
#include "config/setting_traits.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/file_kind.h"
#include "platform/file_lock.h"
#include "platform/locale_text.h"
#include "platform/quoted_text.h"
#include "platform/text_input.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/text_utils.h"

namespace {

// A settings text is a screenful or two; anything near this is no such text.
constexpr std::size_t kMaxSettingsText = 1 << 20;
// An echoed text is cut after this many characters.
constexpr std::size_t kEchoedCharacters = 80;

enum class Action { kNone, kHelp, kVersion, kShow, kSet, kLoad };

struct Request {
  Action action = Action::kNone;
  std::optional<std::string> directory;
  std::vector<std::string> operands;
};

// A complaint about the command line or a settings text: printed, with the
// usage where the command line was at fault, and exit 2.
struct BadUsage {
  std::string message;
  bool with_usage = true;
};

constexpr std::string_view kDirEquals = "--dir=";
constexpr std::string_view kLoadEquals = "--load=";

std::optional<Action> ActionOf(std::string_view word) {
  if (word == "--help" || word == "-h") return Action::kHelp;
  if (word == "--version") return Action::kVersion;
  if (word == "--show") return Action::kShow;
  if (word == "--set") return Action::kSet;
  if (word == "--load" || word.starts_with(kLoadEquals)) return Action::kLoad;
  return std::nullopt;
}

bool IsOption(std::string_view word) {
  return word == "--dir" || word.starts_with(kDirEquals) || ActionOf(word).has_value();
}

// Outside text in a message: quoted, between double quotes, and cut on a
// character boundary when long (a settings line may be a megabyte).
std::string Echo(std::string_view text) {
  const std::size_t cut = pc::CharactersPrefix(text, kEchoedCharacters);
  std::string echoed = "\"" + pc::QuotedText(text.substr(0, cut)) + "\"";
  if (cut < text.size()) {
    echoed += pc::SpelledInLocale(U'\u2026', "...") + " (" + std::to_string(text.size()) + " bytes)";
  }
  return echoed;
}

void TakeDirectory(Request& request, std::string directory) {
  if (directory.empty()) throw BadUsage{"--dir needs a DIRECTORY, not \"\""};
  if (request.directory) throw BadUsage{"--dir given twice"};
  request.directory = std::move(directory);
}

// The words that are options still after the action's word.
bool IsLaterOption(std::string_view word) {
  return word == "--" || word == "--dir" || word.starts_with(kDirEquals);
}

Request Parse(const std::vector<std::string>& parameters) {
  Request request;
  bool options_ended = false;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string& word = parameters[i];
    if (options_ended || (request.action != Action::kNone && !IsLaterOption(word))) {
      request.operands.push_back(word);
    } else if (word == "--") {
      options_ended = true;
    } else if (word == "--dir") {
      if (i + 1 == parameters.size()) throw BadUsage{"--dir needs a DIRECTORY"};
      TakeDirectory(request, parameters[++i]);
    } else if (word.starts_with(kDirEquals)) {
      TakeDirectory(request, word.substr(kDirEquals.size()));
    } else {
      auto action = ActionOf(word);
      if (!action) throw BadUsage{"unknown option " + Echo(word)};
      request.action = *action;
      if (word.starts_with(kLoadEquals)) request.operands.push_back(word.substr(kLoadEquals.size()));
    }
  }
  const std::size_t count = request.operands.size();
  switch (request.action) {
    case Action::kNone: throw BadUsage{"--dir needs --show, --set or --load"};
    case Action::kHelp:
    case Action::kVersion:
      if (count > 0 || request.directory) throw BadUsage{"--help and --version take nothing more"};
      break;
    case Action::kShow:
      if (count > 1) throw BadUsage{"--show takes one NAME at most"};
      break;
    case Action::kSet:
      if (count == 0) throw BadUsage{"--set needs NAME=VALUE"};
      break;
    case Action::kLoad:
      if (count != 1) throw BadUsage{"--load takes one FILE"};
      if (request.operands.front().empty()) throw BadUsage{"--load needs a FILE, not \"\""};
      break;
  }
  return request;
}

// What the options need of each file.
enum class File { kEditor, kCommand };

struct EditorFile {
  static constexpr File kFile = File::kEditor;
  static constexpr std::string_view kName = kEditorConfigName;
  template <typename Visit>
  static void Fields(Visit&& visit) {
    EditorFields(visit);
  }
  static EditorConfig Load(std::span<const std::uint8_t, kEditorConfigBytes> bytes) {
    return LoadEditorConfig(bytes);
  }
  static std::array<std::uint8_t, kEditorConfigBytes> NoBytes() { return {}; }
  static EditorSettingsData& Settings() { return Config.EditorSettings; }
};

struct CommandFile {
  static constexpr File kFile = File::kCommand;
  static constexpr std::string_view kName = kCommandConfigName;
  template <typename Visit>
  static void Fields(Visit&& visit) {
    CommandFields(visit);
  }
  static CommandConfig Load(std::span<const std::uint8_t, kCommandConfigBytes> bytes) {
    return LoadCommandConfig(bytes);
  }
  static std::array<std::uint8_t, kCommandConfigBytes> NoBytes() { return {}; }
  static CommandSettingsData& Settings() { return Config.CommandSettings; }
};

// TOVE.CFG first, then ZUB.CFG.
template <typename Do>
void ForEachFile(Do&& work) {
  work(EditorFile{});
  work(CommandFile{});
}

// Walks the settings of a file's record: the fields the forms edit, in file
// order, each with its name and its members in the record and the settings.
template <typename F, typename Visit>
void ForEachSetting(Visit&& visit) {
  F::Fields([&](std::string_view name, [[maybe_unused]] auto field, auto... setting) {
    if constexpr (sizeof...(setting) == 1) visit(name, field, setting...);
  });
}

// The setting called `name` in any case: its file, its name as the record
// spells it, and what the options make of it.
struct SettingName {
  File file;
  std::string name;
  const SettingTraits* traits;
};

SettingName NamedSetting(std::string_view name) {
  const SettingTraits* found = FindSettingTraits(name);
  if (found == nullptr) throw BadUsage{"no setting is called " + Echo(name)};
  return {found->file == kEditorConfigName ? File::kEditor : File::kCommand, std::string(found->name), found};
}

// A character by its code point, U+XXXX.
std::string CodePoint(char32_t code_point) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  for (char32_t rest = code_point; rest != 0 || hex.size() < 4; rest >>= 4)
    hex.insert(hex.begin(), kDigits[rest & 0xF]);
  return "U+" + hex;
}

std::string Hex(std::uint8_t byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  return std::string("0x") + kDigits[byte >> 4] + kDigits[byte & 0xF];
}

// --- --show: the found files' bytes as stored, never creating a file -----

// A value as --show prints it: a text up to its last non-blank character,
// so that the line can be given back; the editor command as stored, since
// the switches it is built from end in a blank. Only the very characters
// stored are printed: else the byte whose character the locale lacks.
template <typename T>
pc::LocaleText Shown(const SettingTraits& setting, const T& value) {
  if constexpr (std::is_same_v<T, std::int16_t>) {
    return {std::to_string(value), std::nullopt};
  } else {
    std::string text = value.str();
    if (setting.kind != SettingKind::kDerived) text = TrimRight(text);
    return pc::Cp437InLocale(text);
  }
}

// Why a file could not be had, for standard error.
struct FileFailure {
  std::string message;
};

std::string Reason(int code) { return ErrorText(static_cast<std::uint16_t>(code)).str(); }

// Where a name leads, as a message says it: a bare name is in the current
// directory.
std::string Place(const std::string& path) {
  if (path.find('/') == std::string::npos) return Echo(path) + " in the current directory";
  return Echo(path);
}

// Why a file under `path` (stored as `full`) failed with `code`: the
// error's text, and what stands there when that is no file or too short.
std::string FileFailureText(const std::string& full, const std::string& path, int code) {
  std::string text = Echo(full) + ": " + Reason(code);
  const pc::dos::FileKind kind = pc::dos::KindOf(path);
  if (std::string name = pc::dos::KindName(kind); !name.empty()) return text + " (it is " + name + ")";
  if (!Config.FailureCause.empty()) text += " (" + Config.FailureCause + ")";
  return text;
}

// Why no file called `name` was found: each thing of another kind that
// stands under its name where the search looked.
std::string NotFoundText(std::string_view name) {
  std::string text = std::string(name) + ": not found in the current directory or along PATH";
  std::string separator = "; ";
  for (const std::string& candidate : ConfigFileCandidates(name)) {
    std::string kind = pc::dos::KindName(pc::dos::KindOf(candidate));
    if (kind.empty()) continue;
    text.append(separator).append(Place(candidate)).append(" is ").append(kind);
    separator = ", ";
  }
  return text;
}

template <typename F>
auto ReadFound() {
  auto hit = FindConfigFile(F::kName);
  if (!hit) throw FileFailure{NotFoundText(F::kName)};
  auto bytes = F::NoBytes();
  // Under the readers' lock: never half of a record a writer is putting down.
  if (int code = ReadConfigShared(*hit, bytes); code != 0) {
    throw FileFailure{FileFailureText(pc::dos::FullPath(*hit), *hit, code)};
  }
  return F::Load(bytes);
}

int Show(const Request& request, std::string& out, std::string& err) {
  std::optional<SettingName> one;
  if (!request.operands.empty()) one = NamedSetting(request.operands.front());
  int status = kOptionsDone;
  ForEachFile([&](auto file) {
    using F = decltype(file);
    if (one && one->file != F::kFile) return;
    try {
      auto record = ReadFound<F>();
      ForEachSetting<F>([&](std::string_view name, auto field, auto) {
        if (one && name != one->name) return;
        pc::LocaleText shown = Shown(*FindSettingTraits(name), record.*field);
        if (shown.unspellable) {
          // A look-alike would be given back as a different value.
          const char32_t character = pc::Cp437ToUnicode(*shown.unspellable);
          err.append("tovecfg: ")
              .append(name)
              .append(": not shown: its character ")
              .append(CodePoint(character));
          err.append(" cannot be written in the locale's character set (" + pc::LocaleCharacterSet() + ")\n");
          status = kOptionsFileFailed;
          return;
        }
        if (!one) out.append(name).append("=");
        out.append(shown.text).append("\n");
      });
    } catch (const FileFailure& failure) {
      err.append("tovecfg: ").append(failure.message).append("\n");
      status = kOptionsFileFailed;
    }
  });
  return status;
}

// --- --set and --load: every value checked, under the locks where it must be ---

struct Assignment {
  SettingName setting;
  std::string argument;              // NAME=VALUE as given, for a message
  std::optional<std::string> given;  // the value as given, in code page 437 where it converts
  std::string value;                 // the value to store, as the form stores it
  std::optional<BadUsage> refusal;   // why no form would store it
};

// Why a text given for a field cannot be stored as code page 437 the forms
// accept: the first character at fault, named, with its reason; empty when
// it can. `cp437` gets the text's bytes where every character has one.
std::string RefusedCharacter(std::string_view value, std::string& cp437) {
  pc::Cp437Text converted = pc::LocaleToCp437(value);
  const std::string named = Echo(converted.character) + " (" + CodePoint(converted.code_point) + ")";
  switch (converted.fault) {
    case pc::Cp437Text::Fault::kUnreadable:
      return Echo(converted.character) + " " + pc::UnreadableTextReason(pc::CharacterLocaleInUse());
    case pc::Cp437Text::Fault::kControl: return named + " is a control character";
    case pc::Cp437Text::Fault::kNotInCodePage: return named + " is not in the PC's code page";
    case pc::Cp437Text::Fault::kNone: break;
  }
  cp437 = converted.cp437;
  auto control = std::find_if(cp437.begin(), cp437.end(),
                              [](char c) { return pc::IsCp437ControlCode(static_cast<std::uint8_t>(c)); });
  if (control == cp437.end()) return {};
  auto byte = static_cast<std::uint8_t>(*control);
  const char32_t glyph = pc::Cp437ToUnicode(byte);
  return Echo(pc::SpelledInLocale(glyph, "")) + " (" + CodePoint(glyph) +
         ") is the code page's control code " + Hex(byte) + ", which the forms refuse";
}

// The forms' rule for a value of a field of type T whose setting has type S:
// the text to store, or why not.
template <typename T, typename S>
std::string Checked(const SettingTraits& setting, std::string_view value) {
  auto refuse = [&](std::string_view why) {
    return BadUsage{std::string(setting.name) + "=" + Echo(value) + ": " + std::string(why)};
  };
  if constexpr (std::is_same_v<T, std::int16_t>) {
    int number = 0;
    const char* end = value.data() + value.size();
    auto [stop, error] = std::from_chars(value.data(), end, number);
    if (value.empty() || error != std::errc() || stop != end || number < kMinMaxLines ||
        number > kMaxMaxLines) {
      throw refuse("not a whole number from 1 to 16000");
    }
    return std::to_string(number);
  } else {
    if (setting.kind == SettingKind::kSwitch) {
      if (SameInAnyCase(value, "Yes")) return "Yes";
      if (SameInAnyCase(value, "No")) return "No ";  // stored padded, as the form stores it
      throw refuse("neither Yes nor No");
    }
    if (setting.kind == SettingKind::kDerived) throw refuse("built from the six options, not set");
    std::string cp437;
    if (std::string why = RefusedCharacter(value, cp437); !why.empty()) throw refuse(why);
    if (cp437.size() > T::kCapacity)
      throw refuse("longer than " + std::to_string(T::kCapacity) + " characters");
    if (setting.capitals) std::transform(cp437.begin(), cp437.end(), cp437.begin(), ToolkitUpcase);
    // A form's field is as wide as the file's, and the READ stores what it
    // edited blank-padded to that width; where the settings hold less (the
    // menu items), the form then cuts it.
    cp437.resize(T::kCapacity, ' ');
    cp437.resize(std::min(T::kCapacity, S::kCapacity));
    return cp437;
  }
}

struct NameAndValue {
  std::string_view name, value;
};

NameAndValue SplitAssignment(std::string_view argument) {
  std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) throw BadUsage{"not NAME=VALUE: " + Echo(argument)};
  if (equals == 0) throw BadUsage{"no NAME before the \"=\": " + Echo(argument)};
  return {argument.substr(0, equals), argument.substr(equals + 1)};
}

Assignment CheckedAssignment(const SettingName& setting, std::string_view argument, std::string_view value) {
  Assignment assignment{setting, std::string(argument), {}, {}, {}};
  ForEachFile([&](auto file) {
    using F = decltype(file);
    if (assignment.setting.file != F::kFile) return;
    ForEachSetting<F>([&](std::string_view name, auto field, auto setting_member) {
      if (name != assignment.setting.name) return;
      try {
        assignment.value = Checked<MemberType<decltype(field)>, MemberType<decltype(setting_member)>>(
            *assignment.setting.traits, value);
      } catch (const BadUsage& bad) {
        assignment.refusal = bad;
      }
    });
  });
  pc::Cp437Text given = pc::LocaleToCp437(value);
  if (given.fault == pc::Cp437Text::Fault::kNone) assignment.given = given.cp437;
  return assignment;
}

// True when `setting` holds `text` by the one rule for "changed".
bool Holds(std::int16_t setting, std::string_view text) {
  std::int16_t number = 0;
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, number);
  return !text.empty() && error == std::errc() && stop == end && SameSetting(setting, number);
}
template <std::size_t N>
bool Holds(const CountedString<N>& setting, std::string_view text) {
  return SameSettingText(setting.view(), text);
}

// Stores the assignment's value in `settings`, unless the setting holds it
// already, as given or as the form would store it: a value no form would
// store is then taken back as it is, its bytes left alone, so that a file
// gives back whatever --show printed of it. True when the setting changed.
template <typename F, typename Settings>
bool Apply(const Assignment& assignment, Settings& settings) {
  bool changed = false;
  ForEachSetting<F>([&](std::string_view name, auto, auto setting) {
    if (name != assignment.setting.name) return;
    auto& target = settings.*setting;
    if (assignment.given && Holds(target, *assignment.given)) return;
    if (assignment.refusal) throw *assignment.refusal;
    if (Holds(target, assignment.value)) return;
    if constexpr (std::is_same_v<std::remove_cvref_t<decltype(target)>, std::int16_t>) {
      target = static_cast<std::int16_t>(std::stoi(assignment.value));
    } else {
      target = assignment.value;
    }
    changed = true;
  });
  return changed;
}

// An EditorCommand line of a settings text, which only tells what the
// command must come out as.
struct CommandLine {
  std::string where;  // "FILE:LINE"
  std::string value;
};

// The editor command is derived, so a line of it is only checked: against
// the command the settings hold once the text is applied.
void CheckEditorCommand(const CommandLine& line, const CountedString<55>& command) {
  pc::Cp437Text given = pc::LocaleToCp437(line.value);
  if (given.fault == pc::Cp437Text::Fault::kNone && SameSettingText(Trim(given.cp437), Trim(command.str())))
    return;
  throw BadUsage{line.where + ": EditorCommand=" + Echo(line.value) +
                     ": built from the six options, which give " + Echo(pc::Cp437ToLocale(command.str())),
                 false};
}

struct Changes {
  bool editor = false;
  bool command = false;
};

// The one loop that applies the assignments, to the settings of the files
// given (a null one is left out): an option changed rebuilds the editor
// command, which a settings text's EditorCommand line is then checked
// against.
Changes ApplyAll(const std::vector<Assignment>& assignments, const std::optional<CommandLine>& command_line,
                 EditorSettingsData* editor, CommandSettingsData* command) {
  Changes changes;
  const std::optional<EditorSettingsData> before =
      editor != nullptr ? std::optional<EditorSettingsData>(*editor) : std::nullopt;
  for (const Assignment& assignment : assignments) {
    if (assignment.setting.file == File::kEditor) {
      if (editor == nullptr) continue;
      changes.editor |= Apply<EditorFile>(assignment, *editor);
    } else if (command != nullptr) {
      changes.command |= Apply<CommandFile>(assignment, *command);
    }
  }
  if (editor == nullptr) return changes;
  if (OptionChanged(*editor, *before)) {
    const CountedString<55> built = BuildEditorCommand(*editor);
    changes.editor |= !SameSetting(built, editor->EditorCommand);
    editor->EditorCommand = built;
  }
  if (command_line) CheckEditorCommand(*command_line, editor->EditorCommand);
  return changes;
}

// What the change under the locks can find: nothing to write, every
// setting holding its value already; or fewer files to write than were
// locked. A file no setting of which changes is left untouched, so that it
// keeps every byte (a FileName that is not its path, a menu item's last
// three characters), and the change is made again under the locks of the
// others alone.
struct Unchanged {};
struct Narrowed {
  Changes files;
};

// A missing file is created from the defaults under the locks; what cannot
// go onto the defaults is refused before that, so that a refusal creates
// no file. Under the locks the same check runs on what is there by then.
void CheckOnMissingFiles(const std::vector<Assignment>& assignments,
                         const std::optional<CommandLine>& command_line, bool editor, bool command) {
  std::optional<EditorSettingsData> editor_defaults;
  std::optional<CommandSettingsData> command_defaults;
  if (editor && !FindConfigFile(kEditorConfigName))
    editor_defaults = EditorSettingsOf(DefaultEditorConfig(""));
  if (command && !FindConfigFile(kCommandConfigName))
    command_defaults = CommandSettingsOf(DefaultCommandConfig(""));
  if (!editor_defaults && !command_defaults) return;
  ApplyAll(assignments, command_line, editor_defaults ? &*editor_defaults : nullptr,
           command_defaults ? &*command_defaults : nullptr);
}

// The one step that writes settings, for --set and --load: under the
// writers' locks of the files named (a missing one is created from the
// defaults first), the assignments go onto the files as they are now and
// each file one of whose settings changed is saved as the quit menu's Save
// does; the others are not written.
int WriteAssignments(const std::vector<Assignment>& assignments,
                     const std::optional<CommandLine>& command_line, std::string& err) {
  auto names = [&](File file) {
    return std::any_of(assignments.begin(), assignments.end(),
                       [file](const Assignment& a) { return a.setting.file == file; });
  };
  const bool editor = command_line.has_value() || names(File::kEditor);
  const bool command = names(File::kCommand);
  CheckOnMissingFiles(assignments, command_line, editor, command);
  Changes files{editor, command};
  int code = 0;
  for (bool done = false; !done;) {
    try {
      code = ChangeConfigFiles(files.editor, files.command, [&] {
        Changes changes = ApplyAll(assignments, command_line, files.editor ? &Config.EditorSettings : nullptr,
                                   files.command ? &Config.CommandSettings : nullptr);
        if (!changes.editor && !changes.command) throw Unchanged{};
        if (changes.editor != files.editor || changes.command != files.command) throw Narrowed{changes};
      });
      done = true;
    } catch (const Unchanged&) {
      TakeLockWarning();  // nothing was written without a lock
      return kOptionsDone;
    } catch (const Narrowed& narrowed) {
      files = narrowed.files;
      TakeLockWarning();  // the next round warns of what it writes
      Config.LockWarned = false;
    }
  }
  if (std::string warning = TakeLockWarning(); !warning.empty())
    err.append("tovecfg: ").append(warning).append("\n");
  if (code == 0) return kOptionsDone;
  err.append("tovecfg: ").append(FileFailureText(Config.ConfigPath.full(), Config.ConfigOpenPath, code));
  if (code == pc::dos::kLockViolation) {
    err.append(" (another writer held the lock for ")
        .append(std::to_string(kLockWaitMs / 1000))
        .append(" s); nothing was changed");
  }
  err.append("\n");
  return kOptionsFileFailed;
}

int Set(const Request& request, std::string& err) {
  std::vector<Assignment> assignments;
  for (const std::string& argument : request.operands) {
    auto [name, value] = SplitAssignment(argument);
    SettingName setting = NamedSetting(name);
    for (const Assignment& earlier : assignments) {
      if (earlier.setting.name == setting.name)
        throw BadUsage{setting.name + " given twice: " + Echo(earlier.argument) + " and " + Echo(argument)};
    }
    Assignment assignment = CheckedAssignment(setting, argument, value);
    if (assignment.refusal) throw *assignment.refusal;
    assignments.push_back(std::move(assignment));
  }
  return WriteAssignments(assignments, std::nullopt, err);
}

// --- --load: a text of NAME=value lines, as --show prints them -----------

std::string_view WithoutLeadingSpace(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

int Load(const Request& request, std::string& err) {
  const std::string& source = request.operands.front();
  const bool from_stdin = source == "-";
  const std::string shown_source = from_stdin ? "standard input" : Echo(source);
  pc::TextInput input =
      from_stdin ? pc::ReadStandardInput(kMaxSettingsText) : pc::ReadTextFile(source, kMaxSettingsText);
  if (!input.ok) throw FileFailure{shown_source + ": " + input.error};

  std::vector<Assignment> assignments;
  std::optional<CommandLine> command;
  std::vector<std::pair<std::string, std::string>> seen;  // each name and where it was
  std::string_view text = input.text;
  for (std::size_t number = 1; !text.empty(); ++number) {
    std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    std::string_view content = WithoutLeadingSpace(line);
    if (content.empty() || content.front() == '#') continue;
    const std::string where = shown_source + ":" + std::to_string(number);
    try {
      auto [name, value] = SplitAssignment(line);
      SettingName setting = NamedSetting(name);
      for (const auto& [earlier, earlier_where] : seen) {
        if (earlier == setting.name) throw BadUsage{setting.name + " given twice, first at " + earlier_where};
      }
      seen.emplace_back(setting.name, where);
      if (setting.traits->kind == SettingKind::kDerived) {
        command = CommandLine{where, std::string(value)};
        continue;
      }
      Assignment assignment = CheckedAssignment(setting, line, value);
      if (assignment.refusal)
        assignment.refusal = BadUsage{where + ": " + assignment.refusal->message, false};
      assignments.push_back(std::move(assignment));
    } catch (const BadUsage& bad) {
      throw BadUsage{where + ": " + bad.message, false};
    }
  }
  return WriteAssignments(assignments, command, err);
}

}  // namespace

bool WantsCommandLineOptions(const std::vector<std::string>& parameters) {
  if (parameters.empty()) return false;
  const std::string& first = parameters.front();
  return IsOption(first) && !pc::dos::IsDirectory(first);
}

int RunCommandLineOptions(const std::vector<std::string>& parameters, std::string& out, std::string& err) {
  try {
    Request request = Parse(parameters);
    if (request.action == Action::kHelp) {
      out.append(kUsage).append(kHelpText);
      return kOptionsDone;
    }
    if (request.action == Action::kVersion) {
      out.append("TOVECFG ").append(kProgramVersion).append("\n");
      return kOptionsDone;
    }
    if (request.directory && !pc::dos::ChangeDirectory(*request.directory)) {
      err.append("tovecfg: ").append(Echo(*request.directory)).append(": ").append(Reason(3)).append("\n");
      return kOptionsFileFailed;
    }
    ResetConfig();
    Config.ShowNotices = false;
    switch (request.action) {
      case Action::kShow: return Show(request, out, err);
      case Action::kSet: return Set(request, err);
      default: return Load(request, err);
    }
  } catch (const BadUsage& bad) {
    err.append("tovecfg: ").append(bad.message).append("\n");
    if (bad.with_usage) err.append(kUsage);
    return kOptionsBadUsage;
  } catch (const FileFailure& failure) {
    err.append("tovecfg: ").append(failure.message).append("\n");
    return kOptionsFileFailed;
  }
}
