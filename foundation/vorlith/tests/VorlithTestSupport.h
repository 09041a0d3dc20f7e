// Shared fixture of the base library's tests: a fresh storage per test (so
// body ids start at 3) and the application's twelve target names registered.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "foundation/vorlith/Vorlith.h"

namespace NSVorlithTest {

inline const NSVorlith::TTargetTypeName kApplicationNames[12] = {
    "xml_format",  "command",      "sound_font_file_format", "dll_dependants",    "shell_item",
    "help_window", "sealed_media", "sealed_media_sig",       "sealed_media_data", "audio_driver",
    "qlp_file",    "undo_step"};

class CVorlithTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NSVorlith::SetApplicationTargetTypeNames(kApplicationNames, 12);
    fStorage.reset(CThreadSafeExceptionBodyStorage::Create());
    NSVorlith::SetExceptionBodyStorage(fStorage.get());
  }
  void TearDown() override {
    NSVorlith::SetExceptionBodyStorage(nullptr);
    fStorage.reset();
    NSVorlith::SetApplicationTargetTypeNames(nullptr, 0);
  }

  CThreadSafeExceptionBodyStorage& Storage() { return *fStorage; }

  std::unique_ptr<CThreadSafeExceptionBodyStorage> fStorage;
};

// Runs f and answers what it threw (null when it returned).
inline std::exception_ptr Capture(const std::function<void()>& f) {
  try {
    f();
  } catch (...) {
    return std::current_exception();
  }
  return nullptr;
}

// The failure code of what f threw; -1 for a non-standard exception, 0 when
// nothing was thrown.
inline int FailureCodeThrownBy(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return NSVorlith::GetFailureCode(&e);
  } catch (...) {
    return -1;
  }
  return 0;
}

// Raises e through a builder, with a target type when one is given.
[[noreturn]] inline void Raise(const std::exception& e, const char* target = nullptr) {
  NSVorlith::CExceptionBuilder builder{NSVorlith::TExceptionBody()};
  builder.SetException(e);
  if (target != nullptr) builder.SetTargetObjectType(target);
  NSVorlith::RaiseException(builder);
}

// The effective target-object type of a caught exception ("" when none).
inline std::string EffectiveTarget(const std::exception& e) {
  NSVorlith::CExceptionBodyRef ref(e);
  const NSVorlith::TExceptionChainEntry entry = NSVorlith::GetEffectiveChainEntry(ref.GetBodyId());
  const NSVorlith::TExceptionValue value =
      NSVorlith::FindExceptionProperty(entry.fProperties, NSVorlith::kTargetObjectTypePropertyName);
  const NSVorlith::TTargetTypeName* name = value.GetTargetTypeName();
  return name != nullptr ? name->c_str() : "";
}

}  // namespace NSVorlithTest
