// The compiled-in test package: its registration before main, its runner and
// debugger, and the chunk-layer test it carries.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/corvane/Media.h"
#include "foundation/testpackage/CorvaneIFFTests.h"
#include "foundation/testpackage/TestPackage.h"
#include "foundation/vorlith/Vorlith.h"

using namespace NSTestPackage;

namespace {

const CTestSuite* FindSuite(const std::string& name) {
  for (const CTestSuite* suite : GetTestSuites())
    if (suite->GetName() == name) return suite;
  return nullptr;
}

// Nothing in this test registers the suite, so finding it proves that a static initialiser did.
TEST(TestPackage, IFFSuiteIsRegisteredBeforeMainAndPasses) {
  const CTestSuite* suite = FindSuite("Corvane IFF Code");
  ASSERT_NE(suite, nullptr);
  ASSERT_EQ(suite->GetTests().size(), 1u);
  // The suite is const but its shared pointers lead to non-const test cases, which is why Run can
  // be called here.
  ITestCase& test = *suite->GetTests()[0];
  EXPECT_EQ(test.GetName(), "Test 1");
  EXPECT_FALSE(test.GetFlag());
  EXPECT_TRUE(test.Run());
  EXPECT_TRUE(test.GetLog().empty());
}

TEST(TestPackage, IFFTestImage) {
  NSCorvane::COwnedMemoryMedia media(10);
  CIFFTests::WriteTestImage(media);
  // Size fields count the 4-byte type id but not the 8 bytes before it: the form's 0x58 is 96 - 8,
  // and the first list's 0x26 is 34 + 4. Chunks of odd length carry a zero pad byte that their
  // size leaves out.
  const std::vector<uint8_t> expected = {
      'F', 'O', 'R', 'M',  0,   0,   0,   0x58, 'T', 'u', 't',  'a',  'L',  'I',  'S',  'T',
      0,   0,   0,   0x26, 'L', 's', 't', '1',  'C', 'n', 'k',  '1',  0,    0,    0,    2,
      1,   2,   'C', 'n',  'k', '2', 0,   0,    0,   3,   3,    4,    5,    0,    'C',  'n',
      'k', '3', 0,   0,    0,   4,   6,   7,    8,   9,   'L',  'I',  'S',  'T',  0,    0,
      0,   4,   'L', 's',  't', '2', 'L', 'I',  'S', 'T', 0,    0,    0,    0x12, 'L',  's',
      't', '3', 'C', 'n',  'k', '4', 0,   0,    0,   5,   0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0};
  ASSERT_EQ(expected.size(), 96u);
  ASSERT_EQ(media.GetSize(), 96);
  EXPECT_EQ(std::vector<uint8_t>(media.GetData(), media.GetData() + 96), expected);
  EXPECT_NO_THROW(CIFFTests::ReadTestImage(media));

  // A damaged image fails the read-back.
  NSCorvane::COwnedMemoryMedia damaged(96, expected.data());
  // Low byte of the form's size: 0x70 claims 112 bytes after the first 8, while only 88 are there.
  damaged.GetData()[7] = 0x70;
  EXPECT_ANY_THROW(CIFFTests::ReadTestImage(damaged));
}

// Makes its traces through temporary debuggers, which works because the listeners and the
// indentation belong to the package and not to an instance.
struct CTracingFixture {
  explicit CTracingFixture(const std::string& name) : fName(name) {}
  void Passes() {
    CMyDebugger().Trace(("one of " + fName).c_str());
    CMyDebugger().Trace("two");
  }
  void Fails() {
    CMyDebugger().Trace("before");
    throw std::runtime_error("broken");
  }
  void FailsAVerify() { CMyDebugger().VerifyFailed("a.cpp", 12, "x == 1"); }
  std::string fName;
};

// Runs the tests straight from a local suite that is not registered, so the global suite list
// stays as it was.
TEST(TestPackage, RunnerLogsTracesAndFailures) {
  CTestSuite suite("runner");
  suite.AddTest("Passing", &CTracingFixture::Passes, true);
  suite.AddTest("Test 1", &CTracingFixture::Fails, false);
  suite.AddTest("Verify", &CTracingFixture::FailsAVerify, false);
  const auto& tests = suite.GetTests();

  EXPECT_TRUE(tests[0]->GetFlag());
  EXPECT_TRUE(tests[0]->Run());
  // The fixture is made from the test's name, hence "Passing" in the first line.
  EXPECT_EQ(tests[0]->GetLog(), std::vector<std::string>({"one of Passing", "two"}));
  // The log starts afresh with every run.
  EXPECT_TRUE(tests[0]->Run());
  EXPECT_EQ(tests[0]->GetLog().size(), 2u);

  EXPECT_FALSE(tests[1]->Run());
  EXPECT_EQ(tests[1]->GetLog(), std::vector<std::string>({"before", "Test 'Test 1' FAILED"}));

  EXPECT_FALSE(tests[2]->Run());
  // The failed check reaches the log as a trace. The FAILED line is added by the runner itself
  // after it has stopped listening, so other listeners would not see it.
  EXPECT_EQ(tests[2]->GetLog(),
            std::vector<std::string>({"a.cpp(12): TEST_VERIFY failure (x == 1)", "Test 'Verify' FAILED"}));

  // Runners listen only while they run.
  std::vector<std::string> before = tests[0]->GetLog();
  SendTrace("nobody");
  EXPECT_EQ(tests[0]->GetLog(), before);
}

struct CRecorder : ITraceListener {
  void OnTrace(const std::string& text) override { fLines.push_back(text); }
  std::vector<std::string> fLines;
};

TEST(TestPackage, VerifyFailedTracesAndRaises) {
  CRecorder recorder;
  AddTraceListener(&recorder);
  try {
    CMyDebugger().VerifyFailed("a.cpp", 12, "x == 1");
    // Reached only if VerifyFailed came back instead of raising.
    ADD_FAILURE() << "returned";
  } catch (const NSVorlith::XUnitTestFailure& e) {
    EXPECT_STREQ(e.what(), "a.cpp(12): TEST_VERIFY failure (x == 1)");
  }
  // The list holds a plain pointer, so the recorder must leave it before going out of scope.
  RemoveTraceListener(&recorder);
  EXPECT_EQ(recorder.fLines, std::vector<std::string>({"a.cpp(12): TEST_VERIFY failure (x == 1)"}));
}

TEST(TestPackage, IndentationAndListeners) {
  CRecorder first;
  CRecorder second;
  AddTraceListener(&first);
  AddTraceListener(&second);
  // A second entry for the same listener: it gets each line twice until one entry is removed.
  AddTraceListener(&first);
  CMyDebugger debugger;
  debugger.Indent();
  debugger.Indent();
  debugger.Trace("done");
  debugger.Outdent();
  debugger.Trace("half");
  debugger.Outdent();
  debugger.Trace("none");
  // Takes out one of the two entries, so "after" arrives at this recorder once.
  RemoveTraceListener(&first);
  SendTrace("after");
  RemoveTraceListener(&second);
  // Removes the remaining entry; otherwise the list would keep a pointer to a dead local.
  RemoveTraceListener(&first);
  EXPECT_EQ(first.fLines, std::vector<std::string>(
                              {"!  !  done", "!  !  done", "!  half", "!  half", "none", "none", "after"}));
  EXPECT_EQ(second.fLines, std::vector<std::string>({"!  !  done", "!  half", "none", "after"}));
}

TEST(TestPackage, SuitesAreListedByName) {
  // Static because the suite list keeps the pointers after this test ends.
  static CTestSuite b("b");
  static CTestSuite a("a");
  RegisterTestSuite(&b);
  RegisterTestSuite(&a);
  std::vector<std::string> names;
  for (const CTestSuite* suite : GetTestSuites()) names.push_back(suite->GetName());
  // Names compare by character code, so the capital C sorts before "a", and "a" comes first
  // although it was registered after "b".
  EXPECT_EQ(names, std::vector<std::string>({"Corvane IFF Code", "a", "b"}));
}

}  // namespace
