/*
 * Keeps one global record of how to give the terminal back, filled in ordinary code and read when
 * leaving, possibly from a signal handler. The settings must be saved and the bytes prepared
 * before arming, since the restore uses both without checking them. Lending and putting back work
 * from the same saved settings but ignore the arming.
 */
#include "platform/terminal_restore.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>

#include "platform/write_all.h"

namespace pc {
namespace {

// What RestoreSavedTerminal needs, ready before it can be called: it runs in
// signal handlers, so it only reads this (constant-initialised, no guard).
struct RestoreState {
  std::atomic<bool> active{false};
  int in_fd = -1, out_fd = -1;
  struct termios original {};
  std::array<char, 512> bytes{};
  std::size_t length = 0;
  bool have_original = false;
};
constinit RestoreState g_restore;

}  // namespace

bool SaveTerminalSettings(int in_fd) {
  g_restore.have_original = tcgetattr(in_fd, &g_restore.original) == 0;
  return g_restore.have_original;
}

void PrepareRestore(int in_fd, int out_fd, std::string_view bytes) {
  // Longer input is cut to the array's 512 bytes: 600 bytes keep their first 512.
  std::size_t length = std::min(bytes.size(), g_restore.bytes.size());
  std::memcpy(g_restore.bytes.data(), bytes.data(), length);
  g_restore.length = length;
  g_restore.in_fd = in_fd;
  g_restore.out_fd = out_fd;
}

void SetRestoreArmed(bool armed) { g_restore.active = armed; }

bool RestoreArmed() { return g_restore.active; }

void RestoreSavedTerminal() {
  // The exchange tests and disarms in one step, so a signal arriving mid-restore finds false and
  // returns.
  if (!g_restore.active.exchange(false)) return;
  WriteAll(g_restore.out_fd, g_restore.bytes.data(), g_restore.length, kRestoreWaitMs);
  DrainInput(g_restore.in_fd);
  tcsetattr(g_restore.in_fd, TCSANOW, &g_restore.original);
}

void LendTerminalSettings(int in_fd) {
  if (g_restore.have_original) tcsetattr(in_fd, TCSANOW, &g_restore.original);
}

void PutBackTerminalSettings(int in_fd) {
  LendTerminalSettings(in_fd);
  g_restore.have_original = false;
}

void DrainInput(int fd) {
  char scratch[256];
  // A silent terminal costs one 20 ms wait; a chatty one stops after ten reads, at most 2560
  // bytes, and the flush drops what is left.
  for (int round = 0; round < 10; ++round) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN)) break;
    if (read(fd, scratch, sizeof scratch) <= 0) break;
  }
  tcflush(fd, TCIFLUSH);
}

std::string TerminalModes::OnBytes() const {
  std::string bytes;
  for (const auto& mode : modes_) bytes += mode.first;
  return bytes;
}

std::string TerminalModes::OffBytes() const {
  std::string bytes;
  for (auto mode = modes_.rbegin(); mode != modes_.rend(); ++mode) bytes += mode->second;
  return bytes;
}

}  // namespace pc
