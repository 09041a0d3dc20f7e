/*
 * Checks how TVersion orders, parses, packs and reads back versions. The packed bytes are pinned
 * exactly, then sent through a medium and back. Damaged input goes through both a checking and a
 * non-checking medium, so that the reader's own bounds checks are tested and not just those of the
 * medium.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/corvane/files/tests/TestSupport.h"

using NSCorvane::TVersion;
using namespace NSFilesTest;

namespace {

constexpr std::int32_t kD = TVersion::kStageDevelopment;
constexpr std::int32_t kA = TVersion::kStageAlpha;
constexpr std::int32_t kB = TVersion::kStageBeta;
constexpr std::int32_t kF = TVersion::kStageFinal;

// Major, minor and bug fix decide first, then the stage, then its number, so 1.2.4d1 is newer than
// 1.2.3. A final with stage number 0 is the exception: it ranks above a numbered final, which
// makes 1.2.3 newer than 1.2.3f5. The result describes the left operand.
TEST(Version, Comparison) {
  const struct {
    TVersion a, b;
    int result;
  } cases[] = {
      {TVersion(1, 2, 3), TVersion(1, 2, 3, kF, 5), TVersion::kNewer},
      {TVersion(1, 2, 3, kF, 5), TVersion(1, 2, 3), TVersion::kOlder},
      {TVersion(1, 2, 3, kB, 9), TVersion(1, 2, 3, kF, 1), TVersion::kOlder},
      {TVersion(1, 2, 4, kD, 1), TVersion(1, 2, 3), TVersion::kNewer},
      {TVersion(1, 2, 3, kF, 2), TVersion(1, 2, 3, kF, 7), TVersion::kOlder},
      {TVersion(1, 2, 3, kA, 2), TVersion(1, 2, 3, kA, 2), TVersion::kEqual},
      {TVersion(1, 2, 3, kA, 3), TVersion(1, 2, 3, kD, 9), TVersion::kNewer},
      {TVersion(2, 0), TVersion(1, 99, 99), TVersion::kNewer},
      // Numbers are unsigned: 0x80000000 is above 1, not below.
      {TVersion(0x80000000u, 0), TVersion(1, 0), TVersion::kNewer},
      // The build takes no part.
      {TVersion(1, 0, 0, kF, 0, 7), TVersion(1, 0), TVersion::kEqual},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.a.Compare(c.b), c.result)
        << c.a.GetMajor() << "." << c.a.GetMinor() << "." << c.a.GetBugFix() << " stage " << c.a.GetStage();
    EXPECT_EQ(c.a == c.b, c.result == TVersion::kEqual);
    EXPECT_EQ(c.a >= c.b, c.result != TVersion::kOlder);
  }
  // 2.0.0 is above the minimum and still refused, because the second argument limits the major
  // number; 0.9.0 fails on the minimum instead.
  const TVersion minimum(1, 0, 0);
  EXPECT_TRUE(TVersion(1, 5, 0).IsSupported(minimum, 1));
  EXPECT_FALSE(TVersion(2, 0, 0).IsSupported(minimum, 1));
  EXPECT_FALSE(TVersion(0, 9, 0).IsSupported(minimum, 1));
  // Unlike Compare, IsZero looks at the build, so a version with nothing but build 1 is not zero.
  EXPECT_TRUE(TVersion().IsZero());
  EXPECT_FALSE(TVersion(0, 0, 0, kF, 0, 1).IsZero());
  EXPECT_EQ(TVersion::FromTwoBytes(3, 4).Compare(TVersion(3, 4)), TVersion::kEqual);
}

// Text that starts with no number gives the default version instead of an error. Missing parts
// become 0, a stage letter may stand without a number, and a fourth number is dropped. Digits too
// large for the range stop at 0x7FFFFFFF rather than wrapping.
TEST(Version, Parsing) {
  const struct {
    const char* text;
    TVersion expected;
  } cases[] = {
      {"", TVersion()},
      {"n/a", TVersion()},
      {"1.2.3b4", TVersion(1, 2, 3, kB, 4)},
      {"5", TVersion(5, 0)},
      {"2.0f", TVersion(2, 0, 0, kF, 0)},
      {"3.1", TVersion(3, 1)},
      {"1.0d12", TVersion(1, 0, 0, kD, 12)},
      {"1.0a", TVersion(1, 0, 0, kA, 0)},
      {"7.8.9.10", TVersion(7, 8, 9)},
      {"x.y", TVersion()},
      {"99999999999999", TVersion(0x7FFFFFFFu, 0)},
  };
  for (const auto& c : cases) {
    const TVersion v = TVersion::ParseVersion(c.text);
    // Fields are compared one by one because Compare would pass over a wrong build.
    EXPECT_EQ(v.GetMajor(), c.expected.GetMajor()) << c.text;
    EXPECT_EQ(v.GetMinor(), c.expected.GetMinor()) << c.text;
    EXPECT_EQ(v.GetBugFix(), c.expected.GetBugFix()) << c.text;
    EXPECT_EQ(v.GetStage(), c.expected.GetStage()) << c.text;
    EXPECT_EQ(v.GetStageNumber(), c.expected.GetStageNumber()) << c.text;
    EXPECT_EQ(v.GetBuild(), 0u) << c.text;
  }
}

// Only the n bytes that Pack reports are copied, since the rest of the buffer is never
// initialised.
std::vector<std::uint8_t> Packed(const TVersion& v) {
  std::uint8_t buffer[TVersion::kMaxPackedSize];
  const std::size_t n = v.Pack(buffer);
  EXPECT_EQ(n, v.GetPackedSize());
  return std::vector<std::uint8_t>(buffer, buffer + n);
}

// The short form is 0xBC, three number bytes and a zero. It needs numbers up to 254, a final stage
// numbered 0 and no build. Anything else takes the long form: 0xBC, four 0xFF bytes and six
// big-endian 32-bit fields, 5 + 24 = 29 bytes. A major of 255 already needs it.
TEST(Version, PackingRoundTrips) {
  using B = std::vector<std::uint8_t>;
  const struct {
    TVersion version;
    B bytes;
  } cases[] = {
      {TVersion(254, 254, 254), B{0xBC, 0xFE, 0xFE, 0xFE, 0x00}},
      {TVersion(1, 0), B{0xBC, 0x01, 0x00, 0x00, 0x00}},
      {TVersion(255, 0, 0), B{0xBC, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0,
                              0,    0,    0,    0,    0,    4, 0, 0, 0,   0, 0, 0, 0, 0}},
      {TVersion(1, 0, 0, kF, 0, 7), B{0xBC, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
                                      0,    0,    0,    0,    0,    4, 0, 0, 0, 0, 0, 0, 0, 7}},
      {TVersion(1, 2, 3, kB, 4), B{0xBC, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0,
                                   0,    3,    0,    0,    0,    3, 0, 0, 0, 4, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Packed(c.version), c.bytes);
    // Written to a medium and read back, with the medium's position after it.
    NSCorvane::COwnedMemoryMedia media;
    c.version.WriteTo(media);
    // The extra byte gives the reader something to overrun: reading too far would leave the
    // position beyond the packed size.
    media.WriteByte(0x55);
    EXPECT_EQ(media.GetSize(), static_cast<std::int64_t>(c.bytes.size() + 1));
    media.SetPosition(0);
    const TVersion back(media);
    EXPECT_EQ(media.GetPosition(), static_cast<std::int64_t>(c.bytes.size()));
    EXPECT_EQ(back.Compare(c.version), TVersion::kEqual);
    EXPECT_EQ(back.GetBuild(), c.version.GetBuild());
  }
}

// A medium whose reads do not check its end: bytes past it read as zeros and
// are counted, so a reader that does not stay inside shows.
class CUncheckedMedia final : public NSCorvane::CMedia {
 public:
  explicit CUncheckedMedia(std::vector<std::uint8_t> bytes) : fBytes(std::move(bytes)) {}
  // Each byte is judged separately: reading 5 bytes at offset 2 of a 4-byte medium gives two real
  // bytes and three zeros, and adds 3 to the count.
  void DoReadAt(std::int64_t offset, std::int64_t length, void* destination) override {
    auto* out = static_cast<std::uint8_t*>(destination);
    for (std::int64_t i = 0; i < length; ++i) {
      const std::int64_t at = offset + i;
      const bool inside = at >= 0 && at < static_cast<std::int64_t>(fBytes.size());
      out[i] = inside ? fBytes[static_cast<std::size_t>(at)] : 0;
      outsideReads += inside ? 0 : 1;
    }
  }
  void DoWriteAt(std::int64_t, std::int64_t, const void*) override {}
  std::int64_t DoGetSize() override { return static_cast<std::int64_t>(fBytes.size()); }
  int outsideReads = 0;

 private:
  std::vector<std::uint8_t> fBytes;
};

TEST(Version, ReadingFromAMediumStaysInsideIt) {
  using B = std::vector<std::uint8_t>;
  const std::vector<std::uint8_t> longHead = {0xBC, 0xFF, 0xFF, 0xFF, 0xFF};
  B badStage = longHead;
  // The fourth field is the stage; 5 is one above the final stage, packed as 4.
  for (std::uint32_t field : {1u, 0u, 0u, 5u, 0u, 0u})
    badStage.insert(badStage.end(), {0, 0, 0, static_cast<std::uint8_t>(field)});
  B cutShort = longHead;
  // One byte short of the 24 that the six fields need.
  cutShort.insert(cutShort.end(), 23, 0);
  const struct {
    const char* what;
    B bytes;
    std::int32_t failureCode;  // -1: reads
  } cases[] = {
      {"short form, last byte ignored", B{0xBC, 1, 2, 3, 0x7F}, -1},
      {"not a version", B{0xBD, 1, 2, 3, 0}, kFormatViolation},
      {"four bytes left", B{0xBC, 1, 2, 3}, kFormatViolation},
      {"nothing left", B{}, kFormatViolation},
      {"stage out of range", badStage, kFormatViolation},
      {"long form cut short", cutShort, kRead},
      {"long form marker only", longHead, kRead},
  };
  for (const auto& c : cases) {
    NSCorvane::COwnedMemoryMedia owned(static_cast<std::int64_t>(c.bytes.size()), c.bytes.data());
    CUncheckedMedia unchecked(c.bytes);
    // DoReadAt of the unchecked medium never fails, so the failures expected from it must be
    // raised by the code that reads the version.
    for (NSCorvane::CMedia* media :
         {static_cast<NSCorvane::CMedia*>(&owned), static_cast<NSCorvane::CMedia*>(&unchecked)}) {
      TVersion read;
      EXPECT_EQ(Raised([&] { read = TVersion(*media); }).failureCode, c.failureCode) << c.what;
      if (c.failureCode == -1) {
        EXPECT_EQ(read.Compare(TVersion(1, 2, 3)), TVersion::kEqual) << c.what;
      }
    }
    EXPECT_EQ(unchecked.outsideReads, 0) << c.what;
  }
  // A position past the end is not a medium with bytes left.
  NSCorvane::COwnedMemoryMedia media(5, "\xBC\x01\x02\x03\x00");
  // Here 5 - 40 leaves -35 bytes, which an unsigned comparison would take for a huge remainder.
  media.SetPosition(40);
  EXPECT_EQ(Raised([&] { TVersion v(media); }).failureCode, kFormatViolation);

  TVersion v;
  const std::uint8_t shortOnly[] = {0xBC, 0xFF, 0xFF, 0xFF, 0xFF};
  // Unpack reports failure by returning false, not by throwing. Five bytes are enough for a short
  // version, but these carry the long marker and the fields are absent; four bytes are too few for
  // either form.
  EXPECT_FALSE(v.Unpack(shortOnly, sizeof shortOnly));
  EXPECT_FALSE(v.Unpack(shortOnly, 4));
}

}  // namespace
