// Reads a recording of what the program sent to a terminal (tmux pipe-pane)
// through the model of the terminal type's entry:
//   entry_check TERM LOCALE FILE
// prints what it read and any fault; exits 1 on a fault.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/terminfo.h"
#include "tests/support/entry_model_test_support.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s TERM LOCALE FILE\n", argv[0]);
    return 2;
  }
  std::string error;
  if (!pc::LoadTerminfo(argv[1], -1, error)) {
    std::fprintf(stderr, "entry_check: %s\n", error.c_str());
    return 2;
  }
  std::ifstream file(argv[3], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "entry_check: cannot read %s\n", argv[3]);
    return 2;
  }
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string_view locale = argv[2];
  pctest::EntryModel model({argv[1], locale.ends_with("UTF-8") || locale.ends_with("utf8")});
  model.Read(bytes.str());
  std::printf("%zu bytes: %zu of the entry's strings, %zu characters, %zu fault(s)\n", bytes.str().size(),
              model.Strings(), model.Characters(), model.FaultCount());
  for (const std::string& fault : model.Faults()) std::printf("  %s\n", fault.c_str());
  return model.FaultCount() == 0 ? 0 : 1;
}
