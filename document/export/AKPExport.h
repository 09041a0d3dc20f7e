// The AKP sampler-program export: a program file with one keygroup per
// output sample on consecutive keys from 36, each naming its WAVE file, and
// the WAVE files beside it. The program is a RIFF file of form "APRG" whose
// chunks are fixed payloads with the keygroup count, the keys and the sample
// names filled in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/export/ExportFramework.h"
#include "foundation/corvane/chunks/ABCFormat.h"

namespace NSCorvane {
class CIFFWriter2;
class CMedia;
}  // namespace NSCorvane

namespace NSSnipora {

// The most keygroups (and WAVE files) of one program.
inline constexpr std::int32_t kAKPMaxSlices = 92;
std::int32_t GetAKPSliceLimit();
// Tests lower it; 0 or less restores it.
void SetAKPSliceLimit(std::int32_t limit);

// A chunk payload given as its bytes.
class CAKPPayloadChunk : public NSCorvane::CABCFormat {
 public:
  explicit CAKPPayloadChunk(std::vector<std::uint8_t> bytes) : fBytes(std::move(bytes)) {}
  void WriteTo(NSCorvane::CMedia& media) const override;
  std::vector<std::uint8_t>& Bytes() { return fBytes; }
  const std::vector<std::uint8_t>& Bytes() const { return fBytes; }

 private:
  std::vector<std::uint8_t> fBytes;
};

class CAKPDiskPrgOutChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskPrgOutChunk();
};
class CAKPDiskPrgTuneChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskPrgTuneChunk();
};
class CAKPDiskPrgLFOChunk final : public CAKPPayloadChunk {
 public:
  // The first or the second LFO of the program.
  explicit CAKPDiskPrgLFOChunk(bool first);
};
class CAKPDiskPrgModSrcsChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskPrgModSrcsChunk();
};
class CAKPDiskENVChunk final : public CAKPPayloadChunk {
 public:
  // Envelopes 0 and 1 share their values; envelope 2 has its own.
  explicit CAKPDiskENVChunk(int number);
};
class CAKPDiskFilterChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskFilterChunk();
};
class CAKPDiskZoneChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskZoneChunk();
  // At most 31 bytes of the name; the rest of the field stays zero.
  void SetSampleName(const std::string& name);
};

// One keygroup: its location chunk with the envelopes, the filter and the
// four zones it holds.
class CAKPDiskKLOCChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskKLOCChunk();
  void SetKeys(std::uint8_t low, std::uint8_t high);
  void WriteKeygroup(NSCorvane::CMedia& medium) const;

  CAKPDiskENVChunk fEnvelopes[3];
  CAKPDiskFilterChunk fFilter;
  CAKPDiskZoneChunk fZones[4];
};

class CAKPDiskPrgChunk final : public CAKPPayloadChunk {
 public:
  CAKPDiskPrgChunk();
  void WriteProgram(NSCorvane::CMedia& medium);

  CAKPDiskPrgOutChunk fOut;
  CAKPDiskPrgTuneChunk fTune;
  CAKPDiskPrgLFOChunk fLFOs[2];
  CAKPDiskPrgModSrcsChunk fModSources;
  std::vector<CAKPDiskKLOCChunk> fKeygroups;
};

void WriteFormatChunk(NSCorvane::CIFFWriter2& writer, std::uint32_t id, const NSCorvane::CABCFormat& payload);

class CAKPFileFormat final : public CABCExportFileFormat {
 public:
  CAKPFileFormat();
  void Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
              CSniporaLengthyOperation& operation) override;
};

}  // namespace NSSnipora
