// Build step: fills the setting names into a shell completion script, so the
// completions offer exactly the names the command-line options take.
//
//   completion_fill <template> <output>
//
// In the template, @SHOW_NAMES@ becomes every setting `--show` prints,
// @SET_NAMES@ those `--set` takes, and @SWITCH_NAMES@ the Yes/No options,
// each as a blank-separated list in record order, TOVE.CFG first.

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "config/setting_traits.h"

namespace {

struct Names {
  std::string show;
  std::string set;
  std::string switches;
};

void Append(std::string& list, std::string_view name) {
  if (!list.empty()) list += ' ';
  list += name;
}

Names CollectNames() {
  Names names;
  for (const SettingTraits& setting : SettingsTraits()) {
    Append(names.show, setting.name);
    if (setting.kind != SettingKind::kDerived) Append(names.set, setting.name);
    if (setting.kind == SettingKind::kSwitch) Append(names.switches, setting.name);
  }
  return names;
}

void ReplaceAll(std::string& text, std::string_view key, std::string_view value) {
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size())) {
    text.replace(at, key.size(), value);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: completion_fill <template> <output>\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "completion_fill: cannot read " << argv[1] << '\n';
    return 1;
  }
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const Names names = CollectNames();
  ReplaceAll(text, "@SHOW_NAMES@", names.show);
  ReplaceAll(text, "@SET_NAMES@", names.set);
  ReplaceAll(text, "@SWITCH_NAMES@", names.switches);
  std::ofstream out(argv[2], std::ios::binary);
  out << text;
  out.close();
  if (!out) {
    std::cerr << "completion_fill: cannot write " << argv[2] << '\n';
    return 1;
  }
  return 0;
}
