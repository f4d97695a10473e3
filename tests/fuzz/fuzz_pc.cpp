#include "tests/fuzz/fuzz_pc.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/halt.h"
#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/machine.h"
#include "toolkit/core/core_init.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/video_state.h"

namespace fuzz {
namespace {

// Far more leaving keys than any nesting of menus, dialogs and forms needs.
constexpr int kLeavingKeys = 2000;

class EndlessKeyboard final : public pc::Headless {
 public:
  explicit EndlessKeyboard(std::string_view answers)
      : pc::Headless(Options{.idle_limit_ms = 24ull * 3600 * 1000}) {
    leaving_ = {pc::keys::Ctrl('Q'), pc::keys::kEsc};
    for (char c : answers) leaving_.push_back({0, static_cast<std::uint8_t>(c)});
  }
  void WaitInput(int timeout_ms) override {
    if (ScriptDone() && pc::KeysBuffered() == 0) {
      if (++sent_ > 2 * kLeavingKeys * leaving_.size()) {
        std::fprintf(stderr, "hang: still waiting for input after %zu leaving keys\n", sent_ - 1);
        std::abort();
      }
      // Each twice: a message that takes one key on its way out (a range
      // warning, say) must not swallow every one of a kind.
      Key(leaving_[sent_ / 2 % leaving_.size()]);
    }
    pc::Headless::WaitInput(timeout_ms);
  }

 private:
  std::vector<pc::KeyWord> leaving_;
  std::size_t sent_ = 0;
};

}  // namespace

void RunOnFreshPc(std::span<const std::uint8_t> keys, const std::function<void()>& body,
                  std::string_view answers) {
  auto device = std::make_unique<EndlessKeyboard>(answers);
  for (std::size_t i = 0; i + 1 < keys.size(); i += 2) device->Key({keys[i], keys[i + 1]});
  pc::Boot(std::move(device));
  InitCore();
  ToolkitInit();
  ResetVideoState();
  ResetMenu();
  ResetDialog();
  pc::RunUntilHalt(body);
  pc::ResetExitChain();
  pc::Shutdown();
}

}  // namespace fuzz
