// Start-up for test programs: link snipora_test_startup and every test of the
// program runs with the application's target names registered, the
// exception-body storage installed and one scope open, as in the application.
// A test that needs a fresh storage of its own (body ids from 3 again) holds a
// CTestStartUp for its duration; the program's start-up is back afterwards. A
// program with a main of its own holds one in main.
#pragma once

#include "foundation/startup/ExceptionStartUp.h"

namespace NSSniporaTest {

using CTestStartUp = NSSnipora::CExceptionStartUp;

// True while the start-up of the test program is in effect.
bool IsTestStartUpActive() noexcept;

}  // namespace NSSniporaTest
