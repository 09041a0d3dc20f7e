// A test's own empty configuration folder, named after the running test, so no
// test reads or writes the user's preferences; the silent audio driver starts
// afresh with the hardware drivers off, so no test opens a sound card.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/lumaudioport/SilentDriverControl.h"

namespace NSSniporaTest {

inline std::filesystem::path StartTestConfigFolder(const std::string& prefix) {
  // Outside a test (a benchmark's set-up) the folder is named after the process alone.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() /
      (prefix + std::to_string(::getpid()) + "-" + (test ? test->name() : "run"));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  NSLumAudioPort2::NSSilentDriver::Reset();
  NSLumAudioPort2::NSSilentDriver::SetHardwareDriversEnabled(false);
  return folder;
}

}  // namespace NSSniporaTest
