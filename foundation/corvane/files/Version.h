// Version numbers: major.minor.bug-fix, a release stage with its number, and
// a build number. Slice-loop files, the preferences file and the audio-device
// settings store them in the packed form below; the bundle reports its own.
//
// Packed form: 0xBC major minor bug-fix 0x00 (5 bytes) when the three numbers
// are at most 254 and the version is a plain final release with build 0;
// otherwise 0xBC FF FF FF FF and the six fields as big-endian 32-bit
// integers (29 bytes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace NSCorvane {

class CMedia;

class TVersion {
 public:
  static constexpr std::int32_t kStageDevelopment = 1;  // "d"
  static constexpr std::int32_t kStageAlpha = 2;        // "a"
  static constexpr std::int32_t kStageBeta = 3;         // "b"
  static constexpr std::int32_t kStageFinal = 4;        // "f"

  // Results of Compare.
  static constexpr int kNewer = 0;
  static constexpr int kEqual = 1;
  static constexpr int kOlder = 2;

  static constexpr std::size_t kShortPackedSize = 5;
  static constexpr std::size_t kLongPackedSize = 29;
  static constexpr std::size_t kMaxPackedSize = kLongPackedSize;

  // The zero version 0.0.0 final: an unknown version.
  TVersion() = default;
  TVersion(std::uint32_t major, std::uint32_t minor);
  TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix);
  TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix, std::int32_t stage,
           std::uint32_t stageNumber);
  TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix, std::int32_t stage,
           std::uint32_t stageNumber, std::uint32_t build);
  // The two version bytes of the older slice files, major then minor.
  static TVersion FromTwoBytes(std::uint8_t major, std::uint8_t minor);
  // Reads the packed form at the media's position, which ends after it.
  // XFormatViolation when 4 bytes or fewer remain or the bytes are not a
  // version; XRead when the long form runs past the end of the media.
  explicit TVersion(CMedia& media);

  std::uint32_t GetMajor() const noexcept { return fMajor; }
  std::uint32_t GetMinor() const noexcept { return fMinor; }
  std::uint32_t GetBugFix() const noexcept { return fBugFix; }
  std::int32_t GetStage() const noexcept { return fStage; }
  std::uint32_t GetStageNumber() const noexcept { return fStageNumber; }
  std::uint32_t GetBuild() const noexcept { return fBuild; }

  // kNewer, kEqual or kOlder: this version against the other. The build
  // number takes no part; a final release without a stage number ranks
  // above every numbered final release of the same three numbers.
  int Compare(const TVersion& other) const noexcept;
  bool operator>=(const TVersion& other) const noexcept { return Compare(other) != kOlder; }
  bool operator==(const TVersion& other) const noexcept { return Compare(other) == kEqual; }

  bool IsZero() const noexcept;
  bool HasSameMajor(const TVersion& other) const noexcept { return fMajor == other.fMajor; }
  // Not older than the minimum, and the major number not above maxMajor.
  bool IsSupported(const TVersion& minimum, std::uint32_t maxMajor) const noexcept;

  std::size_t GetPackedSize() const noexcept;
  // Writes GetPackedSize() bytes into a buffer of at least kMaxPackedSize.
  std::size_t Pack(std::uint8_t* buffer) const noexcept;
  // False when the bytes are not a packed version or are cut short;
  // XFormatViolation for a long form whose stage is not 1 to 4.
  bool Unpack(const std::uint8_t* buffer, std::size_t length);
  // The packed form at the media's position, which advances.
  void WriteTo(CMedia& media) const;

  // "1.2.3b4", "5", "2.0f"; the empty text and "n/a" give the zero version.
  static TVersion ParseVersion(const std::string& text);

 private:
  std::uint32_t fMajor = 0;
  std::uint32_t fMinor = 0;
  std::uint32_t fBugFix = 0;
  std::int32_t fStage = kStageFinal;
  std::uint32_t fStageNumber = 0;
  std::uint32_t fBuild = 0;
};

}  // namespace NSCorvane
