/*
 * Copies the program's heap image to expanded memory, extended memory or the swap file, runs the
 * child and copies the image back. SwapAndExec first takes the reservation held in Launcher into
 * one static Core, which the copy routines and messages share; the space must be reserved
 * beforehand and is not released here. The outcome goes to Launcher.LaunchResult. Until the heap
 * is poisoned a failure leaves the image in place; from then on the swapped copy is the only one,
 * and failing to restore it ends the program.
 */
#include "launcher/swap_core.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

#include "launcher/launcher_state.h"
#include "platform/console.h"
#include "platform/ems.h"
#include "platform/halt.h"
#include "platform/heap.h"
#include "platform/machine.h"
#include "platform/swap_file.h"
#include "platform/video.h"
#include "platform/xms.h"

namespace {

constexpr std::size_t kFilePiece = 32768;
// Stands as the result until the child's start supplies one, so a failed swap-out or shrink
// reports 1.
constexpr int kCoreResult = 1;
constexpr int kBadMemoryExit = 1;

constexpr std::string_view kSwappingOut = "Swapping out...";
constexpr std::string_view kEraseSwappingOut = "\r               \r";
constexpr std::string_view kSwappingIn = "\r\nSwapping in...";
constexpr std::string_view kEraseSwappingIn = "\r              \r";

// Everything the core needs while the image is away, copied in beforehand.
struct Core {
  pc::process::ChildRequest request;
  SwapTarget target = SwapTarget::kNone;
  std::size_t swap_bytes = 0;
  std::uint16_t handle = 0;
  int file = -1;
  bool messages = false;
  int result = kCoreResult;
  bool page_map_saved = false;
  int cursor_row = 0, cursor_column = 0;
  std::array<std::uint8_t, kFilePiece> piece{};
  std::vector<std::uint8_t> staging;  // the XMS move's conventional side
};

Core& TheCore() {
  static Core core;
  return core;
}

// The staging copy is as large as the image; it is not kept for another PC.
[[maybe_unused]] const bool kDroppedWithThePc = pc::DropWithThePc([] { TheCore() = Core{}; });

// An XMS move takes only even lengths: 1025 becomes 1026, while 1024 stays.
std::size_t Even(std::size_t n) { return n + (n & 1); }

// Maps the pages one after another into the same window of the frame: 40000 bytes go as 16384,
// 16384 and 7232. The page map is saved before the first Map changes it.
bool EmsOut(Core& c) {
  c.page_map_saved = pc::ems::SavePageMap(c.handle);
  std::uint8_t* window = pc::ems::FrameWindow(0);
  for (std::size_t page = 0, done = 0; done < c.swap_bytes; ++page) {
    if (!pc::ems::Map(c.handle, page, 0)) return false;
    std::size_t n = std::min(pc::ems::kPageBytes, c.swap_bytes - done);
    pc::heap::ReadImage(done, window, n);
    done += n;
  }
  return true;
}

bool EmsIn(Core& c) {
  std::uint8_t* window = pc::ems::FrameWindow(0);
  for (std::size_t page = 0, done = 0; done < c.swap_bytes; ++page) {
    if (!pc::ems::Map(c.handle, page, 0)) return false;
    std::size_t n = std::min(pc::ems::kPageBytes, c.swap_bytes - done);
    pc::heap::WriteImage(done, window, n);
    done += n;
  }
  if (c.page_map_saved) pc::ems::RestorePageMap(c.handle);
  c.page_map_saved = false;
  return true;
}

// One move each way, of the size rounded up to an even number.
bool XmsOut(Core& c) {
  c.staging.assign(Even(c.swap_bytes), 0);
  pc::heap::ReadImage(0, c.staging.data(), c.swap_bytes);
  return pc::xms::MoveToBlock(c.handle, 0, c.staging.data(), c.staging.size());
}

// Relies on the staging buffer still having the size XmsOut gave it; the padding byte of an
// odd-sized image is not written to the heap.
bool XmsIn(Core& c) {
  if (!pc::xms::MoveFromBlock(c.handle, 0, c.staging.data(), c.staging.size())) return false;
  pc::heap::WriteImage(0, c.staging.data(), c.swap_bytes);
  return true;
}

bool FileOut(Core& c) {
  if (!pc::swapfile::Rewind(c.file)) return false;
  for (std::size_t done = 0; done < c.swap_bytes;) {
    std::size_t n = std::min(kFilePiece, c.swap_bytes - done);
    pc::heap::ReadImage(done, c.piece.data(), n);
    if (pc::swapfile::Write(c.file, c.piece.data(), n) != static_cast<long>(n)) return false;
    done += n;
  }
  // A write error that shows only on flushing still counts as a failed swap-out, while the heap is
  // untouched.
  return pc::swapfile::Flush(c.file);
}

bool FileIn(Core& c) {
  if (!pc::swapfile::Rewind(c.file)) return false;
  for (std::size_t done = 0; done < c.swap_bytes;) {
    std::size_t n = std::min(kFilePiece, c.swap_bytes - done);
    if (pc::swapfile::Read(c.file, c.piece.data(), n) != static_cast<long>(n)) return false;
    pc::heap::WriteImage(done, c.piece.data(), n);
    done += n;
  }
  return true;
}

// With no target set this returns false, so the child is not run.
bool SwapOut(Core& c) {
  switch (c.target) {
    case SwapTarget::kEms: return EmsOut(c);
    case SwapTarget::kXms: return XmsOut(c);
    case SwapTarget::kFile: return FileOut(c);
    case SwapTarget::kNone: break;
  }
  return false;
}

bool SwapIn(Core& c) {
  switch (c.target) {
    case SwapTarget::kEms: return EmsIn(c);
    case SwapTarget::kXms: return XmsIn(c);
    case SwapTarget::kFile: return FileIn(c);
    case SwapTarget::kNone: break;
  }
  return false;
}

void Message(const Core& c, std::string_view text) {
  if (c.messages) pc::con::Write(text);
}

// An abandoned swap-out left memory as it was: only the page map goes back.
void Abandon(Core& c) {
  if (c.page_map_saved) pc::ems::RestorePageMap(c.handle);
  c.page_map_saved = false;
  Message(c, kEraseSwappingOut);
}

void SwapBackIn(Core& c) {
  if (c.messages) {
    c.cursor_row = pc::CursorRow();
    c.cursor_column = pc::CursorColumn();
  }
  Message(c, kSwappingIn);
  // The heap may be poisoned or only half restored here, so the program ends without running its
  // exit handlers.
  if (!SwapIn(c)) pc::HaltAtOnce(kBadMemoryExit);
  Message(c, kEraseSwappingIn);
  if (c.messages) pc::SetCursorPosition(c.cursor_row, c.cursor_column);
}

}  // namespace

void SwapAndExec(const pc::process::ChildRequest& request) {
  Core& c = TheCore();
  c.request = request;
  c.target = Launcher.Target;
  c.swap_bytes = Launcher.SwapBytes;
  c.handle = Launcher.SwapHandle;
  c.file = Launcher.SwapFileHandle;
  c.messages = Launcher.SwapMessages != 0;
  c.result = kCoreResult;
  c.page_map_saved = false;

  Message(c, kSwappingOut);
  if (!SwapOut(c)) {
    Abandon(c);
    Launcher.LaunchResult = static_cast<std::int16_t>(c.result);
    return;
  }
  pc::heap::PoisonImage();
  Message(c, kEraseSwappingOut);
  // When shrinking fails the child is skipped and the result stays 1, but the image must still be
  // copied back, as the heap is already poisoned.
  if (pc::heap::ShrinkProgramBlock()) {
    c.result = pc::process::RunChild(c.request);
    // The block needs its full size again before SwapBackIn writes the image into it.
    if (!pc::heap::GrowProgramBlock()) pc::HaltAtOnce(kBadMemoryExit);
  }
  SwapBackIn(c);
  Launcher.LaunchResult = static_cast<std::int16_t>(c.result);
}
