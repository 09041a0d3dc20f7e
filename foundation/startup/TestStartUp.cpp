#include "foundation/startup/TestStartUp.h"

#include <memory>

#include <gtest/gtest.h>

namespace NSSniporaTest {
namespace {

bool gActive = false;

class CTestStartUpEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    fStartUp = std::make_unique<CTestStartUp>();
    gActive = true;
  }
  void TearDown() override {
    gActive = false;
    fStartUp.reset();
  }

 private:
  std::unique_ptr<CTestStartUp> fStartUp;
};

// Registered before main runs; this file is linked as an object, so the
// registration is never dropped by the linker.
[[maybe_unused]] ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new CTestStartUpEnvironment());

}  // namespace

bool IsTestStartUpActive() noexcept { return gActive; }

}  // namespace NSSniporaTest
