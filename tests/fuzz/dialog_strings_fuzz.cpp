// Message strings and menu strings, any text and any response: the first
// byte picks a message dialog or a popup menu, then come the text and the
// response (each up to a zero byte), then the keys typed into it as
// (scan code, character) pairs.
#include <cstddef>
#include <cstdint>
#include <span>

#include "tests/fuzz/fuzz_pc.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/popup_menu.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input input({data, size});
  const std::uint8_t choice = input.Byte();
  const std::string_view text = input.Text();
  const std::string_view response = input.Text();
  fuzz::RunOnFreshPc(
      input.Rest(),
      [&] {
        if (choice % 2 == 0)
          MessageDialog(text, response);
        else
          PopupMenu(text);
      },
      response);
  return 0;
}
