/*
 * Each block is a zero-filled byte vector in a map keyed by handle, held in one static state that
 * ResetXms replaces. Free space is worked out from the live blocks' sizes, so freeing one gives
 * its room back at once. The moves check the range before they copy, so a refused move changes
 * nothing.
 */
#include "platform/xms.h"

#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace pc::xms {
namespace {

struct XmsState {
  bool present = false;
  std::size_t total_kb = 0;
  std::map<std::uint16_t, std::vector<std::uint8_t>> blocks;
  std::uint16_t next_handle = 1;
  bool fail_free = false;
};

XmsState& State() {
  static XmsState state;
  return state;
}

std::vector<std::uint8_t>* Find(std::uint16_t handle) {
  auto it = State().blocks.find(handle);
  return it == State().blocks.end() ? nullptr : &it->second;
}

bool InBlock(const std::vector<std::uint8_t>* block, std::size_t offset, std::size_t bytes) {
  // Subtracting after the offset check avoids the wraparound that offset + bytes could have: in a
  // 1024-byte block, offset 1000 leaves room for 24 bytes.
  return block != nullptr && offset <= block->size() && bytes <= block->size() - offset;
}

}  // namespace

void ResetXms(bool present, std::size_t kilobytes) {
  State() = XmsState{};
  State().present = present;
  State().total_kb = present ? kilobytes : 0;
}

bool Present() { return State().present; }

std::size_t LargestFreeKb() {
  std::size_t used = 0;
  for (const auto& [handle, block] : State().blocks) used += block.size() / 1024;
  return State().total_kb - used;
}

std::uint16_t Allocate(std::size_t kilobytes) {
  if (!State().present || kilobytes > LargestFreeKb()) return 0;
  std::uint16_t handle = State().next_handle++;
  State().blocks.emplace(handle, std::vector<std::uint8_t>(kilobytes * 1024));
  return handle;
}

bool Free(std::uint16_t handle) {
  // The exchange clears the flag as it reads it, so one call fails, its block stays allocated, and
  // the next call works normally.
  if (std::exchange(State().fail_free, false)) return false;
  return State().blocks.erase(handle) == 1;
}

bool MoveToBlock(std::uint16_t handle, std::size_t offset, const std::uint8_t* from, std::size_t bytes) {
  auto* block = Find(handle);
  if (!InBlock(block, offset, bytes)) return false;
  std::memcpy(block->data() + offset, from, bytes);
  return true;
}

bool MoveFromBlock(std::uint16_t handle, std::size_t offset, std::uint8_t* to, std::size_t bytes) {
  auto* block = Find(handle);
  if (!InBlock(block, offset, bytes)) return false;
  std::memcpy(to, block->data() + offset, bytes);
  return true;
}

void FailNextFree() { State().fail_free = true; }

}  // namespace pc::xms
