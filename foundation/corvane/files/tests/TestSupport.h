// Helpers of the file-layer tests: a temporary folder, and the failure code
// and target of whatever a call raises.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "foundation/vorlith/Vorlith.h"

namespace NSFilesTest {

struct TRaised {
  std::int32_t failureCode = -1;  // -1: nothing was raised
  std::string targetType;
};

// Runs the call and turns a std::exception into its failure code and the last listed target type
// that its body holds, or an empty type when none matches. Other thrown types pass through.
inline TRaised Raised(const std::function<void()>& call) {
  TRaised raised;
  try {
    call();
  } catch (const std::exception& e) {
    raised.failureCode = NSVorlith::GetFailureCode(&e);
    for (const char* name : {"file", "disk", "dll", "file_handle", "unicode"}) {
      if (NSVorlith::CExceptionBodyRef(e).HasTargetObjectType(name)) raised.targetType = name;
    }
  }
  return raised;
}

// Owns a fresh folder for one test. Copying is barred because each copy's destructor would remove
// the same folder.
class CTempFolder {
 public:
  CTempFolder() {
    // mkdtemp replaces the X letters in place, so this must be a writable array. On failure the
    // path stays empty, which the fixtures test before using it.
    char pattern[] = "/tmp/snipora-files-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) fPath = pattern;
  }
  ~CTempFolder() {
    if (!fPath.empty()) std::system(("rm -rf '" + fPath + "'").c_str());
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::string& Path() const { return fPath; }
  std::string Write(const std::string& relative, const std::string& data) const {
    const std::string path = fPath + "/" + relative;
    // The temporary stream closes at the end of this statement, so the data can be read back at
    // once. Any sub-folder must already exist.
    std::ofstream(path, std::ios::binary) << data;
    return path;
  }
  std::string Read(const std::string& relative) const {
    // A file that cannot be opened reads as empty text.
    std::ifstream in(fPath + "/" + relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 private:
  std::string fPath;
};

// Failure codes of the family.
constexpr std::int32_t kStdException = 7;
constexpr std::int32_t kStdInvalidArgument = 11;
constexpr std::int32_t kStdRangeError = 20;
constexpr std::int32_t kUnsupportedFormat = 21;
constexpr std::int32_t kFormatViolation = 22;
constexpr std::int32_t kRead = 25;
constexpr std::int32_t kWrite = 26;
constexpr std::int32_t kCreate = 29;
constexpr std::int32_t kOpen = 30;
constexpr std::int32_t kNotFound = 34;
constexpr std::int32_t kLocked = 37;

}  // namespace NSFilesTest
