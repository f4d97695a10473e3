// What the command line makes of each setting of the two records: its name,
// its file, and the kind of value the options take for it. The options'
// parser and the build step that fills in the shell completions both read
// this one table.
#pragma once

#include <span>
#include <string_view>

enum class SettingKind {
  kText,     // a text, stored blank-padded to its field as its form stores it
  kNumber,   // a whole number
  kSwitch,   // one of the six editor options: Yes or No
  kDerived,  // built from the switches, never set (the editor command)
};

struct SettingTraits {
  std::string_view name;  // as the record spells it
  std::string_view file;  // kEditorConfigName or kCommandConfigName
  SettingKind kind = SettingKind::kText;
  bool capitals = false;  // stored in capitals, as its form stores it
};

// The type of a field or setting, from the member the field lists give.
template <typename M>
struct MemberOf;
template <typename C, typename T>
struct MemberOf<T C::*> {
  using type = T;
};
template <typename M>
using MemberType = typename MemberOf<M>::type;

// Every setting the forms edit, in record order, TOVE.CFG's first.
std::span<const SettingTraits> SettingsTraits();
// The setting called `name` in any case of letters; nullptr when none is.
const SettingTraits* FindSettingTraits(std::string_view name);
