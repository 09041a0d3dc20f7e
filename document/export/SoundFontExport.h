// The SoundFont export: the rendered output samples in one SoundFont 2 bank
// with one preset and one instrument whose zones put the samples on
// consecutive keys from 36; a stereo sample becomes a linked left/right pair.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "document/export/ExportFramework.h"

class CABCWaveSample;
namespace NSCorvane {
class CMedia;
class CSoundFontSampleParamList;
}  // namespace NSCorvane

namespace NSSnipora {

inline constexpr std::int32_t kSoundFontMaxSlices = 92;

class CSoundFontFileFormat final : public CABCExportFileFormat {
 public:
  CSoundFontFileFormat();
  // A loop with nothing to write raises XOutOfItems and writes no file.
  void Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
              CSniporaLengthyOperation& operation) override;
};

// One channel's sample points into the "smpl" data and its zone into the
// list. A sample of fewer than two frames is padded with silence to two, the
// least a player takes.
void WriteSoundFontSample(const CABCWaveSample& sample, NSCorvane::CMedia& medium,
                          const std::string& fileName8, NSCorvane::CSoundFontSampleParamList& zones,
                          std::int32_t index, CSniporaLengthyOperation& operation, std::int32_t channel);

// The whole bank into the medium: count samples, each made by render (and
// owned by the caller of render's result).
void WriteSoundFontBank(NSCorvane::CMedia& medium, const std::string& fileName8, std::int32_t count,
                        const std::function<CABCWaveSample*(std::int32_t)>& render,
                        CSniporaLengthyOperation& operation);

// At most maxBytes bytes of the text.
std::string TruncateString(const std::string& text, std::size_t maxBytes);

}  // namespace NSSnipora
