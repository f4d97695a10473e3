// A gtest fixture that boots a fresh headless PC for every test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>

#include "platform/headless.h"
#include "platform/machine.h"

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override { Boot(pc::Headless::Options{}); }
  void TearDown() override { pc::Shutdown(); }

  // Re-boots with other device options (monochrome, no mouse, start time).
  void Boot(const pc::Headless::Options& options, const pc::BootOptions& boot = {}) {
    pc::Boot(std::make_unique<pc::Headless>(options), boot);
  }
  pc::Headless& screen() { return pc::HeadlessDevice(); }
  pc::Headless& device() { return pc::HeadlessDevice(); }
};

namespace pctest {

// Bytes the process's allocator has handed out and not yet been given back;
// 0 where the allocator does not tell (under a sanitizer, say).
std::size_t BytesAllocated();

}  // namespace pctest
