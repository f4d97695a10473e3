// A fresh headless PC with the toolkit's core started, for the core's tests.
#pragma once

#include "tests/support/pc_test_support.h"
#include "toolkit/core/core_init.h"

class CoreTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    InitCore();
  }
};
