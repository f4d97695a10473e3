// Random histories of writers sharing the two files: sessions of the whole
// program that edit, accept, abort and end in Force Save, Save or No Save,
// and the options --set, --load and --show, each in a child process on a
// headless PC whose clock is real (lock waits take real time) and whose
// notices cost none. Each writer stops at the named steps of its file work
// and goes on only when the checker says so, so the seed decides the order
// of events. A reference model then says what the files must hold: a
// writer's changes are the settings whose value when it writes differs from
// what it read (by the program's own rule for "changed"), and each setting
// ends as the last writer that changed it left it, or as it was.
//
// TOVECFG_HISTORIES=N runs N histories instead of the default;
// TOVECFG_HISTORY_SEED=S runs the one history of seed S.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line_options.h"
#include "app/startup.h"
#include "config/config_files.h"
#include "config/config_records.h"
#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;
namespace keys = pc::keys;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDefaultHistories = 1000;
// How long the checker waits for any writer to say something before it
// counts the history as hung: far past the writers' own 5 s lock wait.
constexpr int kHungMs = 20000;

// ---- what a writer tells the checker, one line each ----------------------
//   read E|C HEX                   a record read (the file's bytes)
//   locked                         every lock of a work taken
//   write E|C SESSION WRITTEN R    before a file's bytes go to disk: the
//                                  session's settings as a record, the
//                                  record written, R 1 when the session
//                                  accepted the editor options form
//   wait                           began to wait (a lock another holds)
// After each but "wait" it waits for the checker's go.

std::string Hex(const std::uint8_t* data, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (std::size_t i = 0; i < size; ++i) {
    hex += kDigits[data[i] >> 4];
    hex += kDigits[data[i] & 15];
  }
  return hex;
}

Bytes Unhex(std::string_view hex) {
  Bytes bytes;
  auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>(digit(hex[i]) * 16 + digit(hex[i + 1])));
  return bytes;
}

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes) {
  return Hex(bytes.data(), N);
}

// Which of the two files the current work is on.
char FileLetter() {
  return SameInAnyCase(fs::path(Config.ConfigPath.full()).filename().string(), kEditorConfigName) ? 'E' : 'C';
}

// The writer's side: a headless PC with a real clock that reports its steps
// and its waits on `out` and takes its go from `in`.
class WriterPc : public pc::Headless {
 public:
  WriterPc(int out, int in) : Headless(WriterOptions()), out_(out), in_(in) {}

  void Sleep(unsigned ms) override {
    // Only a lock's wait between its tries takes time: the notices' second,
    // the boxes' steps and the beeps are no part of a history.
    if (ms != kLockRetryMs) return;
    if (!waiting_) {
      Send("wait");
      waiting_ = true;
    }
    Headless::Sleep(ms);
  }

  void Step(std::string_view point) {
    std::string line(point);
    if (point == "read") line += ReadLine();
    if (point == "write") line += WriteLine();
    Send(line);
    waiting_ = false;
    char go = 0;
    while (::read(in_, &go, 1) < 0 && errno == EINTR) {
    }
  }

 private:
  static constexpr unsigned kLockRetryMs = 10;

  static Options WriterOptions() {
    Options options;
    options.mouse = false;
    options.real_clock = true;
    options.idle_limit_ms = 60 * 1000;
    return options;
  }
  static std::string ReadLine() {
    if (FileLetter() == 'E')
      return Config.EditorAsRead ? " E " + Hex(Config.EditorAsRead->bytes) : std::string(" E -");
    return Config.CommandAsRead ? " C " + Hex(Config.CommandAsRead->bytes) : std::string(" C -");
  }
  std::string WriteLine() const {
    if (FileLetter() == 'E') {
      return " E " + Hex(StoreEditorConfig(EditorConfigOf(Config.EditorSettings, ""))) + " " +
             Hex(StoreEditorConfig(Config.EditorRecord)) + " " + (Config.EditorOptionsAccepted ? "1" : "0");
    }
    return " C " + Hex(StoreCommandConfig(CommandConfigOf(Config.CommandSettings, ""))) + " " +
           Hex(StoreCommandConfig(Config.CommandRecord)) + " 0";
  }
  void Send(std::string line) {
    line += '\n';
    [[maybe_unused]] auto sent = ::write(out_, line.data(), line.size());
  }

  int out_, in_;
  bool waiting_ = false;
};

// ---- the random parts of a history ----------------------------------------

constexpr std::array<std::string_view, 6> kOptionNames = {"WordWrap",  "AutoSave",     "CreateBackups",
                                                          "StatusBar", "DisplayRuler", "RestoreScreen"};

std::string RandomText(std::mt19937& rng, std::size_t most) {
  static constexpr std::string_view kChars = "ABCDEFXYZ.:\\0123-_";
  std::size_t length = std::uniform_int_distribution<std::size_t>(1, most)(rng);
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += kChars[std::uniform_int_distribution<std::size_t>(0, kChars.size() - 1)(rng)];
  return text;
}

bool Chance(std::mt19937& rng, int percent) {
  return std::uniform_int_distribution<int>(0, 99)(rng) < percent;
}

std::string MaybePadded(std::mt19937& rng, std::string text, std::size_t width) {
  if (Chance(rng, 50)) text.resize(std::max(text.size(), width), ' ');
  return text;
}

std::string RandomOption(std::mt19937& rng) {
  return Chance(rng, 50) ? "Yes" : (Chance(rng, 50) ? "No " : "No");
}

// Files as other writers may have left them: texts padded or not.
std::pair<Bytes, Bytes> RandomFiles(std::mt19937& rng, const std::string& dir) {
  EditorSettingsData e = EditorSettingsOf(DefaultEditorConfig(""));
  if (Chance(rng, 50)) e.SpellChecker = MaybePadded(rng, RandomText(rng, 12), 40);
  if (Chance(rng, 50))
    e.MaxLines = static_cast<std::int16_t>(std::uniform_int_distribution<int>(1, 16000)(rng));
  for (auto* option :
       {&e.WordWrap, &e.AutoSave, &e.CreateBackups, &e.StatusBar, &e.DisplayRuler, &e.RestoreScreen})
    if (Chance(rng, 40)) *option = RandomOption(rng);
  e.EditorCommand = Chance(rng, 70) ? BuildEditorCommand(e) : CountedString<55>("HAND MADE");
  CommandSettingsData c = CommandSettingsOf(DefaultCommandConfig(""));
  for (auto* text : {&c.Program1, &c.Program2, &c.Program3, &c.HelpLine1, &c.HelpLine2, &c.HelpLine3})
    if (Chance(rng, 40)) *text = MaybePadded(rng, RandomText(rng, 12), 40);
  for (auto* item : {&c.MenuItem1, &c.MenuItem2, &c.MenuItem3})
    if (Chance(rng, 40)) *item = MaybePadded(rng, RandomText(rng, 10), 12);
  auto editor = StoreEditorConfig(EditorConfigOf(e, dir + "/TOVE.CFG"));
  auto command = StoreCommandConfig(CommandConfigOf(c, dir + "/ZUB.CFG"));
  return {Bytes(editor.begin(), editor.end()), Bytes(command.begin(), command.end())};
}

// A session's keys after the start-up message: one to three forms, each
// accepted, aborted or reset, then the quit menu's choice.
std::vector<pc::KeyWord> SessionKeys(std::mt19937& rng) {
  std::vector<pc::KeyWord> out;
  auto type = [&](std::string_view text) {
    for (char c : text) out.push_back(keys::ForChar(static_cast<std::uint8_t>(c)));
  };
  auto end_field = [&] { out.push_back(keys::kEnter); };
  int forms = std::uniform_int_distribution<int>(1, 3)(rng);
  for (int f = 0; f < forms; ++f) {
    switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
      case 0:  // the maximum of lines
        type("om");
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
          case 0: type(std::to_string(std::uniform_int_distribution<int>(1, 16000)(rng))), end_field(); break;
          case 1: out.push_back(keys::kEsc); break;
          case 2: out.push_back(keys::F(5)); break;
          default: end_field();
        }
        break;
      case 1: {  // the six options
        type("op");
        int stop = std::uniform_int_distribution<int>(0, 7)(rng);  // 6: Ctl-W, 7: Esc at the last
        for (int field = 0; field < 6; ++field) {
          if (Chance(rng, 40)) out.push_back(keys::kSpace);
          if (field == 5 && stop >= 6) break;
          end_field();
        }
        if (stop == 6) out.push_back(keys::Ctrl('w'));
        if (stop == 7) out.push_back(keys::kEsc);
        break;
      }
      case 2:  // the spell checker
        type("eo");
        switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
          case 0: type(RandomText(rng, 12)), end_field(); break;
          case 1: out.push_back(keys::kEsc); break;
          default: end_field();
        }
        break;
      default: {  // the external programs
        type("eu");
        int fields = std::uniform_int_distribution<int>(1, 9)(rng);
        for (int field = 0; field < fields; ++field) {
          if (Chance(rng, 40)) type(RandomText(rng, field % 3 == 2 ? 10 : 12));
          if (field < 8) end_field();
        }
        if (fields == 9) {
          end_field();
        } else {
          out.push_back(Chance(rng, 50) ? keys::Ctrl('w') : keys::kEsc);
        }
      }
    }
  }
  type("q");
  static constexpr std::string_view kEnds = "fsn";
  type(kEnds.substr(std::uniform_int_distribution<std::size_t>(0, 2)(rng), 1));
  return out;
}

// --set's or --load's settings: a few names, each once, with valid values.
std::vector<std::string> RandomAssignments(std::mt19937& rng) {
  static constexpr std::array<std::string_view, 16> kNames = {
      "SpellChecker", "MaxLines",  "WordWrap",      "AutoSave",     "StatusBar", "Program1",
      "Program2",     "Program3",  "HelpLine1",     "HelpLine2",    "HelpLine3", "MenuItem1",
      "MenuItem2",    "MenuItem3", "RestoreScreen", "CreateBackups"};
  std::vector<std::string_view> names(kNames.begin(), kNames.end());
  std::shuffle(names.begin(), names.end(), rng);
  names.resize(std::uniform_int_distribution<std::size_t>(1, 4)(rng));
  std::vector<std::string> out;
  for (std::string_view name : names) {
    std::string value;
    if (name == "MaxLines") {
      value = std::to_string(std::uniform_int_distribution<int>(1, 16000)(rng));
    } else if (std::find(kOptionNames.begin(), kOptionNames.end(), name) != kOptionNames.end()) {
      value = Chance(rng, 50) ? "Yes" : "No";
    } else {
      value = RandomText(rng, name.starts_with("Menu") ? 10 : 12);
    }
    out.push_back(std::string(name) + "=" + value);
  }
  return out;
}

enum class Layout { kOneDirectory, kHardLinks, kSharedPath };

// ---- one writer, in its child ------------------------------------------------

struct WriterPlan {
  enum Kind { kSession, kSet, kLoad, kShow } kind;
  fs::path cwd;
  std::optional<std::string> path_variable;
  std::string lock_seam;             // how the platform's locks behave
  std::vector<pc::KeyWord> keys;     // a session's
  std::vector<std::string> options;  // the options' parameters
};

[[noreturn]] void RunWriter(const WriterPlan& plan, int out, int in) {
  if (::chdir(plan.cwd.c_str()) != 0) ::_exit(90);
  if (plan.path_variable) {
    ::setenv("PATH", plan.path_variable->c_str(), 1);
  } else {
    ::unsetenv("PATH");
  }
  if (plan.lock_seam.empty()) {
    ::unsetenv("TOVECFG_LOCK_SEAM");
  } else {
    ::setenv("TOVECFG_LOCK_SEAM", plan.lock_seam.c_str(), 1);
  }
  auto device = std::make_unique<WriterPc>(out, in);
  WriterPc* writer = device.get();
  pc::Boot(std::move(device));
  Config.StepHook = [writer](std::string_view point) { writer->Step(point); };
  int status = 0;
  if (plan.kind == WriterPlan::kSession) {
    writer->Key(keys::kEnter);
    for (pc::KeyWord key : plan.keys) writer->Key(key);
    status = pc::RunUntilHalt([] { TovecfgMain({}); });
  } else {
    std::string text, complaints;
    status = RunCommandLineOptions(plan.options, text, complaints);
    if (status != 0) std::fprintf(stderr, "%s", complaints.c_str());
  }
  ::_exit(status);
}

// ---- the checker's side -------------------------------------------------------

struct Writer {
  WriterPlan plan;
  pid_t pid = -1;
  int from = -1, to = -1;
  std::string pending;  // a line not yet whole
  enum State { kRunning, kStopped, kWaiting, kEnded } state = kRunning;
  int status = -1;
  std::optional<Bytes> base_editor, base_command;
};

struct Commit {
  char file;
  Bytes session, written, base;
  bool rebuilds;
};

class History {
 public:
  explicit History(std::uint32_t seed, const fs::path& root) : seed_(seed), rng_(seed), root_(root) {}

  // Empty when the history kept every setting; else what went wrong.
  std::string Run() {
    Lay();
    for (Writer& w : writers_) Start(w);
    std::string failure = Schedule();
    for (Writer& w : writers_) End(w);
    if (failure.empty()) failure = Check();
    if (std::getenv("TOVECFG_HISTORY_TRACE")) {
      std::fprintf(stderr, "seed %u layout %d seam %s writers %zu commits %zu:", seed_,
                   static_cast<int>(layout_), seam_.empty() ? "-" : seam_.c_str(), writers_.size(),
                   commits_.size());
      for (const Writer& w : writers_)
        std::fprintf(stderr, " %d/%d", static_cast<int>(w.plan.kind), w.status);
      std::fprintf(stderr, "\n");
    }
    return failure;
  }

 private:
  void Lay() {
    layout_ = static_cast<Layout>(std::uniform_int_distribution<int>(0, 2)(rng_));
    fs::path home = root_ / (layout_ == Layout::kSharedPath ? "shared" : "d1");
    fs::create_directories(home);
    auto [editor, command] = RandomFiles(rng_, home.string());
    Write(home / "TOVE.CFG", editor);
    Write(home / "ZUB.CFG", command);
    initial_editor_ = editor;
    initial_command_ = command;
    states_.push_back(editor);
    states_.push_back(command);
    std::vector<fs::path> cwds{home};
    std::optional<std::string> path_variable;
    if (layout_ == Layout::kHardLinks) {
      fs::create_directories(root_ / "d2");
      fs::create_hard_link(home / "TOVE.CFG", root_ / "d2" / "TOVE.CFG");
      fs::create_hard_link(home / "ZUB.CFG", root_ / "d2" / "ZUB.CFG");
      cwds.push_back(root_ / "d2");
    }
    if (layout_ == Layout::kSharedPath) {
      cwds = {root_ / "c1", root_ / "c2"};
      for (const fs::path& cwd : cwds) fs::create_directories(cwd);
      path_variable = "/nonexistent:" + home.string();
    }
    files_ = home;
    // As on a local disk, or as on a file system shared with other machines:
    // directory locks that exclude no other client, or no file locks at all.
    static constexpr std::array<const char*, 3> kSeams = {"", "remote-directories", "no-file-locks"};
    // (Two links in two directories are kept apart by the file's lock
    // alone: where file locks are refused nothing can, and the program says
    // so instead.)
    std::size_t seams = layout_ == Layout::kHardLinks ? 2 : kSeams.size();
    seam_ = kSeams[std::uniform_int_distribution<std::size_t>(0, seams - 1)(rng_)];
    int count = std::uniform_int_distribution<int>(2, 4)(rng_);
    for (int i = 0; i < count; ++i) {
      WriterPlan plan;
      int kind = std::uniform_int_distribution<int>(0, 99)(rng_);
      plan.kind = kind < 50   ? WriterPlan::kSession
                  : kind < 75 ? WriterPlan::kSet
                  : kind < 90 ? WriterPlan::kLoad
                              : WriterPlan::kShow;
      plan.cwd = cwds[std::uniform_int_distribution<std::size_t>(0, cwds.size() - 1)(rng_)];
      plan.path_variable = path_variable;
      plan.lock_seam = seam_;
      switch (plan.kind) {
        case WriterPlan::kSession: plan.keys = SessionKeys(rng_); break;
        case WriterPlan::kSet:
          plan.options = {"--set"};
          for (std::string& a : RandomAssignments(rng_)) plan.options.push_back(a);
          break;
        case WriterPlan::kLoad: {
          fs::path text = root_ / ("load" + std::to_string(i) + ".txt");
          std::ofstream file(text);
          for (const std::string& a : RandomAssignments(rng_)) file << a << '\n';
          plan.options = {"--load", text.string()};
          break;
        }
        case WriterPlan::kShow: plan.options = {"--show"}; break;
      }
      Writer writer;
      writer.plan = std::move(plan);
      writers_.push_back(std::move(writer));
    }
  }

  static void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  void Start(Writer& w) {
    int up[2], down[2];
    if (::pipe2(up, O_CLOEXEC) != 0 || ::pipe2(down, O_CLOEXEC) != 0) std::abort();
    std::fflush(nullptr);
    w.pid = ::fork();
    if (w.pid == 0) {
      ::close(up[0]);
      ::close(down[1]);
      RunWriter(w.plan, up[1], down[0]);
    }
    ::close(up[1]);
    ::close(down[0]);
    w.from = up[0];
    w.to = down[1];
  }

  void End(Writer& w) {
    if (w.pid > 0 && w.state != Writer::kEnded) ::kill(w.pid, SIGKILL);
    if (w.pid > 0) {
      int status = 0;
      ::waitpid(w.pid, &status, 0);
      if (w.status < 0) w.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    if (w.from >= 0) ::close(w.from);
    if (w.to >= 0) ::close(w.to);
    w.from = w.to = -1;
  }

  // Lets one stopped writer go at a time, at random, while none runs; a
  // writer waiting for a lock does not count as running.
  std::string Schedule() {
    for (;;) {
      auto running = std::count_if(writers_.begin(), writers_.end(),
                                   [](const Writer& w) { return w.state == Writer::kRunning; });
      if (running == 0) {
        std::vector<Writer*> stopped;
        for (Writer& w : writers_)
          if (w.state == Writer::kStopped) stopped.push_back(&w);
        if (!stopped.empty()) {
          Writer& next = *stopped[std::uniform_int_distribution<std::size_t>(0, stopped.size() - 1)(rng_)];
          char go = 'g';
          if (::write(next.to, &go, 1) != 1) return "a writer took no go";
          next.state = Writer::kRunning;
        }
      }
      if (std::all_of(writers_.begin(), writers_.end(),
                      [](const Writer& w) { return w.state == Writer::kEnded; }))
        return {};
      if (std::string failure = Listen(); !failure.empty()) return failure;
    }
  }

  std::string Listen() {
    std::vector<pollfd> fds;
    std::vector<Writer*> whose;
    for (Writer& w : writers_) {
      if (w.state == Writer::kEnded) continue;
      fds.push_back({w.from, POLLIN, 0});
      whose.push_back(&w);
    }
    if (::poll(fds.data(), fds.size(), kHungMs) <= 0) return "no writer said anything for 20 s";
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      Writer& w = *whose[i];
      char buffer[4096];
      ssize_t got = ::read(w.from, buffer, sizeof buffer);
      if (got <= 0) {
        w.state = Writer::kEnded;
        continue;
      }
      w.pending.append(buffer, static_cast<std::size_t>(got));
      std::size_t end;
      while ((end = w.pending.find('\n')) != std::string::npos) {
        std::string line = w.pending.substr(0, end);
        w.pending.erase(0, end + 1);
        if (std::string failure = Heard(w, line); !failure.empty()) return failure;
      }
    }
    return {};
  }

  std::string Heard(Writer& w, const std::string& line) {
    if (std::getenv("TOVECFG_HISTORY_TRACE"))
      std::fprintf(stderr, "  %d: %.40s\n", static_cast<int>(w.pid), line.c_str());
    std::istringstream words(line);
    std::string point;
    words >> point;
    if (point == "wait") {
      w.state = Writer::kWaiting;
      return {};
    }
    w.state = Writer::kStopped;
    if (point == "read") {
      char file = 0;
      std::string hex;
      words >> file >> hex;
      if (hex == "-") return {};
      Bytes read = Unhex(hex);
      if (std::find(states_.begin(), states_.end(), read) == states_.end())
        return std::string("a read of ") + (file == 'E' ? "TOVE.CFG" : "ZUB.CFG") +
               " saw a record no writer wrote (a mixed or half-written read)";
      auto& base = file == 'E' ? w.base_editor : w.base_command;
      if (!base) base = read;
    } else if (point == "write") {
      char file = 0;
      std::string session, written;
      int rebuilds = 0;
      words >> file >> session >> written >> rebuilds;
      const auto& base = file == 'E' ? w.base_editor : w.base_command;
      if (!base) return "a writer wrote a file it never read";
      Commit commit{file, Unhex(session), Unhex(written), *base, rebuilds != 0};
      // The options rebuild the editor command when they change an option.
      if (file == 'E' && w.plan.kind != WriterPlan::kSession) {
        for (std::string_view name : ChangedEditorSettings(EditorOf(commit.session), EditorOf(commit.base)))
          commit.rebuilds |= std::find(kOptionNames.begin(), kOptionNames.end(), name) != kOptionNames.end();
      }
      commits_.push_back(std::move(commit));
      states_.push_back(Unhex(written));
    }
    return {};
  }

  // The model's files against the real ones.
  std::string Check() {
    for (const Writer& w : writers_) {
      if (w.status != 0)
        return "a writer ended with status " + std::to_string(w.status) +
               (w.plan.kind == WriterPlan::kSession ? " (a session)" : " (" + w.plan.options[0] + ")");
    }
    Bytes editor = Read(files_ / "TOVE.CFG"), command = Read(files_ / "ZUB.CFG");
    if (editor.size() != kEditorConfigBytes || command.size() != kCommandConfigBytes)
      return "a file is not its record's size";
    if (layout_ == Layout::kHardLinks &&
        (Read(root_ / "d2" / "TOVE.CFG") != editor || Read(root_ / "d2" / "ZUB.CFG") != command))
      return "the two links no longer name one file";
    if (layout_ == Layout::kSharedPath &&
        (fs::exists(root_ / "c1" / "TOVE.CFG") || fs::exists(root_ / "c2" / "TOVE.CFG") ||
         fs::exists(root_ / "c1" / "ZUB.CFG") || fs::exists(root_ / "c2" / "ZUB.CFG")))
      return "a file found along PATH was written elsewhere";
    std::string lost = CheckEditor(editor);
    if (lost.empty()) lost = CheckCommand(command);
    return lost;
  }

  static EditorSettingsData EditorOf(const Bytes& bytes) {
    return EditorSettingsOf(LoadEditorConfig(
        std::span<const std::uint8_t, kEditorConfigBytes>(bytes.data(), kEditorConfigBytes)));
  }
  static CommandSettingsData CommandOf(const Bytes& bytes) {
    return CommandSettingsOf(LoadCommandConfig(
        std::span<const std::uint8_t, kCommandConfigBytes>(bytes.data(), kCommandConfigBytes)));
  }

  // Each setting as the last writer that changed it left it.
  template <typename Settings, typename Fields, typename Of, typename Changed>
  std::string Expect(Fields fields, Of of, Changed changed, char file, const Bytes& initial, const Bytes& now,
                     Settings& expected) {
    expected = of(initial);
    for (const Commit& c : commits_) {
      if (c.file != file) continue;
      Settings session = of(c.session);
      for (std::string_view name : changed(session, of(c.base))) {
        fields([&](std::string_view field_name, [[maybe_unused]] auto field, auto... setting) {
          if (field_name == name && field_name != "EditorCommand")
            ((expected.*setting = session.*setting), ...);
        });
      }
    }
    Settings actual = of(now);
    std::string lost;
    fields([&](std::string_view name, [[maybe_unused]] auto field, auto... setting) {
      if (name == "EditorCommand") return;
      if (((!SameSetting(actual.*setting, expected.*setting)) || ...)) lost += " " + std::string(name);
    });
    return lost.empty() ? std::string() : "lost update of" + lost;
  }

  std::string CheckEditor(const Bytes& now) {
    EditorSettingsData expected;
    std::string lost = Expect(
        [](auto&& visit) { EditorFields(visit); }, EditorOf,
        [](const EditorSettingsData& a, const EditorSettingsData& b) { return ChangedEditorSettings(a, b); },
        'E', initial_editor_, now, expected);
    if (!lost.empty()) return lost;
    EditorSettingsData actual = EditorOf(now);
    bool rebuilt = std::any_of(commits_.begin(), commits_.end(),
                               [](const Commit& c) { return c.file == 'E' && c.rebuilds; });
    auto command = rebuilt ? BuildEditorCommand(actual) : EditorOf(initial_editor_).EditorCommand;
    if (!SameSetting(actual.EditorCommand, command))
      return "EditorCommand is \"" + actual.EditorCommand.str() + "\", not \"" + command.str() + "\"" +
             (rebuilt ? " (what the options build)" : " (as it was)");
    if (actual.MaxLines < 1 || actual.MaxLines > 16000) return "MaxLines out of range";
    for (const auto* option : {&actual.WordWrap, &actual.AutoSave, &actual.CreateBackups, &actual.StatusBar,
                               &actual.DisplayRuler, &actual.RestoreScreen}) {
      if (!SameSettingText(*option, "Yes") && !SameSettingText(*option, "No"))
        return "an option neither Yes nor No";
    }
    return {};
  }

  std::string CheckCommand(const Bytes& now) {
    CommandSettingsData expected;
    return Expect([](auto&& visit) { CommandFields(visit); }, CommandOf,
                  [](const CommandSettingsData& a, const CommandSettingsData& b) {
                    return ChangedCommandSettings(a, b);
                  },
                  'C', initial_command_, now, expected);
  }

  std::uint32_t seed_;
  std::mt19937 rng_;
  fs::path root_, files_;
  Layout layout_ = Layout::kOneDirectory;
  std::string seam_;
  std::vector<Writer> writers_;
  Bytes initial_editor_, initial_command_;
  std::vector<Bytes> states_;  // every record a file held or was given
  std::vector<Commit> commits_;
};

int HistoriesToRun() {
  const char* count = std::getenv("TOVECFG_HISTORIES");
  return count ? std::max(1, std::atoi(count)) : kDefaultHistories;
}

TEST(SaveHistoryTest, EveryWriterKeepsWhatItChangedAndNothingElse) {
  fs::path root = fs::temp_directory_path() / ("tovecfg-histories-" + std::to_string(::getpid()));
  fs::create_directories(root);
  std::vector<std::uint32_t> seeds;
  if (const char* one = std::getenv("TOVECFG_HISTORY_SEED")) {
    seeds.push_back(static_cast<std::uint32_t>(std::strtoul(one, nullptr, 10)));
  } else {
    std::random_device device;
    std::uint32_t first = device();
    for (int i = 0; i < HistoriesToRun(); ++i) seeds.push_back(first + static_cast<std::uint32_t>(i));
  }
  int failed = 0;
  std::size_t run = 0;
  for (std::uint32_t seed : seeds) {
    ++run;
    fs::path dir = root / std::to_string(seed);
    fs::create_directories(dir);
    std::string failure = History(seed, dir).Run();
    if (!failure.empty()) {
      ADD_FAILURE() << "history " << seed << ": " << failure << " (TOVECFG_HISTORY_SEED=" << seed
                    << " runs it again)";
      if (++failed == 5) break;
    }
    fs::remove_all(dir);
  }
  fs::remove_all(root);
  std::printf("%zu histories checked, %d failed\n", run, failed);
}

}  // namespace
