/*
 * Renders output samples and writes them as AIFF or WAVE through one shared template, which a
 * small struct per library binds to the right types and calls. A format's Export walks over the
 * samples, settles the replace question and calls ExportSlice, which opens a file and has the
 * template fill it. The template renders the sample, describes it in a format record, opens a
 * writer with the tempo chunk and copies the frames in blocks. Stop is checked before each block
 * and leaves as an XAbort, which passes through the loop without an alert.
 */
#include "document/export/SoundFileExport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/Exporter.h"
#include "engine/WaveSample.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/sound/LumAiffUtils.h"
#include "foundation/corvane/sound/LumWaveUtils.h"
#include "foundation/tempomap/TempoMap.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

using NSLumStoreSupport::TFileLocation;

// Binds the templates below to the AIFF library. TWaveLibrary has to offer the same member names,
// since OpenWriter and WriteSliceData use nothing else to tell the two libraries apart.
struct TAiffLibrary {
  using TByteWriter = NSLumAiffUtils::CCMediaByteWriter;
  using TFormat = NSLumAiff::TFormatRecord;
  using TChunk = NSLumAiff::TTempoChunk;
  using TSoundWriter = NSLumAiff::ISoundWriter;
  static NSLumAiff::ILumAiff& Get() { return NSLumAiffUtils::GetLumAiff(); }
  static void ThrowIfError(std::int32_t result) { NSLumAiffUtils::ThrowIfLumAiffError(result); }
  static void CreateChunk(const NSTempoMap::CTempoMap& map, TChunk& chunk) {
    NSLumAiffUtils::CreateTempoChunk(map, 0, chunk);
  }
  static void FreeChunk(TChunk& chunk) { NSLumAiffUtils::FreeTempoChunk(chunk); }
};

struct TWaveLibrary {
  using TByteWriter = NSLumWaveUtils::CCMediaByteWriter;
  using TFormat = NSLumWave::TFormatRecord;
  using TChunk = NSLumWave::TTempoChunk;
  using TSoundWriter = NSLumWave::ISoundWriter;
  static NSLumWave::ILumWave& Get() { return NSLumWaveUtils::GetLumWave(); }
  static void ThrowIfError(std::int32_t result) { NSLumWaveUtils::ThrowIfLumWaveError(result); }
  static void CreateChunk(const NSTempoMap::CTempoMap& map, TChunk& chunk) {
    NSLumWaveUtils::CreateTempoChunk(map, 0, chunk);
  }
  static void FreeChunk(TChunk& chunk) { NSLumWaveUtils::FreeTempoChunk(chunk); }
};

constexpr std::int32_t kBlockFrames = 1024;

// The library's writer with the tempo chunk, whose buffer is freed once the
// writer is open, also when opening fails.
template <class TLibrary>
std::unique_ptr<typename TLibrary::TSoundWriter, void (*)(typename TLibrary::TSoundWriter*)> OpenWriter(
    typename TLibrary::TByteWriter& bytes, const typename TLibrary::TFormat& record, std::int32_t tempo) {
  // The map needs the rate of the file being written, so record.sampleRate must be set before this
  // call.
  const NSTempoMap::CTempoMap map(tempo, static_cast<std::uint32_t>(record.sampleRate));
  typename TLibrary::TChunk chunk{};
  TLibrary::CreateChunk(map, chunk);
  std::int32_t result = 991;
  std::unique_ptr<typename TLibrary::TSoundWriter, void (*)(typename TLibrary::TSoundWriter*)> writer(
      nullptr, [](typename TLibrary::TSoundWriter* w) {
        if (w != nullptr) w->Release();
      });
  try {
    // The pointer is owned before the result is checked, so a writer that comes back together with
    // an error is still released when ThrowIfError raises.
    writer.reset(TLibrary::Get().OpenWriter(&bytes, &record, &chunk, &result));
  } catch (...) {
    TLibrary::FreeChunk(chunk);
    throw;
  }
  TLibrary::FreeChunk(chunk);
  TLibrary::ThrowIfError(result);
  return writer;
}

template <class TLibrary>
void WriteSliceData(const CABCExportFileFormat& format, CExporter& exporter, std::int32_t index,
                    NSCorvane::CMedia& medium, CSniporaLengthyOperation& operation, std::uint8_t rootKey) {
  operation.SetProgress(0);
  // The rendered sample belongs to this function and is freed on every way out, a stop or a write
  // error included.
  const std::unique_ptr<CABCWaveSample> sample(exporter.RenderSample(index));
  const bool stereo = sample->IsStereo();
  const std::int32_t frames = sample->GetFrameCount();

  typename TLibrary::TFormat record{};
  record.channels = stereo ? 2 : 1;
  // The file is either 16 or 24 bits: a depth of 24 or more gives 24, anything below gives 16.
  record.bitsPerSample = format.GetBitDepth() >= 24 ? 24 : 16;
  record.sampleRate = static_cast<std::int32_t>(sample->GetSampleRate());
  record.frameCount = 0;
  // Only a whole-loop export carries loop points. A single slice gets the other loop kind and
  // leaves the start and end frames at the zero of the record's initialization.
  if (exporter.IsWholeLoop()) {
    record.loopKind = 44;
    record.loopDirection = 99;
    record.loopStartFrame = static_cast<std::int32_t>(sample->GetLoopStart());
    record.loopEndFrame = static_cast<std::int32_t>(sample->GetLoopEnd());
  } else {
    record.loopKind = 42;
  }
  record.instrumentPresent = 1;
  // The marker 255 is outside the MIDI key range of 0 to 127, so it cannot clash with a real root
  // key; it becomes 60 here.
  record.rootKey = rootKey == kDefaultRootKey ? 60 : rootKey;
  record.highKey = 127;

  typename TLibrary::TByteWriter bytes(&medium);
  // The writer keeps working on bytes, so it is declared after it and therefore released before
  // it.
  const auto writer = OpenWriter<TLibrary>(bytes, record, exporter.GetTempo());

  // Whole numbers in 24-bit units where the writer takes them: the bytes are
  // those of the same values as floats, without the conversions.
  const std::int32_t none = 0;
  // A write of zero frames asks whether the writer takes whole numbers without adding sound to the
  // file. The answer holds for the whole file, so the two kinds of write are not mixed.
  const bool whole = writer->WriteFrames24(0, &none) == 991;
  // Just one of the two buffers gets room, 1024 values for mono or 2048 for stereo; the other
  // stays empty.
  std::vector<float> buffer(whole ? 0 : static_cast<std::size_t>(kBlockFrames) * (stereo ? 2 : 1));
  std::vector<std::int32_t> values(whole ? static_cast<std::size_t>(kBlockFrames) * (stereo ? 2 : 1) : 0);
  for (std::int32_t done = 0; done < frames; done += kBlockFrames) {
    // Progress runs from 0 to 1000: at frame 1024 of 4096 it is 250. The product is 64-bit because
    // done * 1000 would overflow 32 bits after 2147483 frames, about 49 seconds at 44100. An empty
    // sample skips the loop and with it the division by zero.
    operation.SetProgress(static_cast<std::int32_t>(std::int64_t{done} * 1000 / frames));
    if (operation.IsStopRequested()) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("user pressed stop");
    // The last block takes what is left: 2500 frames go out as 1024, 1024 and 452.
    const std::int32_t count = std::min(kBlockFrames, frames - done);
    if (whole) {
      if (stereo)
        sample->Get24BitStereoFrames(done, count, values.data());
      else
        sample->Get24BitFrames(done, count, values.data(), 1);
      TLibrary::ThrowIfError(writer->WriteFrames24(count, values.data()));
    } else {
      if (stereo)
        sample->Get24BitFloatStereoFrames(done, count, buffer.data());
      else
        sample->Get24BitFloatFrames(done, count, buffer.data(), 1);
      TLibrary::ThrowIfError(writer->WriteFrames(count, buffer.data()));
    }
  }
  // Finishing is a checked step of its own, so an error at this point fails the export as a failed
  // block does.
  TLibrary::ThrowIfError(writer->Finish());
  operation.SetProgress(1000);
}

// Every output sample into its numbered file; the first failure ends the
// export with its alert, and the files written before it stay.
void ExportAll(CABCPureSoundFileFormat& format, const NSLumShell::TFileTypeSpec& kind, CExporter& exporter,
               const TFileLocation& target, CSniporaLengthyOperation& operation) {
  NSVorlith::CExceptionBodyScope scope;
  // Once ConfirmReplace has returned true, the remaining files are written without asking again.
  bool replaceAll = false;
  TUTF16String fileName;
  try {
    for (std::int32_t i = 0; i < exporter.GetSampleCount(); ++i) {
      const TFileLocation location = MakeSliceFileLocation(target, kind, i, kind, 1023, false);
      // Stored before the steps that ask and write, so that the alert below names the file that
      // failed.
      fileName = location.GetName();
      if (!replaceAll) replaceAll = ConfirmReplace(location);
      // The virtual call picks the container; ExportAll itself knows just the file type that
      // shapes the names.
      format.ExportSlice(exporter, i, location, operation);
    }
  } catch (const NSVorlith::XAbort&) {
    // Stop or a cancelled replace question ends the whole export quietly,
    // the MIDI file beside it included.
    throw;
  } catch (...) {
    ShowExportFailure(kSliceFileFailureAlerts, fileName, true);
  }
}

}  // namespace

// Gives other exports the WAVE writer without showing them the template, with the same freeing of
// the tempo chunk and the same error check.
TWaveWriterRef OpenWaveWriter(NSLumWaveUtils::CCMediaByteWriter& bytes,
                              const NSLumWave::TFormatRecord& record, std::int32_t tempoMilliBpm) {
  return OpenWriter<TWaveLibrary>(bytes, record, tempoMilliBpm);
}

void WriteAiffSliceData(const CABCExportFileFormat& format, CExporter& exporter, std::int32_t index,
                        NSCorvane::CMedia& medium, CSniporaLengthyOperation& operation) {
  // AIFF offers no choice of root key, so its files get 60.
  WriteSliceData<TAiffLibrary>(format, exporter, index, medium, operation, kDefaultRootKey);
}

void WriteWavSliceData(const CABCExportFileFormat& format, CExporter& exporter, std::int32_t index,
                       NSCorvane::CMedia& medium, CSniporaLengthyOperation& operation, std::uint8_t rootKey) {
  WriteSliceData<TWaveLibrary>(format, exporter, index, medium, operation, rootKey);
}

CAIFFFileFormat::CAIFFFileFormat() {
  AddStandardSampleRates();
  AddBitDepth(16);
  AddBitDepth(24);
}

void CAIFFFileFormat::Export(CExporter& exporter, const TFileLocation& target,
                             CSniporaLengthyOperation& operation) {
  ExportAll(*this, GetAIFFFileType(), exporter, target, operation);
}

void CAIFFFileFormat::ExportSlice(CExporter& exporter, std::int32_t index, const TFileLocation& location,
                                  CSniporaLengthyOperation& operation) {
  // The lambda holds references to this call's arguments, so the data has to be written before
  // WriteExportedFile returns.
  WriteExportedFile(location, GetAIFFFileType().macFileType, [&](NSCorvane::CMedia& medium) {
    WriteAiffSliceData(*this, exporter, index, medium, operation);
  });
}

CWAVFileFormat::CWAVFileFormat() {
  AddStandardSampleRates();
  AddBitDepth(16);
  AddBitDepth(24);
}

void CWAVFileFormat::Export(CExporter& exporter, const TFileLocation& target,
                            CSniporaLengthyOperation& operation) {
  ExportAll(*this, GetWAVEFileType(), exporter, target, operation);
}

void CWAVFileFormat::ExportSlice(CExporter& exporter, std::int32_t index, const TFileLocation& location,
                                 CSniporaLengthyOperation& operation) {
  // A plain WAVE export gives each file root key 60; callers that map samples to keys use
  // ExportSliceWithRootKey directly.
  ExportSliceWithRootKey(exporter, index, location, operation, kDefaultRootKey);
}

void CWAVFileFormat::ExportSliceWithRootKey(CExporter& exporter, std::int32_t index,
                                            const TFileLocation& location,
                                            CSniporaLengthyOperation& operation, std::uint8_t rootKey) {
  WriteExportedFile(location, GetWAVEFileType().macFileType, [&](NSCorvane::CMedia& medium) {
    WriteWavSliceData(*this, exporter, index, medium, operation, rootKey);
  });
}

}  // namespace NSSnipora
