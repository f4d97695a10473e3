/*
 * Simulates an expanded-memory driver in ordinary memory: each handle owns a vector of pages, and
 * a separate four-window frame holds copies of the pages on show. Bytes written through
 * FrameWindow reach the handle's page only when Map or RestorePageMap next changes that window,
 * since both go through Show. The calls share one static state, and ResetEms must have made the
 * driver present before Allocate can hand out pages.
 */
#include "platform/ems.h"

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace pc::ems {
namespace {

using Page = std::array<std::uint8_t, kPageBytes>;
// Which logical page of which handle each window shows; handle 0: none.
struct Mapping {
  std::uint16_t handle = 0;
  std::size_t logical = 0;
};
using PageMap = std::array<Mapping, kPhysicalPages>;
using Frame = std::array<Page, kPhysicalPages>;

// The frame's windows are copies: mapping another page writes the shown one
// back into its handle first, as the hardware's bank switch would keep it.
// The frame's 64 KiB are taken on its first use: most runs never swap, and a
// reset then costs no page of memory.
struct EmsState {
  bool present = false;
  std::size_t total_pages = 0;
  std::map<std::uint16_t, std::vector<Page>> handles;
  std::uint16_t next_handle = 1;
  std::unique_ptr<Frame> frame;
  PageMap mapping{};
  std::map<std::uint16_t, PageMap> saved;
  int fail_map_after = 0;
};

EmsState& State() {
  static EmsState state;
  return state;
}

Page& FramePage(int physical) {
  if (!State().frame) State().frame = std::make_unique<Frame>();
  return (*State().frame)[static_cast<std::size_t>(physical)];
}

std::size_t UsedPages() {
  std::size_t used = 0;
  for (const auto& [handle, pages] : State().handles) used += pages.size();
  return used;
}

// Null for an unmapped window, a freed handle or a page past the allocation; Map refuses on it,
// and the copying helpers do nothing.
Page* Backing(const Mapping& m) {
  auto it = State().handles.find(m.handle);
  if (it == State().handles.end() || m.logical >= it->second.size()) return nullptr;
  return &it->second[m.logical];
}

void WriteBack(int physical) {
  if (Page* page = Backing(State().mapping[static_cast<std::size_t>(physical)])) *page = FramePage(physical);
}

void Show(int physical, const Mapping& m) {
  auto slot = static_cast<std::size_t>(physical);
  // The write-back comes first: mapping the page already shown would otherwise overwrite its new
  // bytes with the old ones.
  WriteBack(physical);
  State().mapping[slot] = m;
  if (Page* page = Backing(m)) FramePage(physical) = *page;
}

}  // namespace

void ResetEms(bool present, std::size_t kilobytes) {
  State() = EmsState{};
  State().present = present;
  // Whole pages only: 100 KB gives 102400 / 16384, so 6 pages.
  State().total_pages = present ? kilobytes * 1024 / kPageBytes : 0;
}

bool Present() { return State().present; }
std::uint16_t PageFrame() { return State().present ? kFrameSegment : 0; }

std::uint8_t* FrameWindow(int physical) {
  if (!State().present || physical < 0 || physical >= kPhysicalPages) return nullptr;
  return FramePage(physical).data();
}

std::size_t FreePages() { return State().total_pages - UsedPages(); }

std::uint16_t Allocate(std::size_t pages) {
  if (!State().present || pages == 0 || pages > FreePages()) return 0;
  std::uint16_t handle = State().next_handle++;
  State().handles.emplace(handle, std::vector<Page>(pages));
  return handle;
}

bool Map(std::uint16_t handle, std::size_t logical, int physical) {
  // With 2 set, the next call counts down to 1 and goes on; the one after reaches 0 and fails,
  // which also ends the countdown.
  if (State().fail_map_after > 0 && --State().fail_map_after == 0) return false;
  Mapping m{handle, logical};
  if (physical < 0 || physical >= kPhysicalPages || Backing(m) == nullptr) return false;
  Show(physical, m);
  return true;
}

bool Free(std::uint16_t handle) {
  if (State().handles.count(handle) == 0) return false;
  for (int p = 0; p < kPhysicalPages; ++p) {
    Mapping& m = State().mapping[static_cast<std::size_t>(p)];
    // Unmapped without a write-back, since the pages are about to go.
    if (m.handle == handle) m = Mapping{};
  }
  State().handles.erase(handle);
  State().saved.erase(handle);
  return true;
}

bool SavePageMap(std::uint16_t handle) {
  if (State().handles.count(handle) == 0) return false;
  // Records which pages are shown, not their bytes; a second save under the same handle replaces
  // the first.
  State().saved[handle] = State().mapping;
  return true;
}

bool RestorePageMap(std::uint16_t handle) {
  auto it = State().saved.find(handle);
  if (it == State().saved.end()) return false;
  // Copied out because the erase destroys the stored map; each save can be restored once.
  PageMap wanted = it->second;
  State().saved.erase(it);
  for (int p = 0; p < kPhysicalPages; ++p) Show(p, wanted[static_cast<std::size_t>(p)]);
  return true;
}

void FailMapAfter(int calls) { State().fail_map_after = calls; }

}  // namespace pc::ems
