// The two record readers on any bytes of any length, through the program's
// own read path: the first byte picks TOVE.CFG or ZUB.CFG, the rest is the
// file. A short file must end with its run-time error, a long one be read by
// its first record; no byte may be read outside what was read from the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>

#include "config/config_files.h"
#include "platform/dos.h"
#include "tests/fuzz/fuzz_pc.h"

namespace {

// One scratch directory, the current directory, for the whole run.
void EnterScratchDirectory() {
  static const std::filesystem::path scratch = [] {
    char dir[] = "/tmp/tove-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr || chdir(dir) != 0) std::abort();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(scratch, ignored);
    });
    return std::filesystem::path(dir);
  }();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  EnterScratchDirectory();
  const bool editor = data[0] % 2 == 0;
  const char* name = editor ? "TOVE.CFG" : "ZUB.CFG";
  std::filesystem::remove("TOVE.CFG");
  std::filesystem::remove("ZUB.CFG");
  {
    std::ofstream out(name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  fuzz::RunOnFreshPc({}, [editor] {
    pc::dos::UnsetEnv("PATH");
    ResetConfig();
    if (editor)
      ReadEditorConfig();
    else
      ReadCommandConfig();
  });
  return 0;
}
