/*
 * Keeps a fixed table of paths that a signal handler can walk and remove without allocating or
 * locking. A slot goes from free through filling to held, and dropping its token, which is the
 * slot's index, frees it again. The release store that marks a slot held pairs with the acquire
 * load in Held, so whoever sees it held also sees its whole path and directory flag.
 */
#include "platform/temp_files.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace pc {
namespace {

constexpr std::size_t kSlots = 16;
constexpr std::size_t kPathBytes = 4096;

enum SlotState : int { kFree, kFilling, kHeld };

struct TempSlot {
  std::atomic<int> state{kFree};
  bool directory = false;
  std::array<char, kPathBytes> path{};
};

// A slot is claimed (kFilling) before its path is written and published
// (kHeld) after, so a handler never reads a half-copied name.
struct TempFilesState {
  std::array<TempSlot, kSlots> slots;
};

TempFilesState& State() {
  static TempFilesState state;
  return state;
}

bool Held(const TempSlot& slot) { return slot.state.load(std::memory_order_acquire) == kHeld; }

void RemoveFiles() {
  for (TempSlot& slot : State().slots)
    if (Held(slot) && !slot.directory) unlink(slot.path.data());
}

// Directories go longest name first: an inner held directory empties its
// parent before the parent's turn.
void RemoveDirectories() {
  // Removal leaves a slot held, whether or not rmdir worked, so these marks are what brings the
  // loop to an end.
  std::array<bool, kSlots> done{};
  for (;;) {
    std::size_t pick = kSlots;
    std::size_t longest = 0;
    for (std::size_t i = 0; i < kSlots; ++i) {
      const TempSlot& slot = State().slots[i];
      if (done[i] || !Held(slot) || !slot.directory) continue;
      std::size_t length = strlen(slot.path.data());
      if (pick == kSlots || length > longest) {
        pick = i;
        longest = length;
      }
    }
    if (pick == kSlots) return;
    done[pick] = true;
    rmdir(State().slots[pick].path.data());
  }
}

}  // namespace

int HoldTempPath(std::string_view path, bool directory) {
  // The longest path taken is 4095 bytes, leaving one for the terminator. A zero byte inside would
  // cut the name short and have a different path removed.
  if (path.empty() || path.size() >= kPathBytes || path.find('\0') != std::string_view::npos) return -1;
  for (std::size_t i = 0; i < kSlots; ++i) {
    TempSlot& slot = State().slots[i];
    // Set afresh for each slot, because a failed exchange overwrites it with the state it found.
    int expected = kFree;
    if (!slot.state.compare_exchange_strong(expected, kFilling)) continue;
    std::memcpy(slot.path.data(), path.data(), path.size());
    slot.path[path.size()] = '\0';
    slot.directory = directory;
    slot.state.store(kHeld, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void DropTempPath(int token) {
  if (token < 0 || static_cast<std::size_t>(token) >= kSlots) return;
  State().slots[static_cast<std::size_t>(token)].state.store(kFree, std::memory_order_release);
}

void RemoveHeldTempPaths() {
  // A handler may interrupt code that is about to read errno.
  int saved = errno;
  RemoveFiles();
  RemoveDirectories();
  errno = saved;
}

}  // namespace pc
