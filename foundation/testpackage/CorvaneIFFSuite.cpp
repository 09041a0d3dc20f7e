// Registers the chunk-layer suite before main runs; this file is linked whole
// into every program that links the test package, since nothing refers to it.
#include "foundation/testpackage/CorvaneIFFTests.h"
#include "foundation/testpackage/TestPackage.h"

namespace NSTestPackage {
namespace {

class CCorvaneIFFSuite {
 public:
  CCorvaneIFFSuite() : fSuite("Corvane IFF Code") {
    fSuite.AddTest("Test 1", &CIFFTests::Test1, false);
    RegisterTestSuite(&fSuite);
  }

 private:
  CTestSuite fSuite;
};

const CCorvaneIFFSuite gCorvaneIFFSuite;

}  // namespace
}  // namespace NSTestPackage
