// A headless PC with the toolkit started for tests of menus and dialogs, on a
// device that can look at the screen whenever the program waits for input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/video.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/forms/screen_memory.h"
#include "toolkit/screen/dialog.h"
#include "toolkit/screen/menu.h"
#include "toolkit/screen/screen_init.h"
#include "toolkit/screen/video_state.h"

// Calls `on_wait` each time the program waits for input, before the script
// hands over its next step.
class WatchedHeadless : public pc::Headless {
 public:
  using pc::Headless::Headless;
  std::function<void()> on_wait;
  void WaitInput(int timeout_ms) override {
    if (on_wait) on_wait();
    pc::Headless::WaitInput(timeout_ms);
  }
};

class MenuTestBase : public ::testing::Test {
 protected:
  void SetUp() override { Boot({}); }
  void TearDown() override { pc::Shutdown(); }

  void Boot(const pc::Headless::Options& options) {
    auto device = std::make_unique<WatchedHeadless>(options);
    device_ = device.get();
    pc::Boot(std::move(device));
    InitCore();
    ToolkitInit();
    InitScreenToolkit();
    InitMenusAndDialogs();
  }

  WatchedHeadless& device() { return *device_; }
  // Raised errors are recorded instead of ending the program.
  void RecordErrors() { Errors.ReportErrors = false; }

  // The code page 437 text of `length` cells from (row, column).
  static std::string Text(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(pc::CharAt(row, c));
    return text;
  }
  static std::vector<std::uint8_t> Cells(int rows = 25) {
    return {pc::VideoRamView(), pc::VideoRamView() + rows * pc::kRowBytes};
  }
  // One row of text with attribute runs {first column, last column, attr}.
  struct Run {
    int first, last;
    std::uint8_t attr;
  };
  static void DrawRow(int row, int column, const std::string& text, const std::vector<Run>& runs) {
    WriteCells(text, row, column, 0x07);
    for (const Run& r : runs) WriteAttrs(r.last - r.first + 1, row, r.first, r.attr);
  }
  // The main screen's menu row 2, with its hot-key attributes.
  static void DrawMainBar() {
    DrawRow(2, 1, "  About   EdOptions   External   Colors    Help    Dos   List   Quit            ",
            {{1, 1, 0x70},
             {2, 3, 0x74},
             {4, 12, 0x70},
             {13, 13, 0x74},
             {14, 22, 0x70},
             {23, 23, 0x74},
             {24, 33, 0x70},
             {34, 34, 0x74},
             {35, 43, 0x70},
             {44, 44, 0x74},
             {45, 51, 0x70},
             {52, 52, 0x74},
             {53, 57, 0x70},
             {58, 58, 0x74},
             {59, 64, 0x70},
             {65, 65, 0x74},
             {66, 80, 0x70}});
  }

 private:
  WatchedHeadless* device_ = nullptr;
};
