/*
 * Recognises a sound file by its content and decodes it into a new sample. A constructor settles
 * fKind once, and that kind picks the path for the format query and for the reading: one template
 * for WAVE and AIFF, fed by a small struct for each library, and the slice-file class for the
 * rest. ReadWaveSample reads its own file first, then looks for a split-stereo partner and adds
 * that as the missing channel. Errors and a requested stop travel as exceptions, so unfinished
 * samples stay in smart pointers until they are handed over.
 */
#include "document/soundfiles/SoundFileReader.h"

#include <algorithm>
#include <vector>

#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/WaveSample.h"
#include "engine/slicefiles/SniporaFile.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/corvane/sound/LumAiffUtils.h"
#include "foundation/corvane/sound/LumWaveUtils.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

using NSCorvane::CMedia;
using NSLumStoreSupport::TFileSpecRef;

constexpr std::uint32_t kFormID = 0x464F524D;  // "FORM"
constexpr std::uint32_t kAiffID = 0x41494646;  // "AIFF"
constexpr std::uint32_t kRiffID = 0x52494646;  // "RIFF"
constexpr std::uint32_t kWaveID = 0x57415645;  // "WAVE"

// The kind of the medium's content; the position is kept.
NSLumShell::TFileTypeSpec RecogniseKind(CMedia& media) {
  // The two words compared below lie at offsets 0 and 8, four bytes each, so 12 bytes are the
  // least that can be judged.
  if (media.GetSize() <= 11)
    NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("sound file media too short");
  // Slice-loop files are asked for first, since their exact kind comes from parsing the file. A
  // type other than QLP2 and QLP counts as SNP.
  if (IsSliceLoopFile(media)) {
    const CSniporaFile file(media);
    switch (file.GetFileType()) {
      case kSliceFileQLP2: return GetQLP2FileType();
      case kSliceFileQLP: return GetQLPFileType();
      default: return GetSNPFileType();
    }
  }
  const std::int64_t position = media.GetPosition();
  media.SetPosition(0);
  const std::uint32_t first = media.ReadBigEndian32();
  media.SetPosition(8);
  const std::uint32_t third = media.ReadBigEndian32();
  media.SetPosition(position);
  // Both words must fit: an AVI file also begins with RIFF and differs only at offset 8. An AIFF-C
  // file has AIFC there and matches neither line.
  if (first == kFormID && third == kAiffID) return GetAIFFFileType();
  if (first == kRiffID && third == kWaveID) return GetWAVEFileType();
  NSVorlith::RaiseWithMessage<NSVorlith::XFormatViolation>("unkown main chunk types");
}

// Shows the frames done in thousandths and turns a stop request into an exception, so a loop
// calling this once a block can end between blocks. The product is taken in 64 bits, as 3,000,000
// frames times 1000 would not fit in 32. The total must not be 0; ReadLibraryFile refuses files
// without frames before it reports.
void ReportProgress(CSniporaLengthyOperation* operation, std::int64_t done, std::int64_t total) {
  if (operation == nullptr) return;
  operation->SetProgress(static_cast<std::int32_t>(done * 1000 / total));
  if (operation->IsStopRequested()) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("user pressed stop");
}

// The slice-file reader's view of the operation. Finishing is the opening
// command's: the partner of a pair is read under the same window.
class CReadProgress final : public ISampleReadProgress {
 public:
  explicit CReadProgress(CSniporaLengthyOperation& operation) : fOperation(operation) {}
  void SetProgress(std::int32_t perMille) override { fOperation.SetProgress(perMille); }
  bool IsStopRequested() override { return fOperation.IsStopRequested(); }
  void Finish() override { fOperation.SetProgress(1000); }

 private:
  CSniporaLengthyOperation& fOperation;
};

// What ReadLibraryFile needs from a library, under the same names as in TAiffLibrary. A member the
// template comes to use must be added to both structs.
struct TWaveLibrary {
  using TByteReader = NSLumWaveUtils::CCMediaByteReader;
  using TFormat = NSLumWave::TFormatRecord;
  using TLocator = NSLumWave::TChunkLocator;
  using TSoundReader = NSLumWave::ISoundReader;
  static NSLumWave::ILumWave& Get() { return NSLumWaveUtils::GetLumWave(); }
  static void ThrowIfError(std::int32_t result) { NSLumWaveUtils::ThrowIfLumWaveError(result); }
  static constexpr const char* kNoFramesMessage = "negative # of frames";
  static constexpr std::int32_t kLoopForward = NSLumWave::kLoopForward;
  static constexpr std::int32_t kSuccess = NSLumWave::kResultSuccess;
};

struct TAiffLibrary {
  using TByteReader = NSLumAiffUtils::CCMediaByteReader;
  using TFormat = NSLumAiff::TFormatRecord;
  using TLocator = NSLumAiff::TChunkLocator;
  using TSoundReader = NSLumAiff::ISoundReader;
  static NSLumAiff::ILumAiff& Get() { return NSLumAiffUtils::GetLumAiff(); }
  static void ThrowIfError(std::int32_t result) { NSLumAiffUtils::ThrowIfLumAiffError(result); }
  static constexpr const char* kNoFramesMessage = "# of frames <= 0";
  static constexpr std::int32_t kLoopForward = NSLumAiff::kLoopForward;
  static constexpr std::int32_t kSuccess = NSLumAiff::kResultSuccess;
};

template <class TLibrary>
CABCWaveSample* ReadLibraryFile(CMedia& media, CSniporaLengthyOperation* operation) {
  auto& library = TLibrary::Get();
  // These three are declared before the reader and so outlive it, as it is opened on their
  // addresses.
  typename TLibrary::TByteReader bytes(&media);
  typename TLibrary::TFormat format{};
  typename TLibrary::TLocator locator{};
  std::int32_t result = 991;
  const auto release = [](typename TLibrary::TSoundReader* reader) {
    if (reader != nullptr) reader->Release();
  };
  std::unique_ptr<typename TLibrary::TSoundReader, decltype(release)> reader(
      library.OpenReader(&bytes, media.GetSize(), &format, &locator, &result), release);
  // The library's own error comes before the plain null check, as it says more. If either raises,
  // the smart pointer still releases a reader that was returned.
  TLibrary::ThrowIfError(result);
  if (!reader) NSVorlith::RaiseWithMessage<NSVorlith::XInvariantCorrupt>("no sound reader");

  if (format.channels != 1 && format.channels != 2)
    NSVorlith::RaiseWithMessage<NSVorlith::XUnsupportedFormat>("unsupported # of channels");
  const std::int32_t frames = format.frameCount;
  if (frames <= 0) NSVorlith::RaiseWithMessage<NSVorlith::XUnsupportedFormat>(TLibrary::kNoFramesMessage);
  const bool stereo = format.channels == 2;
  // The sample is made in one of two depths: files of 8 or 16 bits give 16, files of 24 or 32 bits
  // give 24.
  const std::uint32_t bits = format.bitsPerSample == 8 || format.bitsPerSample == 16 ? 16 : 24;
  std::unique_ptr<CABCWaveSample> sample(
      CreateWaveSampleToFill(static_cast<std::uint32_t>(format.sampleRate), frames, stereo, bits));

  // The frames come as whole numbers in the sample's own units where the
  // library's reader offers them: 16-bit ones for a file of 8- or 16-bit
  // integers, 24-bit ones otherwise (the very values of its floats).
  constexpr std::int32_t kBlock = 2048;
  const std::size_t values = static_cast<std::size_t>(format.channels) * kBlock;
  // One block loop serves all three value types. With 5000 frames the blocks hold 2048, 2048 and
  // 904 frames and the progress goes 0, 409, 819. Reporting comes before each block, so a stop
  // takes effect before more is read, and the full 1000 is set after the loop.
  const auto readAll = [&](auto* buffer, auto read, auto store) {
    for (std::int32_t done = 0; done < frames; done += kBlock) {
      ReportProgress(operation, done, frames);
      const std::int32_t count = std::min(kBlock, frames - done);
      TLibrary::ThrowIfError(read(done, buffer, count));
      store(done, count, buffer);
    }
  };
  // Asking for zero frames tests whether the reader offers the whole-number call, without fetching
  // data. If that does not succeed, the float branch reads the file, whichever depth was chosen.
  std::int16_t probe16 = 0;
  std::int32_t probe24 = 0;
  if (bits == 16 && reader->ReadFrames16(0, &probe16, 0) == TLibrary::kSuccess) {
    std::vector<std::int16_t> buffer(values);
    readAll(
        buffer.data(),
        [&](std::int32_t at, std::int16_t* b, std::int32_t n) { return reader->ReadFrames16(at, b, n); },
        [&](std::int32_t at, std::int32_t n, const std::int16_t* b) {
          stereo ? sample->Set16BitStereoFrames(at, n, b) : sample->Set16BitFrames(at, n, b, 1);
        });
  } else if (bits == 24 && reader->ReadFrames24(0, &probe24, 0) == TLibrary::kSuccess) {
    std::vector<std::int32_t> buffer(values);
    readAll(
        buffer.data(),
        [&](std::int32_t at, std::int32_t* b, std::int32_t n) { return reader->ReadFrames24(at, b, n); },
        [&](std::int32_t at, std::int32_t n, const std::int32_t* b) {
          stereo ? sample->Set24BitStereoFrames(at, n, b) : sample->Set24BitFrames(at, n, b, 1);
        });
  } else {
    std::vector<float> buffer(values);
    readAll(
        buffer.data(),
        [&](std::int32_t at, float* b, std::int32_t n) { return reader->ReadFrames(at, b, n); },
        [&](std::int32_t at, std::int32_t n, const float* b) {
          stereo ? sample->Set24BitFloatStereoFrames(at, n, b) : sample->Set24BitFloatFrames(at, n, b, 1);
        });
  }
  if (operation != nullptr) operation->SetProgress(1000);

  // A loop over all frames is set first and stays when the file has no forward loop or an empty
  // one. The end is exclusive, one past the last frame.
  sample->SetLoop(2, 0, static_cast<std::uint32_t>(frames));
  if (format.loopKind == TLibrary::kLoopForward) {
    // A loop reaching past the data is brought inside it, so that no
    // loop-bounded read leaves the sample; what is then empty is no loop.
    const auto clamp = [frames](std::int32_t frame) { return std::clamp(frame, 0, frames); };
    const std::int32_t start = clamp(format.loopStartFrame);
    const std::int32_t end = clamp(format.loopEndFrame);
    // With 3000 frames, 2000 to 10000 becomes 2000 to 3000. A loop of 5000 to 10000 shrinks to
    // 3000 to 3000 and is dropped, as is a reversed 1000 to 500.
    if (start < end) sample->SetLoop(2, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end));
  }
  return sample.release();
}

bool EndsWith(const TUTF16String& name, char16_t a, char16_t b) {
  return name.size() >= 2 && name[name.size() - 2] == u'.' &&
         (name[name.size() - 1] == a || name[name.size() - 1] == b);
}

}  // namespace

// The binary-data kind only fills fKind until the content is judged. fFileSpec stays null, so a
// reader on a bare medium finds no partner.
CSoundFileReader::CSoundFileReader(CMedia& media)
    : fKind(NSLumStoreSupport::GetBinaryDataFileType()), fMedia(&media) {
  fKind = RecogniseKind(media);
}

CSoundFileReader::CSoundFileReader(NSLumStore::IFileSpec& file)
    : fKind(NSLumStoreSupport::GetBinaryDataFileType()) {
  NSLumStore::TResult result = NSLumStore::kLumStoreLogicError;
  NSLumStore::IFileSpec* clone = file.Clone(&result);
  // Adopted before the result is checked, so the clone has an owner if the check raises.
  fFileSpec = NSLumStoreSupport::AdoptFileSpec(clone);
  NSLumStoreSupport::ThrowIfLumStoreError(result, NSVorlith::TExceptionBody());
  // Owned by this reader from here, so every failure below deletes it.
  fOwnedMedia =
      std::make_unique<NSLumStoreSupport::COpenReadFileBridge>(NSLumStoreSupport::OpenFileForReading(file));
  fMedia = fOwnedMedia.get();
  // Only a format violation falls back on the file type; other errors pass straight through. When
  // the type does not help either, the same exception goes on, with the message of the content
  // check.
  try {
    fKind = RecogniseKind(*fMedia);
  } catch (const NSVorlith::XFormatViolation&) {
    if (NSLumStoreSupport::IsFileOfType(GetAIFFFileType(), *fFileSpec))
      fKind = GetAIFFFileType();
    else if (NSLumStoreSupport::IsFileOfType(GetWAVEFileType(), *fFileSpec))
      fKind = GetWAVEFileType();
    else
      throw;
  }
}

CSoundFileReader::~CSoundFileReader() {
  try {
    fOwnedMedia.reset();
  } catch (...) {
  }
}

bool CSoundFileReader::IsWave() const { return NSLumStoreSupport::FileTypesMatch(fKind, GetWAVEFileType()); }
bool CSoundFileReader::IsAiff() const { return NSLumStoreSupport::FileTypesMatch(fKind, GetAIFFFileType()); }

TSoundFormatInfo CSoundFileReader::GetSoundFormat() {
  TSoundFormatInfo info;
  if (IsWave()) {
    // ReadWaveSample gets here after the samples were read, when the medium may stand anywhere, so
    // the header is read from the start again.
    fMedia->SetPosition(0);
    NSLumWaveUtils::GetWaveFileInfo(*fMedia, info);
  } else if (IsAiff()) {
    fMedia->SetPosition(0);
    NSLumAiffUtils::GetAiffFileInfo(*fMedia, info);
  } else {
    info = CSniporaFile(*fMedia).GetSoundFormat();
  }
  return info;
}

CABCWaveSample* CSoundFileReader::ReadSampleData(CSniporaLengthyOperation* operation) {
  if (IsWave()) return ReadLibraryFile<TWaveLibrary>(*fMedia, operation);
  if (IsAiff()) return ReadLibraryFile<TAiffLibrary>(*fMedia, operation);
  CSniporaFile file(*fMedia);
  if (operation == nullptr) return file.ReadSampleData(nullptr);
  CReadProgress progress(*operation);
  return file.ReadSampleData(&progress);
}

// Swaps the side letter of the file's name and looks for the result in the same folder. The new
// letter is a capital in both cases: "Hats.l" leads to "Hats.R".
TFileSpecRef CSoundFileReader::FindSplitStereoPartner() {
  if (!fFileSpec) return nullptr;
  TUTF16String name = NSLumStoreSupport::GetFileSpecName(*fFileSpec);
  if (EndsWith(name, u'L', u'l'))
    name.back() = u'R';
  else if (EndsWith(name, u'R', u'r'))
    name.back() = u'L';
  else
    return nullptr;

  const NSLumStoreSupport::TDirSpecRef folder = NSLumStoreSupport::GetParentDirectory(*fFileSpec);
  NSLumStore::TResult result = NSLumStore::kLumStoreLogicError;
  TFileSpecRef partner = NSLumStoreSupport::AdoptFileSpec(
      NSLumStoreSupport::GetLumStore().GetFileSpec(folder.get(), name.c_str(), &result));
  // A lone file is an ordinary case, so "not found" is answered before the general error check.
  if (result == NSLumStore::kLumStoreNotFound) return nullptr;
  NSLumStoreSupport::ThrowIfLumStoreError(result, NSVorlith::TExceptionBody());
  if (!partner) return nullptr;

  const TSoundFormatInfo own = GetSoundFormat();
  CSoundFileReader partnerReader(*partner);
  const TSoundFormatInfo other = partnerReader.GetSoundFormat();
  // Joining pairs the frames one to one, so a partner of another length, rate or depth, or one
  // that is stereo itself, is passed over without an error.
  if (own.fChannels != 1 || other.fChannels != 1 || own.fBitsPerSample != other.fBitsPerSample ||
      own.fSampleRate != other.fSampleRate || own.fFrameCount != other.fFrameCount)
    return nullptr;
  return partner;
}

CABCWaveSample* CSoundFileReader::ReadWaveSample(CSniporaLengthyOperation* operation) {
  std::unique_ptr<CABCWaveSample> sample(ReadSampleData(operation));
  const TFileSpecRef partner = FindSplitStereoPartner();
  if (!partner) return sample.release();

  CSoundFileReader partnerReader(*partner);
  if (operation != nullptr)
    operation->SetMessage(NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 76)));
  // This must not be ReadWaveSample: that would look for the partner's partner, which is this file
  // again, and the two would open each other without end.
  const std::unique_ptr<CABCWaveSample> partnerSample(partnerReader.ReadSampleData(operation));
  const TUTF16String partnerName = NSLumStoreSupport::GetFileSpecName(*partner);
  // The partner's name decides the side: with "Drums.R" opened, "Drums.L" goes in as channel 1;
  // with "Drums.L" opened, "Drums.R" goes in as channel 2.
  sample->AddChannelFrom(*partnerSample, EndsWith(partnerName, u'L', u'l') ? 1 : 2);
  return sample.release();
}

}  // namespace NSSnipora
