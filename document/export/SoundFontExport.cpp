/*
 * Packs rendered samples into one SoundFont bank. Export limits the count and opens the file, and
 * WriteSoundFontBank lays out the nested chunks and renders the samples one at a time, so that one
 * is held in memory at once. WriteSoundFontSample appends the points of one channel and records in
 * the shared zone list where they lie. The preset data is built from that list, so it can be
 * written only after the last sample.
 */
#include "document/export/SoundFontExport.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/Exporter.h"
#include "engine/WaveSample.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/SoundFontFileWriter.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

constexpr std::int32_t kBlockFrames = 1024;
// Silent points after each sample. They are written and also counted in the next zone's start, so
// both uses must keep the same number.
constexpr std::int32_t kGuardPoints = 46;
constexpr std::int32_t kLeastFrames = 2;

}  // namespace

std::string TruncateString(const std::string& text, std::size_t maxBytes) { return text.substr(0, maxBytes); }

CSoundFontFileFormat::CSoundFontFileFormat() {
  // With 92 slices from key 36 the last one lands on 36 + 91 = 127, the highest MIDI key.
  SetNoteRange(36, kSoundFontMaxSlices);
  AddStandardSampleRates();
  AddBitDepth(16);
}

void WriteSoundFontSample(const CABCWaveSample& sample, NSCorvane::CMedia& medium,
                          const std::string& fileName8, NSCorvane::CSoundFontSampleParamList& zones,
                          std::int32_t index, CSniporaLengthyOperation& operation, std::int32_t channel) {
  const bool stereo = sample.IsStereo();
  const std::int32_t frames = sample.GetFrameCount();
  std::int16_t buffer[kBlockFrames];
  std::uint8_t bytes[2 * kBlockFrames];
  for (std::int32_t done = 0; done < frames; done += kBlockFrames) {
    // A stereo sample takes two calls, each covering half of the progress. At frame 1024 of 2048
    // the left channel shows 250 and the right 750, while a mono sample shows 500.
    const std::int64_t part = std::int64_t{done} * (stereo ? 500 : 1000) / frames;
    operation.SetProgress(static_cast<std::int32_t>(stereo && channel == 2 ? 500 + part : part));
    if (operation.IsStopRequested()) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("user pressed stop");
    const std::int32_t count = std::min(kBlockFrames, frames - done);
    sample.Get16BitFrames(done, count, buffer, channel);
    for (std::int32_t k = 0; k < count; ++k) {
      // The points are stored low byte first on any host: -2 is 0xFFFE and becomes FE FF. The
      // unsigned cast keeps the sign out of the shift.
      bytes[2 * k] = static_cast<std::uint8_t>(buffer[k]);
      bytes[2 * k + 1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(buffer[k]) >> 8);
    }
    medium.Write(2 * count, bytes);
  }
  // A sample of one point has no valid start and end for a player.
  const std::int32_t points = std::max(frames, kLeastFrames);
  // Padding and guard points go out together: a sample of one frame gets 1 + 46 silent points, 94
  // bytes.
  const std::vector<std::uint8_t> silence(static_cast<std::size_t>(2 * (points - frames + kGuardPoints)), 0);
  medium.Write(static_cast<std::int64_t>(silence.size()), silence.data());

  NSCorvane::CSoundFontSampleParams zone;
  // The bank's name fields keep 19 bytes and a terminator: the base gives way
  // so that the number and the side stay.
  constexpr auto kNameBytes = static_cast<std::int32_t>(NSCorvane::kSoundFontMaxNameLength);
  TUTF16String name = MakeNumberedName(NSTextPackageUtils::ApplicationEncodingToUTF16(fileName8), index,
                                       stereo ? kNameBytes - 2 : kNameBytes);
  zone.fName = NSTextPackageUtils::UTF16ToASCII(name, '_');
  if (stereo) zone.fName += channel == 1 ? " L" : " R";
  zone.fSampleType = !stereo        ? NSCorvane::kSoundFontMonoSample
                     : channel == 1 ? NSCorvane::kSoundFontLeftSample
                                    : NSCorvane::kSoundFontRightSample;
  // Positions count points from the start of the sample data, not bytes. After a first zone from 0
  // to 1000 the next starts at 1046. This holds only while each call writes its points and guard
  // and adds exactly one zone, in the same order.
  zone.fStart = zones.GetCount() == 0 ? 0 : zones.Get(zones.GetCount() - 1).fEnd + kGuardPoints;
  zone.fEnd = zone.fStart + points;
  zone.fSampleRate = static_cast<std::int32_t>(sample.GetSampleRate());
  // The key follows the sample index, not the zone count, so both sides of a stereo pair share one
  // key.
  zone.fRootKey = static_cast<std::uint8_t>(36 + index);
  zone.fHighKey = zone.fRootKey;
  zones.Add(zone);
}

void CSoundFontFileFormat::Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
                                  CSniporaLengthyOperation& operation) {
  const std::int32_t count = std::min(exporter.GetSampleCount(), kSoundFontMaxSlices);
  // A bank without zones is no bank a player loads.
  if (count <= 0) NSVorlith::RaiseWithMessage<NSVorlith::XOutOfItems>("nothing to export");
  const std::string name8 = NSTextPackageUtils::UTF16ToApplicationEncoding(target.GetName(), '_');
  WriteExportedFile(target, GetSoundFontFileType().macFileType, [&](NSCorvane::CMedia& medium) {
    WriteSoundFontBank(
        medium, name8, count, [&](std::int32_t index) { return exporter.RenderSample(index); }, operation);
  });
}

void WriteSoundFontBank(NSCorvane::CMedia& medium, const std::string& fileName8, std::int32_t count,
                        const std::function<CABCWaveSample*(std::int32_t)>& render,
                        CSniporaLengthyOperation& operation) {
  NSCorvane::CSoundFontFileWriter top(medium);
  const NSCorvane::TIFFChunkInfo riff = top.OpenRIFF(NSCorvane::kSoundFontBankType);
  NSCorvane::CSoundFontSampleParamList zones;
  {
    // The inner writers live in nested scopes and are gone before the chunk around them is ended,
    // innermost first.
    NSCorvane::CSoundFontFileWriter bank(top, riff);
    bank.WriteInfoList(TruncateString(fileName8, 255), "", "", "", "", "Created by Snipora");
    const NSCorvane::TIFFChunkInfo sdta = bank.BeginList(NSCorvane::kSoundFontSampleDataListType);
    {
      NSCorvane::CIFFWriter2 sampleData(bank, sdta);
      const NSCorvane::TIFFChunkInfo smpl = sampleData.BeginChunk(NSCorvane::kSoundFontSampleChunkID);
      {
        std::unique_ptr<NSCorvane::CPartialMedia> window = sampleData.CreateChunkMedia(smpl);
        for (std::int32_t i = 0; i < count; ++i) {
          const std::unique_ptr<CABCWaveSample> sample(render(i));
          WriteSoundFontSample(*sample, *window, fileName8, zones, i, operation, 1);
          // The right side follows its left side directly, so the two zones of a pair are
          // neighbours in the list.
          if (sample->IsStereo()) WriteSoundFontSample(*sample, *window, fileName8, zones, i, operation, 2);
        }
      }
      // The size is known only now: the end of the data less the chunk's start and its 8-byte
      // header. The two lists below take off 12, since a list type of 4 bytes follows their
      // header.
      sampleData.EndChunk(smpl, sampleData.GetMedia().GetSize() - smpl.GetStartPosition() - 8);
    }
    bank.EndChunk(sdta, bank.GetMedia().GetSize() - sdta.GetStartPosition() - 12);
    bank.WritePresetData(TruncateString(fileName8, 20), zones);
  }
  top.EndChunk(riff, medium.GetSize() - riff.GetStartPosition() - 12);
}

}  // namespace NSSnipora
