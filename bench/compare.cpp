// Runs TOVECFG and two menu programs side by side in fresh 80x25
// pseudo-terminals and prints, per program, the median of several runs taken
// in turn:
//   - the first byte and the first full screen after the fork (the end of the
//     first burst of output),
//   - the peak resident memory at the ready menu,
//   - processor time and wake-ups (times scheduled) over an idle spell,
//   - bytes and write() calls per highlight move, and the time from the key to
//     the last byte of the screen's answer.
//
//   bench_compare TOVECFG [RUNS] [IDLE_SECONDS]
//
// The menu programs are looked up on PATH; one that is missing is left out.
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
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Program {
  std::string name;
  std::vector<std::string> argv;
  std::string ready_key;       // what takes it from its first screen to the menu
  std::string next, previous;  // the highlight moves, as the terminal sends them
};

// Figures of one run, in the table's order.
enum Figure {
  kFirstByte,
  kFirstScreen,
  kRss,
  kIdleCpu,
  kIdleWakeups,
  kMoveBytes,
  kMoveWrites,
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
    {"peak RSS at the ready menu, KiB", "below dialog", "%.0f"},
    {"idle CPU over the idle spell, ms", "at most dialog's", "%.2f"},
    {"idle wake-ups over the idle spell", "0", "%.0f"},
    {"bytes per highlight move", "at most dialog's", "%.0f"},
    {"write() calls per highlight move", "1", "%.0f"},
    {"key to screen, ms", "at most dialog's", "%.2f"},
};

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

class Session {
 public:
  explicit Session(const Program& program) {
    char directory[] = "/tmp/bench-compare-XXXXXX";
    if (mkdtemp(directory) == nullptr) return;
    directory_ = directory;
    struct winsize size = {25, 80, 0, 0};
    start_ = Now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(directory) != 0) std::_Exit(126);
      std::vector<char*> args;
      for (const std::string& a : program.argv) args.push_back(const_cast<char*>(a.c_str()));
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

  // Reads until the terminal has been quiet for `quiet` seconds (or `limit`
  // has passed); returns the bytes read and notes the first and last byte.
  long Drain(double quiet, double limit = 10) {
    long bytes = 0;
    const double begin = Now();
    char chunk[8192];
    while (Now() - begin < limit) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, static_cast<int>(quiet * 1000)) <= 0) break;
      ssize_t n = read(master_, chunk, sizeof chunk);
      if (n <= 0) break;
      const double now = Now();
      if (first_byte_ < 0) first_byte_ = now;
      last_byte_ = now;
      bytes += n;
    }
    return bytes;
  }
  void Send(const std::string& keys) {
    if (write(master_, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) std::perror("write");
  }
  double first_byte_ = -1, last_byte_ = -1;

 private:
  std::string directory_;
  int master_ = -1;
  pid_t pid_ = -1;
  double start_ = 0;
};

constexpr int kMoves = 8;

std::vector<double> Measure(const Program& program, double idle_seconds) {
  std::vector<double> f(kFigures, -1);
  Session s(program);
  if (!s.ok()) return f;
  // The first burst: waits up to five seconds for the first byte, then for
  // a tenth of a second of quiet.
  const double wait_from = Now();
  while (s.first_byte_ < 0 && Now() - wait_from < 5) s.Drain(0.1, 0.1);
  s.Drain(0.1);
  if (s.first_byte_ < 0) return f;
  f[kFirstByte] = (s.first_byte_ - s.start()) * 1000;
  f[kFirstScreen] = (s.last_byte_ - s.start()) * 1000;
  if (!program.ready_key.empty()) s.Send(program.ready_key);
  // Ready: the program has not run for over a second (longer than any pause
  // on its way to the menu).
  for (int tries = 0; tries < 20; ++tries) {
    const double slices = SchedStat(s.pid()).second;
    s.Drain(1.2, 1.2);
    if (SchedStat(s.pid()).second == slices) break;
  }
  f[kRss] = static_cast<double>(ProcField(s.pid(), "status", "VmHWM"));

  const auto before = SchedStat(s.pid());
  s.Drain(idle_seconds, idle_seconds);
  const auto after = SchedStat(s.pid());
  f[kIdleCpu] = (after.first - before.first) / 1e6;
  f[kIdleWakeups] = after.second - before.second;

  long bytes = 0, writes = 0;
  std::vector<double> latencies;
  for (int i = 0; i < kMoves; ++i) {
    const long written = ProcField(s.pid(), "io", "syscw");
    const double sent = Now();
    s.last_byte_ = -1;
    s.Send(i % 2 == 0 ? program.next : program.previous);
    bytes += s.Drain(0.15);
    writes += ProcField(s.pid(), "io", "syscw") - written;
    if (s.last_byte_ > 0) latencies.push_back((s.last_byte_ - sent) * 1000);
  }
  f[kMoveBytes] = static_cast<double>(bytes) / kMoves;
  f[kMoveWrites] = static_cast<double>(writes) / kMoves;
  std::sort(latencies.begin(), latencies.end());
  if (!latencies.empty()) f[kLatency] = latencies[latencies.size() / 2];
  return f;
}

double Median(std::vector<double> v) {
  std::erase_if(v, [](double x) { return x < 0; });
  if (v.empty()) return -1;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');)
    if (access((dir + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

std::vector<Program> Programs(const std::string& tovecfg) {
  // Eight items, as the main menu bar has.
  std::vector<std::string> items;
  for (const char* item : {"About", "EdOptions", "External", "Colors", "Help", "Dos", "List", "Quit"}) {
    items.push_back(std::to_string(items.size() / 2 + 1));
    items.push_back(item);
  }
  std::vector<Program> programs = {{"TOVECFG", {tovecfg}, "\r", "\x1b[C", "\x1b[D"}};
  for (const char* name : {"dialog", "whiptail"}) {
    if (!OnPath(name)) {
      std::fprintf(stderr, "%s is not installed: left out\n", name);
      continue;
    }
    Program p{name, {name, "--menu", "Choose an item", "16", "50", "8"}, "", "\x1bOB", "\x1bOA"};
    p.argv.insert(p.argv.end(), items.begin(), items.end());
    programs.push_back(p);
  }
  return programs;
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
  const std::vector<Program> programs = Programs(std::filesystem::absolute(argv[1]).string());

  std::map<std::string, std::vector<std::vector<double>>> samples;
  for (int run = 0; run < runs; ++run) {
    for (const Program& p : programs) {
      samples[p.name].push_back(Measure(p, idle_seconds));
      std::fprintf(stderr, "run %d/%d: %s\n", run + 1, runs, p.name.c_str());
    }
  }

  std::printf(
      "Median of %d runs, interleaved; 80x25 pseudo-terminal, xterm-256color, C.UTF-8, idle spell %.0f "
      "s.\n\n",
      runs, idle_seconds);
  std::printf("| Figure |");
  for (const Program& p : programs) std::printf(" %s |", p.name.c_str());
  std::printf(" goal |\n|---|");
  for (std::size_t i = 0; i < programs.size(); ++i) std::printf("---:|");
  std::printf("---|\n");
  for (int figure = 0; figure < kFigures; ++figure) {
    std::printf("| %s |", kFigureText[figure].name);
    for (const Program& p : programs) {
      std::vector<double> values;
      for (const std::vector<double>& run : samples[p.name])
        values.push_back(run[static_cast<std::size_t>(figure)]);
      const double median = Median(values);
      char text[32] = "–";
      if (median >= 0) std::snprintf(text, sizeof text, kFigureText[figure].format, median);
      std::printf(" %s |", text);
    }
    std::printf(" %s |\n", kFigureText[figure].goal);
  }
  return 0;
}
