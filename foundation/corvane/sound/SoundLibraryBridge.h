// The mechanism that the WAVE and the AIFF bridge share: byte callbacks over
// a medium, the process-wide library object, reading a file's format record
// and turning it into TSoundFormatInfo. Each bridge instantiates it with a
// traits type that names its library's types, entry and result codes; only
// LumWaveUtils.cpp and LumAiffUtils.cpp include this file.
#pragma once

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

#include "foundation/corvane/Media.h"
#include "foundation/corvane/SoundFormatInfo.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSoundLibraryBridge {

constexpr std::int32_t kSuccess = 991;
constexpr std::int32_t kInvalidArgument = 993;
constexpr std::int32_t kReadPastEnd = 999;
constexpr std::int32_t kUnknownException = 1002;

// The result code for the exception that ended a callback. A read past the
// end of a file from the file-system library has its own code, so that the
// library reports a truncated file as a format violation.
template <class TTraits>
std::int32_t CurrentExceptionToCode(bool withReadPastEnd) {
  try {
    throw;
  } catch (const std::range_error& e) {
    if (withReadPastEnd && NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("file_handle"))
      return kReadPastEnd;
    return TTraits::TranslateException(e);
  } catch (const std::exception& e) {
    return TTraits::TranslateException(e);
  } catch (...) {
    return kUnknownException;
  }
}

template <class TTraits>
std::int32_t ReadMedia(NSCorvane::CMedia* media, std::int64_t offset, std::int64_t length,
                       void* destination) {
  if (media == nullptr) return TTraits::kNoObject;
  if (offset < 0 || length < 0 || destination == nullptr) return kInvalidArgument;
  if (length == 0) return kSuccess;
  try {
    NSVorlith::CEmptyCallbackGuard guard;
    media->SetPosition(offset);
    media->Read(length, destination);
    return kSuccess;
  } catch (...) {
    return CurrentExceptionToCode<TTraits>(true);
  }
}

// The library may rewrite what it wrote and append, but never leave a gap;
// writtenEnd follows the furthest byte written.
template <class TTraits>
std::int32_t WriteMedia(NSCorvane::CMedia* media, std::int64_t& writtenEnd, std::int64_t offset,
                        std::int64_t length, const void* source) {
  if (media == nullptr || writtenEnd < 0) return TTraits::kNoObject;
  if (offset < 0 || length < 0 || source == nullptr || offset > writtenEnd) return kInvalidArgument;
  if (length == 0) return kSuccess;
  try {
    media->SetPosition(offset);
    media->Write(length, source);
    if (length > writtenEnd - offset) writtenEnd = offset + length;
    return kSuccess;
  } catch (...) {
    return CurrentExceptionToCode<TTraits>(false);
  }
}

template <class TTraits>
std::int32_t GetWrittenMediaSize(NSCorvane::CMedia* media, std::int64_t writtenEnd, std::int64_t* size) {
  if (media == nullptr || writtenEnd < 0) return TTraits::kNoObject;
  if (size == nullptr) return kInvalidArgument;
  try {
    *size = media->GetSize();
    return kSuccess;
  } catch (...) {
    return CurrentExceptionToCode<TTraits>(false);
  }
}

// The one library object of a framework.
template <class TTraits>
struct TLibrarySlot {
  static inline typename TTraits::TRoot* root = nullptr;
  static inline typename TTraits::TCreator creator = nullptr;
};

template <class TTraits>
void ReleaseLibrary() {
  auto*& root = TLibrarySlot<TTraits>::root;
  if (root == nullptr) return;
  root->SetOption(0);
  root->Release();
  root = nullptr;
}

template <class TTraits>
typename TTraits::TRoot& GetLibrary() {
  auto*& root = TLibrarySlot<TTraits>::root;
  if (root == nullptr) {
    std::int32_t result = kSuccess;
    const auto creator = TLibrarySlot<TTraits>::creator ? TLibrarySlot<TTraits>::creator : TTraits::kCreate;
    root = creator(TTraits::kInterfaceName, &result);
    // A library that claims success without an object has no object; the
    // pointer stays null so that the next use tries again.
    if (result == kSuccess && root == nullptr) result = TTraits::kNoObject;
    if (result != kSuccess) {
      ReleaseLibrary<TTraits>();
      TTraits::ThrowIfError(result);
    }
  }
  return *root;
}

template <class TTraits>
void ReadFileInfo(NSCorvane::CMedia& media, typename TTraits::TFormat& format,
                  typename TTraits::TLocator& locator) {
  auto& library = GetLibrary<TTraits>();
  typename TTraits::TByteReader reader(&media);
  std::int32_t result = kSuccess;
  const auto release = [](typename TTraits::TSoundReader* r) {
    if (r != nullptr) r->Release();
  };
  // Released also when the check below raises.
  std::unique_ptr<typename TTraits::TSoundReader, decltype(release)> sound(
      library.OpenReader(&reader, media.GetSize(), &format, &locator, &result), release);
  TTraits::ThrowIfError(result);
}

template <class TTraits>
TSoundFormatInfo ConvertFormatRecord(const typename TTraits::TFormat& format) {
  TSoundFormatInfo info;
  info.fChannels = format.channels;
  switch (format.bitsPerSample) {
    case 8:
    case 16:
    case 20:
    case 22:
    case 24: info.fBitsPerSample = format.bitsPerSample; break;
    default:
      if (TTraits::kAlternate16BitCode != 0 && format.bitsPerSample == TTraits::kAlternate16BitCode) {
        info.fBitsPerSample = 16;
        break;
      }
      NSVorlith::RaiseWithMessage<NSVorlith::XUnsupportedFormat>("");
  }
  info.fSampleRate = format.sampleRate;
  info.fFrameCount = format.frameCount;

  TSoundInstrumentInfo& instrument = info.fInstrument;
  instrument.fLoopMode = format.loopKind == 43   ? kSoundLoopMarkedRegion
                         : format.loopKind == 44 ? kSoundLoopForward
                                                 : kSoundLoopNone;
  instrument.fAlternating = format.loopDirection == 100 ? 1 : 0;
  instrument.fLoopStart = format.loopStartFrame;
  instrument.fLoopEnd = format.loopEndFrame;
  const bool present = format.instrumentPresent != 0;
  instrument.fBaseNotePresent = present;
  instrument.fKeyRangePresent = present;
  instrument.fBaseNote = static_cast<std::int8_t>(format.rootKey);
  instrument.fDetune = static_cast<std::int8_t>(format.detuneCents);
  instrument.fLowNote = static_cast<std::int8_t>(format.lowKey);
  instrument.fHighNote = static_cast<std::int8_t>(format.highKey);

  // Loop points outside the file are brought inside; what is then empty or
  // reversed is no loop.
  const std::int32_t frames = info.fFrameCount < 0 ? 0 : info.fFrameCount;
  auto clampFrame = [frames](std::int32_t frame) { return frame < 0 ? 0 : frame > frames ? frames : frame; };
  instrument.fLoopStart = clampFrame(instrument.fLoopStart);
  instrument.fLoopEnd = clampFrame(instrument.fLoopEnd);
  if (instrument.fLoopStart >= instrument.fLoopEnd) {
    instrument.fLoopMode = kSoundLoopNone;
    instrument.fLoopStart = 0;
    instrument.fLoopEnd = 0;
  }
  return info;
}

// The blob copied into a buffer of its own, which the record then owns.
inline std::pair<std::uint8_t*, std::int64_t> CopyBlob(const std::vector<std::uint8_t>& blob) {
  auto* buffer = new std::uint8_t[blob.empty() ? 1 : blob.size()];
  if (!blob.empty()) std::memcpy(buffer, blob.data(), blob.size());
  return {buffer, static_cast<std::int64_t>(blob.size())};
}

}  // namespace NSSoundLibraryBridge
