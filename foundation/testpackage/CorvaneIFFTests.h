// The test of the chunk layer that the program carries in its test package:
// it writes a nested FORM with three lists and reads every chunk back.
#pragma once

#include <string>

#include "foundation/corvane/Media.h"

namespace NSTestPackage {

class CIFFTests {
 public:
  explicit CIFFTests(const std::string& name) : fName(name) {}

  // Passes when nothing raises.
  void Test1();

  // The 96-byte image of the test, written with big-endian sizes.
  static void WriteTestImage(NSCorvane::CMedia& media);
  // Finds and reads every chunk of the image.
  static void ReadTestImage(NSCorvane::CMedia& media);

 private:
  std::string fName;
};

}  // namespace NSTestPackage
