/*
 * Converts version numbers between their fields, a packed byte form and text, and ranks them.
 * Reading from a medium takes the five bytes that both packed forms share, fetches the other 24
 * only when the four bytes after the marker are all 0xFF, and leaves the decoding to Unpack.
 * Writing goes through Pack, which asks GetPackedSize for the form, so the size announced and the
 * bytes written agree. Versions parsed from text carry build 0.
 */
#include "foundation/corvane/files/Version.h"

#include <cctype>
#include <climits>

#include "foundation/corvane/Media.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

namespace {

constexpr std::uint8_t kPackedMarker = 0xBC;

[[noreturn]] void RaiseFormatViolation() { NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>(""); }

[[noreturn]] void RaiseReadPastEnd() { NSVorlith::RaiseWithMessage<NSVorlith::XRead>(""); }

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) noexcept {
  out[0] = static_cast<std::uint8_t>(value >> 24);
  out[1] = static_cast<std::uint8_t>(value >> 16);
  out[2] = static_cast<std::uint8_t>(value >> 8);
  out[3] = static_cast<std::uint8_t>(value);
}

std::uint32_t GetBigEndian32(const std::uint8_t* in) noexcept {
  return (std::uint32_t(in[0]) << 24) | (std::uint32_t(in[1]) << 16) | (std::uint32_t(in[2]) << 8) |
         std::uint32_t(in[3]);
}

// What atoi gives, without its undefined behaviour on overflow: leading
// blanks, a sign, then digits; values beyond int are clamped.
int ToInt(const std::string& text) noexcept {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    // Digits stop counting once the value exceeds INT_MAX, so it peaks at 2147483647 * 10 + 9 =
    // 21474836479 and cannot overflow long long; the clamp below does the rest.
    if (value <= INT_MAX) value = value * 10 + (text[i] - '0');
    ++i;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

TVersion::TVersion(std::uint32_t major, std::uint32_t minor) : fMajor(major), fMinor(minor) {}

TVersion::TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix)
    : fMajor(major), fMinor(minor), fBugFix(bugFix) {}

TVersion::TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix, std::int32_t stage,
                   std::uint32_t stageNumber)
    : fMajor(major), fMinor(minor), fBugFix(bugFix), fStage(stage), fStageNumber(stageNumber) {}

TVersion::TVersion(std::uint32_t major, std::uint32_t minor, std::uint32_t bugFix, std::int32_t stage,
                   std::uint32_t stageNumber, std::uint32_t build)
    : fMajor(major),
      fMinor(minor),
      fBugFix(bugFix),
      fStage(stage),
      fStageNumber(stageNumber),
      fBuild(build) {}

TVersion TVersion::FromTwoBytes(std::uint8_t major, std::uint8_t minor) { return TVersion(major, minor); }

TVersion::TVersion(CMedia& media) {
  const std::int64_t remaining = media.GetSize() - media.GetPosition();
  // Ensures that the five-byte read below stays inside the medium.
  if (remaining <= 4) RaiseFormatViolation();
  std::uint8_t bytes[kLongPackedSize] = {};
  media.Read(kShortPackedSize, bytes);
  std::size_t length = kShortPackedSize;
  if (bytes[0] == kPackedMarker && bytes[1] == 0xFF && bytes[2] == 0xFF && bytes[3] == 0xFF &&
      bytes[4] == 0xFF) {
    // The long form's fields must lie inside the medium: a medium's own
    // read need not check its end.
    constexpr std::int64_t kRest = kLongPackedSize - kShortPackedSize;
    if (media.GetSize() - media.GetPosition() < kRest) RaiseReadPastEnd();
    media.Read(kRest, bytes + kShortPackedSize);
    length = kLongPackedSize;
  }
  if (!Unpack(bytes, length)) RaiseFormatViolation();
}

int TVersion::Compare(const TVersion& other) const noexcept {
  // The results are names, not a sign: kNewer is 0, so a caller must compare with the constants
  // and not test for negative, zero or positive.
  const auto order = [](auto mine, auto theirs) { return mine > theirs ? kNewer : kOlder; };
  if (fMajor != other.fMajor) return order(fMajor, other.fMajor);
  if (fMinor != other.fMinor) return order(fMinor, other.fMinor);
  if (fBugFix != other.fBugFix) return order(fBugFix, other.fBugFix);
  // Stages rank by their number, so 1.0b1 is newer than 1.0a9; stage numbers count only within one
  // stage.
  if (fStage != other.fStage) return order(fStage, other.fStage);
  // Before the final stage a missing number is simply 0, so 1.0b is older than 1.0b1.
  if (fStage != kStageFinal) {
    if (fStageNumber == other.fStageNumber) return kEqual;
    return order(fStageNumber, other.fStageNumber);
  }
  // Final releases: no stage number means the release itself, which ranks
  // above its numbered ones.
  if (other.fStageNumber == 0) return fStageNumber == 0 ? kEqual : kOlder;
  // For example, 2.0 against 2.0f3 ends here as newer.
  if (fStageNumber == 0) return kNewer;
  if (fStageNumber == other.fStageNumber) return kEqual;
  return order(fStageNumber, other.fStageNumber);
}

bool TVersion::IsZero() const noexcept {
  return fMajor == 0 && fMinor == 0 && fBugFix == 0 && fStage == kStageFinal && fStageNumber == 0 &&
         fBuild == 0;
}

// Only the major number has an upper bound. With minimum 1.0 and maxMajor 1, version 1.9 passes,
// while 2.0 is too high and 1.0b1 ranks below the minimum.
bool TVersion::IsSupported(const TVersion& minimum, std::uint32_t maxMajor) const noexcept {
  return Compare(minimum) != kOlder && fMajor <= maxMajor;
}

std::size_t TVersion::GetPackedSize() const noexcept {
  // The short form has no room for a stage, stage number or build, so any of them away from its
  // default forces the long form: 1.2.3 takes 5 bytes and 1.2.3b4 takes 29.
  const bool shortForm = fMajor <= 254 && fMinor <= 254 && fBugFix <= 254 && fStage == kStageFinal &&
                         fStageNumber == 0 && fBuild == 0;
  return shortForm ? kShortPackedSize : kLongPackedSize;
}

std::size_t TVersion::Pack(std::uint8_t* buffer) const noexcept {
  buffer[0] = kPackedMarker;
  if (GetPackedSize() == kShortPackedSize) {
    buffer[1] = static_cast<std::uint8_t>(fMajor);
    buffer[2] = static_cast<std::uint8_t>(fMinor);
    buffer[3] = static_cast<std::uint8_t>(fBugFix);
    // This zero keeps the short form apart from the long one, which has 0xFF here.
    buffer[4] = 0;
    return kShortPackedSize;
  }
  buffer[1] = buffer[2] = buffer[3] = buffer[4] = 0xFF;
  PutBigEndian32(buffer + 5, fMajor);
  PutBigEndian32(buffer + 9, fMinor);
  PutBigEndian32(buffer + 13, fBugFix);
  PutBigEndian32(buffer + 17, static_cast<std::uint32_t>(fStage));
  PutBigEndian32(buffer + 21, fStageNumber);
  PutBigEndian32(buffer + 25, fBuild);
  return kLongPackedSize;
}

bool TVersion::Unpack(const std::uint8_t* buffer, std::size_t length) {
  if (length < kShortPackedSize || buffer[0] != kPackedMarker) return false;
  if (!(buffer[1] == 0xFF && buffer[2] == 0xFF && buffer[3] == 0xFF && buffer[4] == 0xFF)) {
    *this = TVersion(buffer[1], buffer[2], buffer[3]);
    return true;
  }
  // A long form cut short is reported by the return value; the constructor from a medium has
  // already fetched all 29 bytes by then.
  if (length < kLongPackedSize) return false;
  const std::int32_t stage = static_cast<std::int32_t>(GetBigEndian32(buffer + 17));
  // Checked before the assignment, so a bad stage leaves this version unchanged.
  if (stage < kStageDevelopment || stage > kStageFinal) RaiseFormatViolation();
  *this = TVersion(GetBigEndian32(buffer + 5), GetBigEndian32(buffer + 9), GetBigEndian32(buffer + 13), stage,
                   GetBigEndian32(buffer + 21), GetBigEndian32(buffer + 25));
  return true;
}

void TVersion::WriteTo(CMedia& media) const {
  std::uint8_t bytes[kMaxPackedSize];
  const std::size_t length = Pack(bytes);
  media.Write(static_cast<std::int64_t>(length), bytes);
}

TVersion TVersion::ParseVersion(const std::string& text) {
  if (text.empty() || text == "n/a") return TVersion();
  // The first d, a, b or f divides the text: "1.2.3b4" gives the numbers "1.2.3", stage beta and
  // stage number 4.
  const std::size_t stageAt = text.find_first_of("dabf");
  const std::string numbers = text.substr(0, stageAt);
  std::uint32_t parts[3] = {0, 0, 0};
  std::size_t start = 0;
  for (std::uint32_t& part : parts) {
    // A start beyond the size means that the last piece was read, so "2.1" leaves the bug-fix at
    // 0. In "2." the start equals the size, and the empty piece reads as 0. A fourth number is
    // ignored.
    if (start > numbers.size()) break;
    const std::size_t dot = numbers.find('.', start);
    part = static_cast<std::uint32_t>(
        ToInt(numbers.substr(start, dot == std::string::npos ? std::string::npos : dot - start)));
    start = dot == std::string::npos ? numbers.size() + 1 : dot + 1;
  }
  std::int32_t stage = kStageFinal;
  std::uint32_t stageNumber = 0;
  if (stageAt != std::string::npos) {
    switch (text[stageAt]) {
      case 'd': stage = kStageDevelopment; break;
      case 'a': stage = kStageAlpha; break;
      case 'b': stage = kStageBeta; break;
      // Only "f" gets here, since the search matched one of the four letters.
      default: stage = kStageFinal; break;
    }
    // With nothing after the letter this is 0, so "2.0f" equals 2.0.
    stageNumber = static_cast<std::uint32_t>(ToInt(text.substr(stageAt + 1)));
  }
  return TVersion(parts[0], parts[1], parts[2], stage, stageNumber);
}

}  // namespace NSCorvane
