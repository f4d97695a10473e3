// What a session's Save and Force Save keep of another writer's work, over
// every setting: a setting the session really changed keeps the session's
// value, any other the file's value as it is when the session saves, whether
// the form was accepted unchanged, the value changed and changed back, or
// MaxLines reset with F5; over files whose texts are blank-padded (as the
// forms store them) and unpadded (as the defaults are).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program_test_support.h"
#include "config/config_files.h"
#include "config/config_records.h"
#include "platform/keys.h"

namespace {

namespace keys = pc::keys;
using Bytes = std::vector<std::uint8_t>;
using Keys = std::vector<pc::KeyWord>;

// The program, with another writer that changes the files on disk just
// before the session's closing "q" is typed.
class MeanwhilePc : public ProgramPc {
 public:
  MeanwhilePc(std::size_t keys_before, std::function<void()> meanwhile)
      : keys_before_(keys_before), meanwhile_(std::move(meanwhile)) {}

  void WaitInput(int timeout_ms) override {
    if (pc::KeysBuffered() == 0 && delivered_ == keys_before_ && meanwhile_) {
      meanwhile_();
      meanwhile_ = nullptr;
    }
    ProgramPc::WaitInput(timeout_ms);
    if (pc::KeysBuffered() > 0) ++delivered_;
  }

 private:
  std::size_t keys_before_, delivered_ = 0;
  std::function<void()> meanwhile_;
};

enum class Action { kUnchanged, kChanged, kChangedBack, kReset };

// One setting: where a form edits it, the session's own value and another
// writer's.
struct Setting {
  const char* name;
  bool editor;  // in TOVE.CFG
  // The keys from the main bar that leave it as read (accepting its form),
  // change it, and change it and then back.
  std::function<Keys(Action, const std::string& read)> keys;
};

Keys Typed(std::string_view text) {
  Keys out;
  for (char c : text) out.push_back(keys::ForChar(static_cast<std::uint8_t>(c)));
  return out;
}
Keys Join(std::initializer_list<Keys> parts) {
  Keys out;
  for (const Keys& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}
Keys Enters(int count) { return Keys(static_cast<std::size_t>(count), keys::kEnter); }

// A text field of a form: the form's letters, the field's place among the
// form's `fields`, the value typed to change it.
Setting TextField(const char* name, bool editor, std::string form, int field, int fields, std::string mine) {
  return {name, editor, [=](Action action, const std::string& read) {
            auto once = [&](const std::string& value) {
              return Join({Typed(form), Enters(field), Typed(value), Enters(fields - field)});
            };
            switch (action) {
              case Action::kUnchanged: return Join({Typed(form), Enters(fields)});
              case Action::kChanged: return once(mine);
              default: return Join({once(mine), once(read.empty() ? " " : read)});
            }
          }};
}

// One of the six options: Space chooses the other answer.
Setting OptionField(const char* name, int field) {
  return {name, true, [=](Action action, const std::string&) {
            Keys space = action == Action::kUnchanged ? Keys{}
                         : action == Action::kChanged ? Keys{keys::kSpace}
                                                      : Keys{keys::kSpace, keys::kSpace};
            return Join({Typed("op"), Enters(field), space, {keys::Ctrl('w')}});
          }};
}

Setting MaxLinesField() {
  return {"MaxLines", true, [](Action action, const std::string& read) {
            switch (action) {
              case Action::kUnchanged: return Join({Typed("om"), Enters(1)});
              case Action::kChanged: return Join({Typed("om777"), Enters(1)});
              case Action::kChangedBack:
                return Join({Typed("om777"), Enters(1), Typed("om" + read), Enters(1)});
              default: return Join({Typed("om"), {keys::F(5)}});
            }
          }};
}

const std::vector<Setting>& Settings() {
  static const std::vector<Setting> settings = [] {
    std::vector<Setting> s = {MaxLinesField(), TextField("SpellChecker", true, "eo", 0, 1, "MINE.EXE")};
    const char* options[] = {"WordWrap",  "AutoSave",     "CreateBackups",
                             "StatusBar", "DisplayRuler", "RestoreScreen"};
    for (int i = 0; i < 6; ++i) s.push_back(OptionField(options[i], i));
    const char* external[] = {"Program1",  "HelpLine1", "MenuItem1", "Program2", "HelpLine2",
                              "MenuItem2", "Program3",  "HelpLine3", "MenuItem3"};
    for (int i = 0; i < 9; ++i)
      s.push_back(TextField(external[i], false, "eu", i, 9, i % 3 == 2 ? "[M]ine" : "MINE"));
    return s;
  }();
  return settings;
}

// A setting's value as text, set or read by its name over either record's
// settings.
template <typename Settings, typename Fields>
std::string ValueOf(Fields fields, const Settings& settings, std::string_view name) {
  std::string value;
  fields([&](std::string_view field_name, [[maybe_unused]] auto field, auto... setting) {
    if (field_name != name) return;
    (
        [&](const auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::int16_t>) {
            value = std::to_string(v);
          } else {
            value = v.str();
          }
        }(settings.*setting),
        ...);
  });
  return value;
}

template <typename Settings, typename Fields>
void SetValue(Fields fields, Settings& settings, std::string_view name, const std::string& value) {
  fields([&](std::string_view field_name, [[maybe_unused]] auto field, auto... setting) {
    if (field_name != name) return;
    (
        [&](auto& v) {
          if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::int16_t>) {
            v = static_cast<std::int16_t>(std::stoi(value));
          } else {
            v = value;
          }
        }(settings.*setting),
        ...);
  });
}

constexpr auto kEditorFields = [](auto&& visit) { EditorFields(visit); };
constexpr auto kCommandFields = [](auto&& visit) { CommandFields(visit); };

// Files an earlier run left, their texts blank-padded or not.
struct Files {
  EditorSettingsData editor;
  CommandSettingsData command;
};

Files StartingFiles(bool padded, std::int16_t max_lines) {
  auto text = [padded](std::string value, std::size_t width) {
    if (padded) value.resize(width, ' ');
    return value;
  };
  Files f{EditorSettingsOf(DefaultEditorConfig("")), CommandSettingsOf(DefaultCommandConfig(""))};
  f.editor.SpellChecker = text("SS.EXE", 40);
  f.editor.MaxLines = max_lines;
  f.editor.WordWrap = text("No", 3);
  f.editor.AutoSave = "Yes";
  f.editor.EditorCommand = BuildEditorCommand(f.editor);
  f.command.Program1 = text("LIST.COM", 40);
  f.command.HelpLine1 = text("Not Defined!", 40);
  f.command.HelpLine2 = text("Browse", 40);
  f.command.MenuItem1 = text("[L]ist", 12);
  f.command.MenuItem3 = text("NONE", 12);
  return f;
}

class SessionMergeTest : public ProgramTest {
 protected:
  void Put(const Files& files) {
    auto e = StoreEditorConfig(EditorConfigOf(files.editor, Cwd() + "/TOVE.CFG"));
    auto c = StoreCommandConfig(CommandConfigOf(files.command, Cwd() + "/ZUB.CFG"));
    testdir::WriteBytes(At("TOVE.CFG"), Bytes(e.begin(), e.end()));
    testdir::WriteBytes(At("ZUB.CFG"), Bytes(c.begin(), c.end()));
  }
  Files Now() {
    Bytes e = testdir::ReadBytes(At("TOVE.CFG")), c = testdir::ReadBytes(At("ZUB.CFG"));
    return {EditorSettingsOf(
                LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes>(e.data(), e.size()))),
            CommandSettingsOf(
                LoadCommandConfig(std::span<const std::uint8_t, kCommandConfigBytes>(c.data(), c.size())))};
  }
};

std::string_view TrimmedRight(std::string_view text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// What the session's keys make of a setting they change.
std::string MineValue(const Setting& s, Action action, const std::string& read) {
  std::string_view name = s.name;
  if (name == "MaxLines") return action == Action::kReset ? "1024" : "777";
  if (name == "SpellChecker") return "MINE.EXE";
  if (s.editor) return SameSettingText(read, "Yes") ? "No " : "Yes";
  return name.starts_with("Menu") ? "[M]ine" : "MINE";
}

std::string OtherValue(const Setting& s, const std::string& read) {
  if (std::string_view(s.name) == "MaxLines") return "4321";
  if (s.editor && std::string_view(s.name) != "SpellChecker")
    return SameSettingText(read, "Yes") ? "No " : "Yes";
  return std::string(s.name).starts_with("Menu") ? "[T]heirs" : "THEIRS";
}

TEST_F(SessionMergeTest, OnlyWhatTheSessionReallyChangedTakesAnotherWritersValueAway) {
  int runs = 0;
  for (const Setting& s : Settings()) {
    const bool max_lines = std::string_view(s.name) == "MaxLines";
    std::vector<Action> actions = {Action::kUnchanged, Action::kChanged, Action::kChangedBack};
    if (max_lines) actions.push_back(Action::kReset);
    for (Action action : actions) {
      for (std::int16_t read_max : max_lines&& action == Action::kReset
                                       ? std::vector<std::int16_t>{2000, 1024}
                                       : std::vector<std::int16_t>{2000}) {
        for (bool padded : {false, true}) {
          for (bool other_writer : {false, true}) {
            for (char end : {'s', 'f'}) {
              SCOPED_TRACE(std::string(s.name) + " action " + std::to_string(static_cast<int>(action)) +
                           (padded ? " padded" : " unpadded") +
                           (other_writer ? ", another writer" : ", alone") + " read MaxLines " +
                           std::to_string(read_max) + ", end " + end);
              Files start = StartingFiles(padded, read_max);
              std::string read = s.editor ? ValueOf(kEditorFields, start.editor, s.name)
                                          : ValueOf(kCommandFields, start.command, s.name);
              Keys session = s.keys(action, std::string(TrimmedRight(read)));
              Files theirs = start;
              if (other_writer) {
                std::string other = OtherValue(s, read);
                if (s.editor) {
                  SetValue(kEditorFields, theirs.editor, s.name, other);
                  theirs.editor.EditorCommand = BuildEditorCommand(theirs.editor);
                } else {
                  SetValue(kCommandFields, theirs.command, s.name, other);
                }
              }
              pc::Boot(std::make_unique<MeanwhilePc>(session.size() + 1, [&] { Put(theirs); }));
              pc::dos::UnsetEnv("PATH");
              Put(start);
              device().Key(keys::kEnter);
              for (pc::KeyWord key : session) device().Key(key);
              device().Type(std::string("q") + end);
              ASSERT_EQ(Run(), 0);
              ++runs;

              // The session's value where it changed the setting for real
              // and its file was written, the file's as it is otherwise.
              const bool changes =
                  action == Action::kChanged || (action == Action::kReset && read_max != 1024);
              const bool written = end == 'f' || action != Action::kReset;
              Files expected = theirs;
              Files now = Now();
              if (changes && written) {
                std::string mine = MineValue(s, action, read);
                if (s.editor) {
                  SetValue(kEditorFields, expected.editor, s.name, mine);
                } else {
                  SetValue(kCommandFields, expected.command, s.name, mine);
                }
              }
              // An options form accepted builds the editor command anew.
              if (s.editor && !max_lines && std::string_view(s.name) != "SpellChecker")
                expected.editor.EditorCommand = BuildEditorCommand(expected.editor);
              EXPECT_EQ(ChangedEditorSettings(now.editor, expected.editor), std::vector<std::string_view>{});
              EXPECT_EQ(ChangedCommandSettings(now.command, expected.command),
                        std::vector<std::string_view>{});
              if (!changes) {  // the file's bytes of the setting, not the session's padding
                EXPECT_EQ(s.editor ? ValueOf(kEditorFields, now.editor, s.name)
                                   : ValueOf(kCommandFields, now.command, s.name),
                          s.editor ? ValueOf(kEditorFields, theirs.editor, s.name)
                                   : ValueOf(kCommandFields, theirs.command, s.name));
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(runs, 200);
}

}  // namespace
