#include "platform/terminfo.h"

#define NCURSES_WIDECHAR 1
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <termios.h>

#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/quoted_text.h"

namespace pc {
namespace {

// The line's speed in bits per second, for the padding (0: unknown).
long g_baud = 0;
// Fixed with the entry: whether delays not marked mandatory are sent, and
// the byte that pads.
bool g_normal_delays = false;
char g_pad = '\0';

long BaudOf(speed_t speed) {
  constexpr std::pair<speed_t, long> kSpeeds[] = {
      {B300, 300},     {B1200, 1200},   {B2400, 2400},   {B4800, 4800},     {B9600, 9600},
      {B19200, 19200}, {B38400, 38400}, {B57600, 57600}, {B115200, 115200}, {B230400, 230400}};
  for (auto [code, baud] : kSpeeds)
    if (code == speed) return baud;
  return 0;
}

// Whether a delay of `$<ms>` (not marked mandatory) is wanted: only where the
// terminal has no flow control and the line is at least its padding speed.
bool NormalDelays() {
  const int padding_baud = CapabilityNumber("pb");
  return !CapabilityFlag("xon") && padding_baud > 0 && g_baud >= padding_baud;
}

// terminfo's (char*)-1 marks a name that is not a string capability.
bool Absent(const char* value) {
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  return value == nullptr || value == reinterpret_cast<const char*>(-1);
}

}  // namespace

bool LoadTerminfo(const char* term, int fd, std::string& error) {
  UnloadTerminfo();
  int status = 0;
  struct termios settings {};
  g_baud = tcgetattr(fd, &settings) == 0 ? BaudOf(cfgetospeed(&settings)) : 0;
  if (setupterm(term, fd, &status) == OK) {
    g_normal_delays = NormalDelays();
    const std::string pad = Capability("pad");
    g_pad = pad.empty() ? '\0' : pad[0];
    return true;
  }
  const char* name = term != nullptr ? term : std::getenv("TERM");
  error = "the terminal type \"" + QuotedText(name != nullptr ? name : "") + "\" is unknown";
  if (cur_term != nullptr) del_curterm(cur_term);
  return false;
}

void UnloadTerminfo() {
  if (cur_term == nullptr) return;
  del_curterm(cur_term);  // also clears cur_term
}

std::string_view TerminfoName() { return cur_term != nullptr ? termname() : ""; }

std::string Capability(const char* name) {
  if (cur_term == nullptr) return {};
  const char* value = tigetstr(name);
  return Absent(value) ? std::string() : std::string(value);
}

bool CapabilityFlag(const char* name) { return cur_term != nullptr && tigetflag(name) > 0; }

int CapabilityNumber(const char* name) {
  if (cur_term == nullptr) return -1;
  int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

std::string WithParameters(const std::string& cap, int p1, int p2) {
  if (cap.empty()) return {};
  const char* text = tiparm(cap.c_str(), p1, p2);
  return text != nullptr ? std::string(text) : std::string();
}

// A delay is "$<" milliseconds (a decimal fraction allowed), then '*'
// (per line affected: one here) and '/' (mandatory) in any order, ">".
std::string Padded(const std::string& cap) {
  std::string out;
  AppendPadded(out, cap);
  return out;
}

void AppendPadded(std::string& out, const std::string& cap) {
  const bool normal = g_normal_delays;
  for (std::size_t at = 0; at < cap.size();) {
    std::size_t end = cap.compare(at, 2, "$<") == 0 ? cap.find('>', at) : std::string::npos;
    if (end == std::string::npos) {
      out += cap[at++];
      continue;
    }
    const std::string delay = cap.substr(at + 2, end - at - 2);
    at = end + 1;
    const double ms = std::atof(delay.c_str());
    if (!(normal || delay.find('/') != std::string::npos) || g_baud <= 0 || ms <= 0) continue;
    const auto count = static_cast<std::size_t>(std::lround(ms * static_cast<double>(g_baud) / 9000.0));
    out.append(count, g_pad);
  }
}

std::string WithoutPadding(std::string text) {
  for (std::size_t at; (at = text.find("$<")) != std::string::npos;) {
    std::size_t end = text.find('>', at);
    if (end == std::string::npos) break;
    text.erase(at, end - at + 1);
  }
  return text;
}

}  // namespace pc
