/*
 * Turns the two records' field lists into one table of settings and looks names up in it. Collect
 * visits each list with a callback that keeps the entries carrying a setting and works out their
 * kind from the member's type. SettingsTraits builds the table once and keeps it, and
 * FindSettingTraits returns a pointer into that same table, so callers have nothing to free.
 */
#include "config/setting_traits.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "config/config_records.h"

namespace {

template <typename T>
SettingKind KindOf(std::string_view name) {
  if constexpr (std::is_same_v<T, std::int16_t>) {
    return SettingKind::kNumber;
  } else if constexpr (std::is_same_v<T, CountedString<3>>) {
    return SettingKind::kSwitch;
  } else {
    return name == "EditorCommand" ? SettingKind::kDerived : SettingKind::kText;
  }
}

// The fields the forms edit are the settings; the header and the file name
// are not.
std::vector<SettingTraits> Collect() {
  std::vector<SettingTraits> traits;
  auto in_file = [&traits](std::string_view file) {
    return [&traits, file](std::string_view name, auto field, auto... setting) {
      // An entry listed without a setting arrives with an empty pack and compiles to nothing.
      if constexpr (sizeof...(setting) == 1) {
        using T = MemberType<decltype(field)>;
        traits.push_back({name, file, KindOf<T>(name), name == "SpellChecker"});
      }
    };
  };
  EditorFields(in_file(kEditorConfigName));
  CommandFields(in_file(kCommandConfigName));
  return traits;
}

}  // namespace

std::span<const SettingTraits> SettingsTraits() {
  // Built on the first call and const from then on, so the spans and pointers handed out stay
  // valid.
  static const std::vector<SettingTraits> traits = Collect();
  return traits;
}

const SettingTraits* FindSettingTraits(std::string_view name) {
  std::span<const SettingTraits> traits = SettingsTraits();
  auto found = std::find_if(traits.begin(), traits.end(), [name](const SettingTraits& setting) {
    return SameInAnyCase(setting.name, name);
  });
  return found == traits.end() ? nullptr : &*found;
}
