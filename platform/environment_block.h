// The program's environment in the PC's block format: NAME=value strings,
// each ended by a zero byte, an empty string ending the list, and a tail of
// a 16-bit count of further strings (1) and the running program's path. The
// block's size is a whole number of 16-byte paragraphs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc::dos {

constexpr std::size_t kParagraph = 16;

// The current environment as such a block, zero-filled up to its size.
std::vector<std::uint8_t> EnvironmentBlock();
// Makes the block's strings the program's environment, in their order.
void InstallEnvironmentBlock(const std::uint8_t* block, std::size_t bytes);

}  // namespace pc::dos
