// The extended-memory driver: blocks allocated in kilobytes, reached only by
// moving bytes between them and conventional memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pc::xms {

// A driver with `kilobytes` of extended memory when present.
void ResetXms(bool present, std::size_t kilobytes);

bool Present();
// The largest block that can be allocated now, in kilobytes.
std::size_t LargestFreeKb();
// A handle (>= 1) of a block of `kilobytes`, or 0.
std::uint16_t Allocate(std::size_t kilobytes);
bool Free(std::uint16_t handle);
// Moves between conventional memory and offset `offset` of a block; false
// when the range lies outside the block.
bool MoveToBlock(std::uint16_t handle, std::size_t offset, const std::uint8_t* from, std::size_t bytes);
bool MoveFromBlock(std::uint16_t handle, std::size_t offset, std::uint8_t* to, std::size_t bytes);

// For tests: the next free fails.
void FailNextFree();

}  // namespace pc::xms
