// The fixture of the tests that work on real configuration files: a fresh
// scratch directory, current for the test, and a headless PC booted on it
// with PATH unset, so the file search finds nothing but what the test put
// there; and the names of the file helpers those tests all use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "tests/support/file_test_support.h"
#include "tests/support/pc_test_support.h"

using testdir::CommandBytes;
using testdir::EditorBytes;
using testdir::ReadBytes;
using testdir::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

class ScratchPcTest : public PcTest {
 protected:
  // A PC that keeps every screen it showed; a test that wants another
  // device boots it with BootOn from its own SetUp instead.
  void SetUp() override { BootOn(std::make_unique<testdir::RecordingHeadless>()); }

  void BootOn(std::unique_ptr<pc::Device> device) {
    pc::Boot(std::move(device));
    pc::dos::UnsetEnv("PATH");
  }
  std::filesystem::path At(const std::string& name) const { return scratch_.root() / name; }
  std::string Cwd() const { return scratch_.root().string(); }

  testdir::Scratch scratch_;
};
