/*
 * Decodes one length-prefixed text from a medium. The first 32-bit word is either the byte count
 * of Windows-1252 text or a marker that a version, a second count and UTF-8 bytes follow; both
 * forms fetch their bytes through one bounds-checked reader.
 */
#include "foundation/corvane/files/MediaString.h"

#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/files/Version.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

namespace {

constexpr std::uint32_t kNewFormMarker = 0xFFFFFFFF;

// The version the new form requires.
const TVersion kMediaStringVersion(1, 0);

[[noreturn]] void Raise(const std::exception& exception) {
  NSVorlith::RaiseException(
      NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody()).SetException(exception));
}

// The text bytes up to the first zero byte, after checking that they lie
// inside the media.
std::string ReadTextBytes(CMedia& media, std::uint32_t length) {
  // Testing the remaining bytes first keeps a corrupt count, which can approach 4294967295, from
  // sizing the vector below.
  if (media.GetSize() - media.GetPosition() < static_cast<std::int64_t>(length))
    Raise(NSVorlith::XFormatViolation(""));
  std::vector<std::uint8_t> bytes(length);
  if (length > 0) media.Read(length, bytes.data());
  std::string text(bytes.begin(), bytes.end());
  // Without a zero byte find gives npos, and substr then keeps the whole text.
  return text.substr(0, text.find('\0'));
}

}  // namespace

TUTF16String ReadMediaString(CMedia& media) {
  const std::uint32_t length = media.ReadBigEndian32();
  if (length != kNewFormMarker) return NSTextPackageUtils::WindowsLatin1ToUTF16(ReadTextBytes(media, length));
  const TVersion version(media);
  if (!version.HasSameMajor(kMediaStringVersion)) Raise(NSVorlith::XUnsupportedFormat(""));
  const std::uint32_t byteCount = media.ReadBigEndian32();
  const std::string text = ReadTextBytes(media, byteCount);
  return byteCount == 0 ? TUTF16String() : NSTextPackageUtils::UTF8ToUTF16(text);
}

}  // namespace NSCorvane
