// The READ's tests: a form on the headless PC with Esc enabled, a probe key
// that looks inside the READ, and the edit text and cursor as the user sees
// them.
#pragma once

#include <functional>
#include <string>

#include "platform/keys.h"
#include "platform/video.h"
#include "toolkit/forms/form_test_support.h"

using pc::KeyWord;
namespace keys = pc::keys;

constexpr std::uint8_t kProbeScan = 60;  // F2
constexpr KeyWord kProbe = keys::F(2);

class ReadLoopTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    EnableEscape();
  }

  // F2 runs `look` inside the READ, where it sees the field being edited.
  void OnProbe(std::function<void()> look) { SetHotKey(kProbeScan, std::move(look)); }

  std::string EditText() const { return Gets.CurrentEditBuffer->str(); }
  int CursorColumn() const { return pc::CursorColumn() + 1; }
  int CursorRow() const { return pc::CursorRow() + 1; }
};
