/*
 * Runs byte tables through ReadMediaString over an in-memory medium and checks the text and end
 * position, or the failure code. The first four bytes choose the form: 0xFFFFFFFF announces a
 * version, a length and UTF-8 text, and anything else is itself the length of Windows-1252 text.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/MediaString.h"
#include "foundation/corvane/files/tests/TestSupport.h"

using namespace NSFilesTest;

namespace {

using B = std::vector<std::uint8_t>;

B Concat(std::initializer_list<B> parts) {
  B all;
  for (const B& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

const B kNewForm = {0xFF, 0xFF, 0xFF, 0xFF};
const B kVersion1 = {0xBC, 1, 0, 0, 0};

TEST(MediaString, ReadsBothForms) {
  const struct {
    const char* what;
    B bytes;
    TUTF16String text;
    // Declared bytes are consumed even when the text stops early: "A\0B" gives "A" but ends at 4 +
    // 3 = 7. The new form adds up as 4 marker + 5 version + 4 length + 2 text = 15.
    std::int64_t endPosition;
  } cases[] = {
      {"old form", B{0, 0, 0, 3, 'a', 'b', 'c'}, u"abc", 7},
      {"old form cut at zero", B{0, 0, 0, 3, 'A', 0, 'B'}, u"A", 7},
      {"old form is Windows-1252", B{0, 0, 0, 2, 0xE9, 0x80}, u"\u00e9\u20ac", 6},
      {"new form", Concat({kNewForm, kVersion1, B{0, 0, 0, 2, 0xC3, 0xA9}}), u"\u00e9", 15},
      {"new form empty", Concat({kNewForm, kVersion1, B{0, 0, 0, 0, 'x'}}), u"", 13},
      {"new form 1.5", Concat({kNewForm, B{0xBC, 1, 5, 0, 0}, B{0, 0, 0, 1, 'z'}}), u"z", 14},
  };
  for (const auto& c : cases) {
    NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(c.bytes.size()), c.bytes.data());
    EXPECT_EQ(NSCorvane::ReadMediaString(media), c.text) << c.what;
    EXPECT_EQ(media.GetPosition(), c.endPosition) << c.what;
  }
}

// The code tells where reading stopped. Two bytes after the marker cannot hold even a short
// version, a format violation, while a version that starts its long form and then runs out is a
// read failure. 0xFFFFFFFE is one below the marker, so it counts as an old-form length.
TEST(MediaString, DamagedStringsRaise) {
  const struct {
    const char* what;
    B bytes;
    std::int32_t failureCode;
  } cases[] = {
      {"old length past the end", B{0, 0, 0, 9, 'a', 'b', 'c'}, kFormatViolation},
      {"version 2", Concat({kNewForm, B{0xBC, 2, 0, 0, 0}, B{0, 0, 0, 0}}), kUnsupportedFormat},
      {"new length past the end", Concat({kNewForm, kVersion1, B{0, 0, 0, 5, 'a'}}), kFormatViolation},
      {"version cut short", Concat({kNewForm, B{0xBC, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}}), kRead},
      {"no version", Concat({kNewForm, B{0xBC, 1}}), kFormatViolation},
      {"huge length", B{0xFF, 0xFF, 0xFF, 0xFE, 'a'}, kFormatViolation},
  };
  for (const auto& c : cases) {
    NSCorvane::COwnedMemoryMedia media(static_cast<std::int64_t>(c.bytes.size()), c.bytes.data());
    EXPECT_EQ(Raised([&] { NSCorvane::ReadMediaString(media); }).failureCode, c.failureCode) << c.what;
  }
}

}  // namespace
