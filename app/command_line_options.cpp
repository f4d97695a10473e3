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

#include "app/program_version.h"
#include "config/config_files.h"
#include "platform/dos.h"
#include "platform/file_lock.h"
#include "platform/locale_text.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/text_utils.h"

namespace {

constexpr int kMinMaxLines = 1;
constexpr int kMaxMaxLines = 16000;

constexpr std::string_view kUsage =
    "Usage: tovecfg [DIRECTORY | NEW]\n"
    "       tovecfg [--dir DIRECTORY] --show [NAME]\n"
    "       tovecfg [--dir DIRECTORY] --set NAME=VALUE...\n"
    "       tovecfg --help | --version\n";

constexpr std::string_view kHelpText =
    "\n"
    "Edits TOVE.CFG and ZUB.CFG, the configuration files of the TOVE editor and\n"
    "its companion ZUB, on a full screen; or shows and changes their settings\n"
    "from the command line without a terminal.\n"
    "\n"
    "  DIRECTORY         work in DIRECTORY\n"
    "  NEW               create both files afresh with defaults (also: new)\n"
    "  --show            print every setting as NAME=value\n"
    "  --show NAME       print the value of one setting\n"
    "  --set NAME=VALUE  change settings and write the file (created from the\n"
    "                    defaults when missing)\n"
    "  --dir DIRECTORY   work in DIRECTORY first (with --show and --set)\n"
    "  --help            print this help\n"
    "  --version         print the program's name and version\n"
    "\n"
    "Settings of TOVE.CFG: SpellChecker, MaxLines (1 to 16000), EditorCommand\n"
    "(built from the options, not set), and the options WordWrap, AutoSave,\n"
    "CreateBackups, StatusBar, DisplayRuler, RestoreScreen (Yes or No).\n"
    "Settings of ZUB.CFG: Program1..3, HelpLine1..3 (up to 40 characters),\n"
    "MenuItem1..3 (up to 15, kept as 12).\n"
    "\n"
    "Files: TOVE.CFG and ZUB.CFG, searched in the current directory, then in\n"
    "each directory of PATH, in any case of letters.\n"
    "\n"
    "Environment: PATH, TERM, LANG/LC_ALL/LC_CTYPE, COUNTRY, PROMPT, COMSPEC,\n"
    "SHELL, HOME, TMPDIR, TOVECFG_ESCDELAY, TOVECFG_MONO, NO_COLOR,\n"
    "TOVECFG_EMS, TOVECFG_XMS. See tovecfg(1).\n"
    "\n"
    "Exit status: 0 done, 1 a file missing or unreadable, 2 bad usage or value.\n";

enum class Action { kNone, kHelp, kVersion, kShow, kSet };

struct Request {
  Action action = Action::kNone;
  std::optional<std::string> directory;
  std::vector<std::string> operands;
};

// A complaint about the command line: printed with the usage, exit 2.
struct BadUsage {
  std::string message;
};

std::optional<Action> ActionOf(std::string_view word) {
  if (word == "--help") return Action::kHelp;
  if (word == "--version") return Action::kVersion;
  if (word == "--show") return Action::kShow;
  if (word == "--set") return Action::kSet;
  return std::nullopt;
}

bool IsOption(std::string_view word) { return word == "--dir" || ActionOf(word).has_value(); }

Request Parse(const std::vector<std::string>& parameters) {
  Request request;
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    const std::string& word = parameters[i];
    if (word == "--dir") {
      if (request.directory) throw BadUsage{"--dir given twice"};
      if (++i == parameters.size()) throw BadUsage{"--dir needs a DIRECTORY"};
      request.directory = parameters[i];
    } else if (request.action == Action::kNone) {
      auto action = ActionOf(word);
      if (!action) throw BadUsage{"unknown option " + word};
      request.action = *action;
    } else {
      request.operands.push_back(word);
    }
  }
  const std::size_t count = request.operands.size();
  switch (request.action) {
    case Action::kNone: throw BadUsage{"--dir needs --show or --set"};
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
  }
  return request;
}

bool SameName(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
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

template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using type = T;
};
template <typename M>
using MemberType = typename MemberOf<M>::type;

template <typename T>
constexpr bool kIsOption = std::is_same_v<T, CountedString<3>>;

// The setting called `name` in any case: its file and its name as the record
// spells it.
struct SettingName {
  File file;
  std::string name;
};

std::optional<SettingName> FindSetting(std::string_view name) {
  std::optional<SettingName> found;
  ForEachFile([&](auto file) {
    ForEachSetting<decltype(file)>([&](std::string_view field, auto...) {
      if (!found && SameName(field, name)) found = SettingName{file.kFile, std::string(field)};
    });
  });
  return found;
}

SettingName NamedSetting(std::string_view name) {
  auto found = FindSetting(name);
  if (!found) throw BadUsage{"no setting is called " + std::string(name)};
  return *found;
}

// --- --show: the found files' bytes as stored, never creating a file -----

// A value as --show prints it: exactly as stored, but for the blank that
// pads an option's No.
template <typename T>
std::string Shown(const T& value) {
  if constexpr (std::is_same_v<T, std::int16_t>) {
    return std::to_string(value);
  } else {
    std::string text = value.str();
    if constexpr (kIsOption<T>) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
    }
    return pc::Cp437ToLocale(text);
  }
}

// Why a file could not be had, for standard error.
struct FileFailure {
  std::string message;
};

std::string Reason(int code) { return ErrorText(static_cast<std::uint16_t>(code)).str(); }

template <typename F>
auto ReadFound() {
  auto hit = FindConfigFile(F::kName);
  if (!hit) throw FileFailure{std::string(F::kName) + ": not found in the current directory or along PATH"};
  auto bytes = F::NoBytes();
  if (int code = pc::dos::ReadFileExact(*hit, bytes.data(), bytes.size()); code != 0) {
    throw FileFailure{pc::dos::FullPath(*hit) + ": " + Reason(code)};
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
        if (!one) out.append(name).append("=");
        out.append(Shown(record.*field)).append("\n");
      });
    } catch (const FileFailure& failure) {
      err.append("tovecfg: ").append(failure.message).append("\n");
      status = kOptionsFileFailed;
    }
  });
  return status;
}

// --- --set: every assignment checked before any file is touched ---------

struct Assignment {
  SettingName setting;
  std::string value;  // code page 437, as the form stores it
};

// The forms' rule for a value of a field of type T whose setting has type S:
// the text to store, or why not. `name` is the setting's.
template <typename T, typename S>
std::string Checked(std::string_view name, std::string_view value) {
  auto refuse = [&](std::string_view why) {
    return BadUsage{std::string(name) + "=" + std::string(value) + ": " + std::string(why)};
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
  } else if constexpr (kIsOption<T>) {
    if (SameName(value, "Yes")) return "Yes";
    if (SameName(value, "No")) return "No ";  // stored padded, as the form stores it
    throw refuse("neither Yes nor No");
  } else {
    if (name == "EditorCommand") throw refuse("built from the six options, not set");
    auto cp437 = pc::LocaleToCp437(value);
    if (!cp437) throw refuse("holds a character the PC's code page lacks");
    if (cp437->size() > T::kCapacity)
      throw refuse("longer than " + std::to_string(T::kCapacity) + " characters");
    if (name == "SpellChecker") std::transform(cp437->begin(), cp437->end(), cp437->begin(), ToolkitUpcase);
    // A form's field is as wide as the file's, and the READ stores what it
    // edited blank-padded to that width; where the settings hold less (the
    // menu items), the form then cuts it.
    cp437->resize(T::kCapacity, ' ');
    cp437->resize(std::min(T::kCapacity, S::kCapacity));
    return *cp437;
  }
}

Assignment CheckedAssignment(std::string_view argument) {
  std::size_t equals = argument.find('=');
  if (equals == std::string_view::npos) throw BadUsage{"not NAME=VALUE: " + std::string(argument)};
  Assignment assignment{NamedSetting(argument.substr(0, equals)), {}};
  std::string_view value = argument.substr(equals + 1);
  ForEachFile([&](auto file) {
    using F = decltype(file);
    if (assignment.setting.file != F::kFile) return;
    ForEachSetting<F>([&](std::string_view name, auto field, auto setting) {
      if (name != assignment.setting.name) return;
      assignment.value = Checked<MemberType<decltype(field)>, MemberType<decltype(setting)>>(name, value);
    });
  });
  return assignment;
}

// Stores the assignment's value in the settings; true when it was one of the
// six options.
template <typename F>
bool Apply(const Assignment& assignment) {
  bool option = false;
  ForEachSetting<F>([&](std::string_view name, auto, auto setting) {
    if (name != assignment.setting.name) return;
    auto& target = F::Settings().*setting;
    using S = std::remove_cvref_t<decltype(target)>;
    if constexpr (std::is_same_v<S, std::int16_t>) {
      target = static_cast<std::int16_t>(std::stoi(assignment.value));
    } else {
      target = assignment.value;
    }
    option = kIsOption<S>;
  });
  return option;
}

// The one step that writes settings: every assignment, to one file or both,
// applied under the writers' locks to the files as they are now (a missing
// one is created from the defaults first), each file then saved as the quit
// menu's Save does. Naming any option rebuilds the editor command.
int WriteAssignments(const std::vector<Assignment>& assignments, std::string& err) {
  auto names = [&](File file) {
    return std::any_of(assignments.begin(), assignments.end(),
                       [file](const Assignment& a) { return a.setting.file == file; });
  };
  int code = ChangeConfigFiles(names(File::kEditor), names(File::kCommand), [&] {
    bool option_named = false;
    for (const Assignment& assignment : assignments) {
      if (assignment.setting.file == File::kEditor) {
        option_named |= Apply<EditorFile>(assignment);
      } else {
        Apply<CommandFile>(assignment);
      }
    }
    if (option_named) Config.EditorSettings.EditorCommand = BuildEditorCommand(Config.EditorSettings);
  });
  if (std::string warning = TakeLockWarning(); !warning.empty())
    err.append("tovecfg: ").append(warning).append("\n");
  if (code == 0) return kOptionsDone;
  err.append("tovecfg: ").append(Config.ConfigPath.full()).append(": ").append(Reason(code));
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
  for (const std::string& argument : request.operands) assignments.push_back(CheckedAssignment(argument));
  return WriteAssignments(assignments, err);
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
      err.append("tovecfg: ").append(*request.directory).append(": ").append(Reason(3)).append("\n");
      return kOptionsFileFailed;
    }
    InitConfigFiles();
    Config.ShowNotices = false;
    return request.action == Action::kShow ? Show(request, out, err) : Set(request, err);
  } catch (const BadUsage& bad) {
    err.append("tovecfg: ").append(bad.message).append("\n").append(kUsage);
    return kOptionsBadUsage;
  }
}
