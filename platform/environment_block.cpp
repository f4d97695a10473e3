/*
 * Turns the environment into a DOS-style byte block and installs such a block as the environment
 * again, reading only its list of strings and not the tail.
 */
#include "platform/environment_block.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/dos.h"

namespace pc::dos {
namespace {

std::string ProgramPath() {
  char buffer[PATH_MAX];
  // readlink adds no ending zero, so the string is built from the returned length; a failure gives
  // an empty path.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

void Append(std::vector<std::uint8_t>& block, const std::string& text) {
  block.insert(block.end(), text.begin(), text.end());
  block.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> EnvironmentBlock() {
  std::vector<std::uint8_t> block;
  for (const auto& entry : Environment()) Append(block, entry);
  block.push_back(0);
  block.push_back(1);  // one string follows: the program's path
  block.push_back(0);
  Append(block, ProgramPath());
  // Rounds up to whole paragraphs: 33 bytes become 48, while 32 stay 32.
  block.resize((block.size() + kParagraph - 1) / kParagraph * kParagraph, 0);
  return block;
}

void InstallEnvironmentBlock(const std::uint8_t* block, std::size_t bytes) {
  // Clears the old names first, so that variables the block lacks do not survive.
  for (const auto& entry : Environment()) UnsetEnv(entry.substr(0, entry.find('=')));
  std::size_t at = 0;
  while (at < bytes && block[at] != 0) {
    std::size_t end = at;
    while (end < bytes && block[end] != 0) ++end;
    std::string entry(reinterpret_cast<const char*>(block + at), end - at);
    auto eq = entry.find('=');
    // Splits at the first equals sign, so A=b=c sets A to b=c; strings without a name are passed
    // over.
    if (eq != std::string::npos && eq > 0) SetEnv(entry.substr(0, eq), entry.substr(eq + 1));
    at = end + 1;
  }
}

}  // namespace pc::dos
