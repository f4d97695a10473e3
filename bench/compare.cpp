// Runs TOVECFG and two menu programs side by side in fresh pseudo-terminals
// (xterm-256color, C.UTF-8) and prints, per program, the median of several
// runs taken in turn (interleaved):
//   - the first byte and the first full screen after the fork,
//   - the peak resident memory at the ready menu on 80x25 and on 200x60,
//   - processor time and wake-ups over an idle spell,
//   - per update (one key and the screen's answer): the bytes and write()
//     calls of a highlight move on the menu bar, a typed character and a
//     Backspace in a text field (overwrite mode, past the field's first
//     key), a move to the next field of a form, opening and closing that
//     form; and the bytes each update needs at least, computed from the
//     pictures before and after it (bench/screen_model.h),
//   - processor time per key in the text field, and the time from a key to
//     the last byte of the screen's answer.
//
//   bench_compare TOVECFG [RUNS] [IDLE_SECONDS]
//
// The other programs are looked up on PATH; one that is missing is left out.
// Their counterparts: dialog --menu, --inputbox and --form (the form has
// nine fields, as TOVECFG's external programs form); whiptail --menu and
// --inputbox (it has no form: its form figures stay empty).
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/screen_model.h"

namespace {

enum Figure {
  kFirstByte,
  kFirstScreen,
  kRss,
  kRssLarge,
  kIdleCpu,
  kIdleWakeups,
  kTypedBytes,
  kTypedWrites,
  kTypedMinimum,
  kBackspaceBytes,
  kBackspaceWrites,
  kBackspaceMinimum,
  kBarBytes,
  kBarWrites,
  kBarMinimum,
  kBarRatio,
  kFieldBytes,
  kFieldWrites,
  kFieldMinimum,
  kFieldRatio,
  kOpenBytes,
  kOpenWrites,
  kOpenMinimum,
  kCloseBytes,
  kCloseWrites,
  kCloseMinimum,
  kCpuPerKey,
  kLatency,
  kFigures
};

struct FigureText {
  const char* name;
  const char* goal;
  const char* format;
};
constexpr FigureText kFigureText[kFigures] = {
    {"first byte after exec, ms", "below dialog", "%.2f"},
    {"first full screen, ms", "below dialog", "%.2f"},
    {"peak RSS at the ready menu, 80x25, KiB", "below the best peer", "%.0f"},
    {"peak RSS at the ready menu, 200x60, KiB", "within 5 % of 80x25, below the best peer", "%.0f"},
    {"idle CPU over the idle spell, ms", "at most dialog's", "%.2f"},
    {"idle wake-ups over the idle spell", "0", "%.0f"},
    {"bytes per typed character", "≤ 3", "%.0f"},
    {"write() calls per typed character", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"bytes per Backspace", "≤ 5", "%.0f"},
    {"write() calls per Backspace", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"bytes per bar move (Right×7, Left×7)", "≤ 116", "%.0f"},
    {"write() calls per bar move", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"  bytes ÷ minimum", "≤ 1.1", "%.2f"},
    {"bytes per field move (Down)", "≤ 136", "%.0f"},
    {"write() calls per field move", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"  bytes ÷ minimum", "≤ 1.1", "%.2f"},
    {"bytes to open the form", "", "%.0f"},
    {"write() calls to open the form", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"bytes to close the form", "", "%.0f"},
    {"write() calls to close the form", "1", "%.0f"},
    {"  its minimum, bytes", "", "%.0f"},
    {"CPU per key in a text field, µs", "below whiptail's", "%.0f"},
    {"key to screen, ms", "at most dialog's", "%.2f"},
};

using Figures = std::vector<double>;

double Now() {
  struct timespec t {};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// A field "Name: value" of /proc/PID/<file>.
long ProcField(pid_t pid, const char* file, const std::string& name) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(name + ":", 0) == 0) return std::strtol(line.c_str() + name.size() + 1, nullptr, 10);
  return -1;
}

// Processor time (ns) and times scheduled, from /proc/PID/schedstat.
std::pair<double, double> SchedStat(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double cpu = 0, waited = 0, slices = 0;
  in >> cpu >> waited >> slices;
  return {cpu, slices};
}

double Median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return x < 0; });
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One update: what the terminal received for one key.
struct Update {
  double bytes = 0, writes = 0, minimum = 0;
};

class Session {
 public:
  Session(const std::vector<std::string>& argv, int rows, int columns) : model_(rows, columns) {
    char directory[] = "/tmp/bench-compare-XXXXXX";
    if (mkdtemp(directory) == nullptr) return;
    directory_ = directory;
    struct winsize size = {static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
    start_ = Now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory) != 0) std::_Exit(126);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execvp(args[0], args.data());
      std::_Exit(127);
    }
  }
  ~Session() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      Drain(0.2);
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    std::error_code ignored;
    if (!directory_.empty()) std::filesystem::remove_all(directory_, ignored);
  }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  bool ok() const { return pid_ > 0 && master_ >= 0; }
  pid_t pid() const { return pid_; }
  double start() const { return start_; }
  bool ended() const { return ended_; }
  const bench::Picture& picture() const { return model_.picture(); }

  // Reads until the terminal has been quiet for `quiet` seconds (or `limit`
  // has passed, or the program ended); returns the bytes read.
  long Drain(double quiet, double limit = 10) {
    long bytes = 0;
    const double begin = Now();
    char chunk[8192];
    while (Now() - begin < limit) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0) break;
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) {
        ended_ = true;
        break;
      }
      const double now = Now();
      if (first_byte_ < 0) first_byte_ = now;
      last_byte_ = now;
      bytes += n;
      received_ += n;
      model_.Feed(std::string_view(chunk, static_cast<std::size_t>(n)));
    }
    return bytes;
  }
  void Send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::perror("write");
  }
  // The first burst of output: up to five seconds for the first byte, then
  // a tenth of a second of quiet.
  bool FirstBurst() {
    const double wait_from = Now();
    while (first_byte_ < 0 && Now() - wait_from < 5) Drain(0.1, 0.1);
    Drain(0.1);
    return first_byte_ >= 0;
  }
  // Ready: the program has not run for over a second (longer than any pause
  // on its way to the menu).
  void AwaitReady() {
    for (int tries = 0; tries < 20; ++tries) {
      const double slices = SchedStat(pid_).second;
      Drain(1.2, 1.2);
      if (SchedStat(pid_).second == slices) break;
    }
  }
  // One key and the screen's answer; `to_end`: the answer ends the program.
  Update Step(const std::string& keys, bool to_end = false) {
    const bench::Picture before = model_.picture();
    const long written = ProcField(pid_, "io", "syscw");
    const double sent = Now();
    last_byte_ = -1;
    Send(keys);
    Update u;
    long bytes = to_end ? 0 : Drain(0.15);
    if (to_end) {
      // The writes counted just before the end: after it there is no process to ask.
      for (double until = Now() + 3; !ended_ && Now() < until;) {
        bytes += Drain(0.05, 0.05);
        const long now_written = ProcField(pid_, "io", "syscw");
        if (now_written >= 0) u.writes = static_cast<double>(now_written - written);
      }
    } else {
      u.writes = static_cast<double>(ProcField(pid_, "io", "syscw") - written);
    }
    u.bytes = static_cast<double>(bytes);
    u.minimum = static_cast<double>(bench::MinimumBytes(before, model_.picture()));
    if (last_byte_ > 0) latencies_.push_back((last_byte_ - sent) * 1000);
    return u;
  }
  std::vector<double> latencies_;
  double first_byte_ = -1, last_byte_ = -1;
  long received_ = 0;

 private:
  bench::ScreenModel model_;
  std::string directory_;
  int master_ = -1;
  pid_t pid_ = -1;
  double start_ = 0;
  bool ended_ = false;
};

// Medians of a series of updates into three figures: bytes, writes, minimum.
void Record(Figures& f, const std::vector<Update>& updates, Figure bytes, Figure writes, Figure minimum) {
  std::vector<double> b, w, m;
  for (const Update& u : updates) {
    b.push_back(u.bytes);
    w.push_back(u.writes);
    m.push_back(u.minimum);
  }
  f[bytes] = Median(b);
  f[writes] = Median(w);
  f[minimum] = Median(m);
}

std::vector<Update> Repeat(Session& s, const std::string& key, int times) {
  std::vector<Update> updates;
  for (int i = 0; i < times; ++i) updates.push_back(s.Step(key));
  return updates;
}

// The figures every program has: start-up, memory, the idle spell and the
// highlight moves on its menu.
struct Menu {
  std::vector<std::string> argv;
  std::string ready_key, next, previous;
};

void MeasureMenu(const Menu& menu, double idle_seconds, Figures& f, Session*& kept,
                 std::unique_ptr<Session>& owner) {
  owner = std::make_unique<Session>(menu.argv, 25, 80);
  Session& s = *owner;
  kept = nullptr;
  if (!s.ok() || !s.FirstBurst()) return;
  f[kFirstByte] = (s.first_byte_ - s.start()) * 1000;
  f[kFirstScreen] = (s.last_byte_ - s.start()) * 1000;
  if (!menu.ready_key.empty()) s.Send(menu.ready_key);
  s.AwaitReady();
  f[kRss] = static_cast<double>(ProcField(s.pid(), "status", "VmHWM"));
  const auto before = SchedStat(s.pid());
  s.Drain(idle_seconds, idle_seconds);
  const auto after = SchedStat(s.pid());
  f[kIdleCpu] = (after.first - before.first) / 1e6;
  f[kIdleWakeups] = after.second - before.second;
  std::vector<Update> moves = Repeat(s, menu.next, 7);
  std::vector<Update> back = Repeat(s, menu.previous, 7);
  moves.insert(moves.end(), back.begin(), back.end());
  Record(f, moves, kBarBytes, kBarWrites, kBarMinimum);
  if (f[kBarMinimum] > 0) f[kBarRatio] = f[kBarBytes] / f[kBarMinimum];
  kept = &s;
}

void MeasureLargeRss(const Menu& menu, Figures& f) {
  Session s(menu.argv, 60, 200);
  if (!s.ok() || !s.FirstBurst()) return;
  if (!menu.ready_key.empty()) s.Send(menu.ready_key);
  s.AwaitReady();
  f[kRssLarge] = static_cast<double>(ProcField(s.pid(), "status", "VmHWM"));
}

// Six characters typed and six Backspaces, after the key that clears the
// field; processor time per key over the twelve.
void MeasureTyping(Session& s, Figures& f) {
  s.Step("a");
  const double cpu = SchedStat(s.pid()).first;
  std::vector<Update> typed;
  for (char c : std::string("bcdefg")) typed.push_back(s.Step(std::string(1, c)));
  std::vector<Update> erased = Repeat(s, "\x7f", 6);
  f[kCpuPerKey] = (SchedStat(s.pid()).first - cpu) / 1e3 / 12;
  Record(f, typed, kTypedBytes, kTypedWrites, kTypedMinimum);
  Record(f, erased, kBackspaceBytes, kBackspaceWrites, kBackspaceMinimum);
}

void MeasureFieldMoves(Session& s, const std::string& down, Figures& f) {
  Record(f, Repeat(s, down, 8), kFieldBytes, kFieldWrites, kFieldMinimum);
  if (f[kFieldMinimum] > 0) f[kFieldRatio] = f[kFieldBytes] / f[kFieldMinimum];
}

// A peer's form or input box opened as a program of its own: its start is
// the opening, its Esc the closing.
std::unique_ptr<Session> OpenPeerBox(const std::vector<std::string>& argv, Figures& f) {
  auto s = std::make_unique<Session>(argv, 25, 80);
  if (!s->ok() || !s->FirstBurst()) return nullptr;
  s->AwaitReady();
  f[kOpenWrites] = static_cast<double>(ProcField(s->pid(), "io", "syscw"));
  f[kOpenBytes] = static_cast<double>(s->received_);
  f[kOpenMinimum] =
      static_cast<double>(bench::MinimumBytes(bench::ScreenModel(25, 80).picture(), s->picture()));
  return s;
}

void ClosePeerBox(Session& s, Figures& f) {
  Update closed = s.Step("\x1b", true);
  f[kCloseBytes] = closed.bytes;
  f[kCloseWrites] = closed.writes;
  f[kCloseMinimum] = closed.minimum;
}

std::vector<std::string> DialogForm() {
  std::vector<std::string> argv = {"dialog", "--form", "External Programs", "20", "76", "9"};
  for (int i = 0; i < 9; ++i) {
    const char* label = i % 3 == 0 ? "Program  :" : i % 3 == 1 ? "Help Line:" : "Menu Item:";
    for (std::string a : {std::string(label), std::to_string(i + 1), std::string("1"), std::string(""),
                          std::to_string(i + 1), std::string("13"), std::string("50"), std::string("0")})
      argv.push_back(a);
  }
  return argv;
}

Figures MeasureTovecfg(const std::string& program, double idle_seconds) {
  Figures f(kFigures, -1);
  const Menu menu{{program}, "\r", "\x1b[C", "\x1b[D"};
  Session* s = nullptr;
  std::unique_ptr<Session> owner;
  MeasureMenu(menu, idle_seconds, f, s, owner);
  if (s == nullptr) return f;
  s->Step("e");  // the External popup
  Update open = s->Step("u");
  f[kOpenBytes] = open.bytes;
  f[kOpenWrites] = open.writes;
  f[kOpenMinimum] = open.minimum;
  MeasureTyping(*s, f);
  MeasureFieldMoves(*s, "\x1b[B", f);
  Update closed = s->Step("\x1b");
  f[kCloseBytes] = closed.bytes;
  f[kCloseWrites] = closed.writes;
  f[kCloseMinimum] = closed.minimum;
  f[kLatency] = Median(s->latencies_);
  MeasureLargeRss(menu, f);
  return f;
}

Figures MeasurePeer(const std::string& name, double idle_seconds) {
  Figures f(kFigures, -1);
  std::vector<std::string> menu_argv = {name, "--menu", "Choose an item", "16", "50", "8"};
  int n = 0;
  for (const char* item : {"About", "EdOptions", "External", "Colors", "Help", "Dos", "List", "Quit"}) {
    menu_argv.push_back(std::to_string(++n));
    menu_argv.push_back(item);
  }
  const Menu menu{menu_argv, "", "\x1bOB", "\x1bOA"};
  Session* s = nullptr;
  std::unique_ptr<Session> owner;
  MeasureMenu(menu, idle_seconds, f, s, owner);
  if (s != nullptr) f[kLatency] = Median(s->latencies_);
  owner.reset();
  MeasureLargeRss(menu, f);
  if (auto box = OpenPeerBox({name, "--inputbox", "Program", "8", "60"}, f)) {
    MeasureTyping(*box, f);
    if (name == "whiptail") ClosePeerBox(*box, f);
  }
  if (name == "dialog") {
    if (auto form = OpenPeerBox(DialogForm(), f)) {
      MeasureFieldMoves(*form, "\x1bOB", f);
      ClosePeerBox(*form, f);
    }
  }
  return f;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

void PrintTable(const std::vector<std::string>& names, std::map<std::string, std::vector<Figures>>& samples,
                int runs, double idle_seconds) {
  std::printf(
      "Median of %d runs, interleaved; pseudo-terminals of 80x25 (and 200x60 for the second RSS), "
      "xterm-256color, C.UTF-8, idle spell %.0f s.\n\n",
      runs, idle_seconds);
  std::printf("| Figure |");
  for (const std::string& name : names) std::printf(" %s |", name.c_str());
  std::printf(" goal |\n|---|");
  for (std::size_t i = 0; i < names.size(); ++i) std::printf("---:|");
  std::printf("---|\n");
  for (int figure = 0; figure < kFigures; ++figure) {
    std::printf("| %s |", kFigureText[figure].name);
    for (const std::string& name : names) {
      std::vector<double> values;
      for (const Figures& run : samples[name]) values.push_back(run[static_cast<std::size_t>(figure)]);
      const double median = Median(values);
      char text[32] = "–";
      if (median >= 0) std::snprintf(text, sizeof text, kFigureText[figure].format, median);
      std::printf(" %s |", text);
    }
    std::printf(" %s |\n", kFigureText[figure].goal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s TOVECFG [RUNS] [IDLE_SECONDS]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const double idle_seconds = argc > 3 ? std::atof(argv[3]) : 10;
  setenv("TERM", "xterm-256color", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  unsetenv("NO_COLOR");
  // Extra programs to compare (a build from before a change, say): BENCH_ALSO="name=path ...".
  std::vector<std::pair<std::string, std::function<Figures()>>> programs;
  const std::string tovecfg = std::filesystem::absolute(argv[1]).string();
  programs.emplace_back("TOVECFG", [&] { return MeasureTovecfg(tovecfg, idle_seconds); });
  if (const char* also = std::getenv("BENCH_ALSO")) {
    std::stringstream list(also);
    for (std::string entry; list >> entry;) {
      const std::size_t eq = entry.find('=');
      if (eq == std::string::npos) continue;
      const std::string path = std::filesystem::absolute(entry.substr(eq + 1)).string();
      programs.emplace_back(entry.substr(0, eq),
                            [path, idle_seconds] { return MeasureTovecfg(path, idle_seconds); });
    }
  }
  for (const char* name : {"dialog", "whiptail"}) {
    if (!OnPath(name)) {
      std::fprintf(stderr, "%s is not installed: left out\n", name);
      continue;
    }
    programs.emplace_back(name, [name, idle_seconds] { return MeasurePeer(name, idle_seconds); });
  }

  std::map<std::string, std::vector<Figures>> samples;
  std::vector<std::string> names;
  for (const auto& program : programs) names.push_back(program.first);
  for (int run = 0; run < runs; ++run) {
    for (const auto& [name, measure] : programs) {
      samples[name].push_back(measure());
      std::fprintf(stderr, "run %d/%d: %s\n", run + 1, runs, name.c_str());
    }
  }
  PrintTable(names, samples, runs, idle_seconds);
  return 0;
}
