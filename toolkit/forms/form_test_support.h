// A headless PC with the toolkit core and the data-entry engine started, for
// tests of GET fields and READs.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "platform/headless.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "tests/support/pc_test_support.h"
#include "toolkit/core/core_init.h"
#include "toolkit/core/errors.h"
#include "toolkit/forms/colors.h"
#include "toolkit/forms/forms_init.h"
#include "toolkit/forms/get_table.h"
#include "toolkit/forms/read_loop.h"

class FormTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    StartToolkit();
  }
  // After a re-boot (another heap size, a monochrome screen ...).
  void StartToolkit() {
    InitCore();
    ToolkitInit();
  }

  // Raised errors are recorded instead of ending the program.
  void RecordErrors() { Errors.ReportErrors = false; }

  // The keys a person types, one at a time as the READ waits.
  void Keys(std::initializer_list<pc::KeyWord> keys) { device().Keys(keys); }
  void Type(std::string_view text) { device().Type(text); }

  // `length` characters of a row from column `column`, as code page 437.
  std::string ScreenText(int row, int column, int length) {
    return device().RowCp437(row).substr(static_cast<std::size_t>(column - 1),
                                         static_cast<std::size_t>(length));
  }
};
