// A whole text read from a named file or from standard input, for settings
// given as text.
#pragma once

#include <cstddef>
#include <string>

namespace pc {

struct TextInput {
  bool ok = false;
  std::string text;
  std::string error;  // why not, in the system's words, when !ok
};

// Reads all of `path` (a pipe or a terminal too: whatever comes until its
// end), at most `limit` bytes; more than that is refused.
TextInput ReadTextFile(const std::string& path, std::size_t limit);
// The same from standard input.
TextInput ReadStandardInput(std::size_t limit);

}  // namespace pc
