// The record code on its own, on any bytes of any length: the first byte picks
// TOVE.CFG or ZUB.CFG; the next bytes are the stored record (zeros after a
// short input) and whatever is left is the file name a save would store.
// Reading keeps every length within its field and stores back the same
// characters with zeros after them; a record read from its own bytes is the
// same record; the settings of a record survive a save and a read back, each
// cut to the settings' own capacity; the editor's switches come from any options.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <type_traits>

#include "config/config_records.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "record code: %s\n", what);
  std::abort();
}

template <typename T>
struct Capacity : std::integral_constant<std::size_t, 0> {};
template <std::size_t N>
struct Capacity<CountedString<N>> : std::integral_constant<std::size_t, N> {};

// What a read and a store make of `in`, field by field: a string's length
// byte cut to its capacity, its characters, zeros after them; a number's two
// bytes as they were.
template <typename Record, typename Fields>
void CheckCanonical(Fields fields, std::span<const std::uint8_t> in, std::span<const std::uint8_t> out) {
  std::size_t at = 0;
  fields([&](std::string_view, auto field, auto...) {
    using Field = std::remove_cvref_t<decltype(std::declval<Record>().*field)>;
    if constexpr (std::is_same_v<Field, std::int16_t>) {
      Check(out[at] == in[at] && out[at + 1] == in[at + 1], "a number changed");
      at += 2;
    } else {
      constexpr std::size_t n = Capacity<Field>::value;
      const std::size_t length = std::min<std::size_t>(in[at], n);
      Check(out[at] == length, "a length byte not cut to its field");
      Check(std::equal(in.begin() + at + 1, in.begin() + at + 1 + length, out.begin() + at + 1),
            "a string's characters changed");
      Check(
          std::all_of(out.begin() + at + 1 + length, out.begin() + at + 1 + n, [](auto b) { return b == 0; }),
          "no zeros after a string's characters");
      at += n + 1;
    }
  });
  Check(at == in.size(), "the fields do not fill the record");
}

// A field's value, and the same cut to `capacity` characters.
std::int16_t Value(std::int16_t number, std::size_t = 0) { return number; }
template <std::size_t N>
std::string_view Value(const CountedString<N>& text, std::size_t capacity = N) {
  return text.view().substr(0, capacity);
}
template <typename T>
std::size_t CapacityOf(const T&) {
  return Capacity<T>::value;
}

// Every setting the same in both.
template <typename Fields, typename Settings>
bool SameSettings(Fields fields, const Settings& a, const Settings& b) {
  bool same = true;
  fields([&](std::string_view, auto, auto... setting) {
    ((same = same && Value(a.*setting) == Value(b.*setting)), ...);
  });
  return same;
}

// Each setting is its record field cut to the setting's capacity.
template <typename Fields, typename Record, typename Settings>
bool SettingsCutFrom(Fields fields, const Record& record, const Settings& settings) {
  bool cut = true;
  fields([&](std::string_view, auto field, auto... setting) {
    ((cut = cut && Value(settings.*setting) == Value(record.*field, CapacityOf(settings.*setting))), ...);
  });
  return cut;
}

template <std::size_t Bytes, typename Fields, typename Load, typename Store, typename SettingsOf,
          typename ConfigOf>
void Exercise(std::span<const std::uint8_t> data, Fields fields, Load load, Store store,
              SettingsOf settings_of, ConfigOf config_of) {
  std::array<std::uint8_t, Bytes> in{};
  const std::size_t taken = std::min(data.size(), Bytes);
  std::copy_n(data.begin(), taken, in.begin());
  const std::string_view file_name(reinterpret_cast<const char*>(data.data() + taken), data.size() - taken);

  const auto record = load(std::span<const std::uint8_t, Bytes>(in));
  const auto stored = store(record);
  using Record = std::remove_cvref_t<decltype(record)>;
  CheckCanonical<Record>(fields, in, stored);
  Check(store(load(stored)) == stored, "a record read from its own bytes is another record");

  const auto settings = settings_of(record);
  Check(SettingsCutFrom(fields, record, settings), "a setting is not its field cut to size");
  if constexpr (std::is_same_v<std::remove_cvref_t<decltype(settings)>, EditorSettingsData>) {
    (void)BuildEditorCommand(settings);  // any options, not only Yes and No
  }
  const auto saved = config_of(settings, file_name);
  Check(saved.FileName.view() == file_name.substr(0, saved.FileName.capacity()),
        "the file name not cut to its field");
  const auto read_back = load(std::span<const std::uint8_t, Bytes>(store(saved)));
  Check(SameSettings(fields, settings, settings_of(read_back)), "a setting lost in a save and a read back");
  Check(read_back.Header.view() == saved.Header.view() && read_back.FileName.view() == saved.FileName.view(),
        "the header or the file name lost in a save and a read back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  if (data[0] % 2 == 0) {
    Exercise<kEditorConfigBytes>(
        rest, [](auto&& visit) { EditorFields(visit); }, LoadEditorConfig, StoreEditorConfig,
        EditorSettingsOf, EditorConfigOf);
    const auto settings =
        EditorSettingsOf(LoadEditorConfig(std::span<const std::uint8_t, kEditorConfigBytes>([&] {
          std::array<std::uint8_t, kEditorConfigBytes> in{};
          std::copy_n(rest.begin(), std::min(rest.size(), in.size()), in.begin());
          return in;
        }())));
    Check(BuildEditorCommand(settings).size() <= 55, "the switches overflow their field");
  } else {
    Exercise<kCommandConfigBytes>(
        rest, [](auto&& visit) { CommandFields(visit); }, LoadCommandConfig, StoreCommandConfig,
        CommandSettingsOf, CommandConfigOf);
  }
  return 0;
}
