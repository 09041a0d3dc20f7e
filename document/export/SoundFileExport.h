// The AIFF and WAVE exports: one sound file per output sample of the
// renderer, each with the loop's tempo in its tempo-map chunk; a whole-loop
// export marks the loop in its file. The WAVE writing also makes the sample
// files of the AKP export, with a root key per file.
#pragma once

#include <cstdint>
#include <memory>

#include "document/export/ExportFramework.h"
#include "foundation/corvane/sound/LumWaveUtils.h"

namespace NSCorvane {
class CMedia;
}

namespace NSSnipora {

// The root key that leaves the file's default (60).
inline constexpr std::uint8_t kDefaultRootKey = 255;

class CAIFFFileFormat final : public CABCPureSoundFileFormat {
 public:
  CAIFFFileFormat();
  void Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
              CSniporaLengthyOperation& operation) override;
  void ExportSlice(CExporter& exporter, std::int32_t index, const NSLumStoreSupport::TFileLocation& location,
                   CSniporaLengthyOperation& operation) override;
};

class CWAVFileFormat final : public CABCPureSoundFileFormat {
 public:
  CWAVFileFormat();
  void Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
              CSniporaLengthyOperation& operation) override;
  void ExportSlice(CExporter& exporter, std::int32_t index, const NSLumStoreSupport::TFileLocation& location,
                   CSniporaLengthyOperation& operation) override;
  void ExportSliceWithRootKey(CExporter& exporter, std::int32_t index,
                              const NSLumStoreSupport::TFileLocation& location,
                              CSniporaLengthyOperation& operation, std::uint8_t rootKey);
};

// Renders output sample index and writes the file's bytes into an open
// medium; the operation shows the progress of this file and may stop it.
void WriteAiffSliceData(const CABCExportFileFormat& format, CExporter& exporter, std::int32_t index,
                        NSCorvane::CMedia& medium, CSniporaLengthyOperation& operation);
void WriteWavSliceData(const CABCExportFileFormat& format, CExporter& exporter, std::int32_t index,
                       NSCorvane::CMedia& medium, CSniporaLengthyOperation& operation,
                       std::uint8_t rootKey = kDefaultRootKey);

// A WAVE writer over the bytes, with the tempo chunk of the tempo at the
// record's rate; released when the reference goes.
using TWaveWriterRef = std::unique_ptr<NSLumWave::ISoundWriter, void (*)(NSLumWave::ISoundWriter*)>;
TWaveWriterRef OpenWaveWriter(NSLumWaveUtils::CCMediaByteWriter& bytes,
                              const NSLumWave::TFormatRecord& record, std::int32_t tempoMilliBpm);

}  // namespace NSSnipora
