// The expanded-memory driver: a page frame of four 16 KB windows through
// which pages of a handle's allocation are mapped, one at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::ems {

constexpr std::size_t kPageBytes = 16384;
constexpr int kPhysicalPages = 4;
// The page frame's segment, as the driver reports it.
constexpr std::uint16_t kFrameSegment = 0xE000;

// A driver with `kilobytes` of pages (rounded down to whole pages) when
// present; absent, every call fails.
void ResetEms(bool present, std::size_t kilobytes);

bool Present();
// The page frame's segment, 0 when there is no driver.
std::uint16_t PageFrame();
// Bytes of physical page `physical` (0..3) of the frame; nullptr out of range.
std::uint8_t* FrameWindow(int physical);
std::size_t FreePages();

// A handle (>= 1) owning `pages` pages, or 0 when they cannot be had.
std::uint16_t Allocate(std::size_t pages);
// Maps logical page `logical` of `handle` into physical page `physical`.
bool Map(std::uint16_t handle, std::size_t logical, int physical);
bool Free(std::uint16_t handle);
// The mapping of the frame, saved under a handle and put back.
bool SavePageMap(std::uint16_t handle);
bool RestorePageMap(std::uint16_t handle);

// For tests: the map call that fails, counted from now (1: the next one); 0 none.
void FailMapAfter(int calls);

}  // namespace pc::ems
