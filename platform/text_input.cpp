/*
 * Both readers hand a descriptor to one loop that gathers chunks until end of input. A failure,
 * even halfway through, returns a result with empty text and a reason, not the part already read.
 */
#include "platform/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {
namespace {

TextInput Failed(int error) { return {false, {}, std::strerror(error)}; }

TextInput ReadAll(int fd, std::size_t limit) {
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) return Failed(EISDIR);
  TextInput input;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Failed(errno);
    if (n == 0) break;
    // Checked before the append, so the text never outgrows the limit: with a limit of 10 and 8
    // bytes held, 2 more fit and 3 are refused.
    if (input.text.size() + static_cast<std::size_t>(n) > limit) {
      return {false, {}, "longer than " + std::to_string(limit) + " bytes"};
    }
    input.text.append(chunk, static_cast<std::size_t>(n));
  }
  input.ok = true;
  return input;
}

}  // namespace

TextInput ReadTextFile(const std::string& path, std::size_t limit) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Failed(errno);
  TextInput input = ReadAll(fd, limit);
  ::close(fd);
  return input;
}

TextInput ReadStandardInput(std::size_t limit) { return ReadAll(STDIN_FILENO, limit); }

}  // namespace pc
