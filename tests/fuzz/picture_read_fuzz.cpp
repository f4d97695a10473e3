// PICTURE with any template on a field of any type, then a READ of it with
// any keys: the input gives the field type, width and decimals, the template
// and the variable's first text (each up to a zero byte), then the keys as
// (scan code, character) pairs; after them the endless leaving keys end it.
// Esc is enabled, and Enter is among them: a multiple-choice field swallows
// Ctrl-Q, and one showing a choice outside the field's range is left only
// once another is chosen.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "tests/fuzz/fuzz_pc.h"
#include "toolkit/core/counted_string.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/field_var.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/picture.h"
#include "toolkit/forms/read_loop.h"

namespace {

// One variable of each kind; the field type decides which the field edits.
struct Variables {
  bool logical = false;
  std::uint8_t byte = 0;
  char ch = ' ';
  double real = 0;
  std::uint16_t word = 0;
  std::int16_t integer = 0;
  std::int8_t short_int = 0;
  std::int32_t long_int = 0;
  String255 text;

  FieldVar For(std::uint8_t type) {
    switch (type) {
      case kLogicalField: return logical;
      case kByteField: return byte;
      case kCharField: return ch;
      case kRealField: return real;
      case kWordField: return word;
      case kIntegerField: return integer;
      case kShortIntField: return short_int;
      case kLongIntField: return long_int;
      default: return text;
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input({data, size});
  const auto type = static_cast<std::uint8_t>(input.Byte() % (kPasswordField + 1));
  const std::uint8_t width = input.Byte();
  const auto decimals = static_cast<std::int8_t>(input.Byte());
  const std::string_view picture = input.Text();
  const std::string_view first = input.Text();
  fuzz::RunOnFreshPc(
      input.Rest(),
      [&] {
        EnableEscape();
        Variables vars;
        vars.text = first;
        vars.byte = first.empty() ? 0 : static_cast<std::uint8_t>(first[0]);
        vars.integer = static_cast<std::int16_t>(vars.byte * 257);
        vars.long_int = vars.integer * 65537;
        vars.real = vars.long_int / 7.0;
        SayGet(1, 1, "", vars.For(type), type, width, decimals);
        PICTURE(picture);
        ReadGets();
      },
      "\r");
  return 0;
}
