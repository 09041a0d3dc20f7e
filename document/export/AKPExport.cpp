/*
 * Writes a sampler program and one WAVE file for each slice it covers. The chunk types are byte
 * vectors preloaded with fixed values, of which a few bytes are patched before writing: keys,
 * sample names and the keygroup count. Export first builds the keygroups in memory and writes them
 * as one RIFF file, then writes the WAVE files in a second pass. Both passes derive names and keys
 * from the same slice index, which ties a keygroup to its sample.
 */
#include "document/export/AKPExport.h"

#include <algorithm>

#include "document/export/SoundFileExport.h"
#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/Exporter.h"
#include "foundation/corvane/Media.h"
#include "foundation/corvane/chunks/IFF.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

using NSCorvane::MakeFourCharCode;
using TBytes = std::vector<std::uint8_t>;

// Read when a CAKPFileFormat is constructed, for its note range, and again in Export for the
// count, so a change in between makes the two disagree. The default of 92 fills keys 36 to 127.
std::int32_t gSliceLimit = kAKPMaxSlices;

constexpr std::size_t kZoneNameField = 32;
// One less than the field, so a zero byte always follows the name.
constexpr std::size_t kMaxZoneName = 31;

TBytes Zeros(std::size_t count) { return TBytes(count, 0); }

TBytes Join(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TBytes EnvelopeBytes(int number) {
  if (number == 2) return Join({{1, 0, 50, 50, 15, 100, 100, 100}, Zeros(10)});
  return Join({{1, 0, 0, 50, 15, 0, 0, 100}, Zeros(10)});
}

TBytes ZoneBytes() { return Join({{2, 0}, Zeros(kZoneNameField), {0, 127, 0, 0, 0, 0, 6, 0, 0, 1, 0, 0}}); }

}  // namespace

std::int32_t GetAKPSliceLimit() { return gSliceLimit; }
void SetAKPSliceLimit(std::int32_t limit) { gSliceLimit = limit > 0 ? limit : kAKPMaxSlices; }

void CAKPPayloadChunk::WriteTo(NSCorvane::CMedia& media) const {
  media.Write(static_cast<std::int64_t>(fBytes.size()), fBytes.data());
}

CAKPDiskPrgOutChunk::CAKPDiskPrgOutChunk() : CAKPPayloadChunk({1, 85, 0, 0, 0, 0, 0, 25}) {}
CAKPDiskPrgTuneChunk::CAKPDiskPrgTuneChunk()
    : CAKPPayloadChunk(Join({{1, 0, 0}, Zeros(12), {2, 2, 0, 0, 0, 0, 0}})) {}
CAKPDiskPrgLFOChunk::CAKPDiskPrgLFOChunk(bool first)
    : CAKPPayloadChunk(first ? TBytes{2, 1, 43, 0, 0, 0, 1, 15, 0, 0, 0, 0, 0, 0}
                             : TBytes{2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 5}) {}
CAKPDiskPrgModSrcsChunk::CAKPDiskPrgModSrcsChunk()
    : CAKPPayloadChunk({1, 0, 17, 0, 2, 6, 2, 3, 1, 8, 1,  6, 1, 1, 4, 6, 5, 6, 3,
                        6, 7, 0,  8, 0, 6, 0, 0, 7, 0, 11, 2, 5, 9, 5, 9, 8, 9, 9}) {}
CAKPDiskENVChunk::CAKPDiskENVChunk(int number) : CAKPPayloadChunk(EnvelopeBytes(number)) {}
CAKPDiskFilterChunk::CAKPDiskFilterChunk() : CAKPPayloadChunk({2, 0, 100, 0, 0, 0, 0, 0, 0, 5}) {}
CAKPDiskZoneChunk::CAKPDiskZoneChunk() : CAKPPayloadChunk(ZoneBytes()) {}

// Clears the field first, so a shorter name leaves no tail of an earlier one, and keeps the copied
// length in byte 1. A name of 40 bytes is cut to 31 and byte 33 stays zero.
void CAKPDiskZoneChunk::SetSampleName(const std::string& name) {
  const std::size_t length = std::min(name.size(), kMaxZoneName);
  std::fill(Bytes().begin() + 2, Bytes().begin() + 2 + kZoneNameField, 0);
  std::copy_n(name.begin(), length, Bytes().begin() + 2);
  Bytes()[1] = static_cast<std::uint8_t>(length);
}

CAKPDiskKLOCChunk::CAKPDiskKLOCChunk()
    : CAKPPayloadChunk({2, 3, 1, 4, 21, 127, 0, 0, 0, 0, 100, 0, 0, 0, 0, 0}),
      fEnvelopes{CAKPDiskENVChunk(0), CAKPDiskENVChunk(1), CAKPDiskENVChunk(2)} {
  // A fresh keygroup's first envelope differs from the one the export writes.
  fEnvelopes[0].Bytes()[1] = 1;
}

void CAKPDiskKLOCChunk::SetKeys(std::uint8_t low, std::uint8_t high) {
  Bytes()[4] = low;
  Bytes()[5] = high;
}

// The size is taken from the growth of the medium, less the 8 bytes of id and size, so the chunk
// must be the last thing in the medium. A "kloc" payload whose chunk starts at 100 ends at 124,
// and 124 - 100 - 8 gives 16.
void WriteFormatChunk(NSCorvane::CIFFWriter2& writer, std::uint32_t id,
                      const NSCorvane::CABCFormat& payload) {
  const NSCorvane::TIFFChunkInfo chunk = writer.BeginChunk(id);
  payload.WriteTo(writer.GetMedia());
  writer.EndChunk(chunk, writer.GetMedia().GetSize() - chunk.GetStartPosition() - 8);
}

void CAKPDiskKLOCChunk::WriteKeygroup(NSCorvane::CMedia& medium) const {
  medium.SetPosition(medium.GetSize());
  NSCorvane::CRIFFWriter2 writer(medium);
  const NSCorvane::TIFFChunkInfo group = writer.BeginChunk(MakeFourCharCode("kgrp"));
  WriteFormatChunk(writer, MakeFourCharCode("kloc"), *this);
  for (const CAKPDiskENVChunk& envelope : fEnvelopes)
    WriteFormatChunk(writer, MakeFourCharCode("env "), envelope);
  WriteFormatChunk(writer, MakeFourCharCode("filt"), fFilter);
  for (const CAKPDiskZoneChunk& zone : fZones) WriteFormatChunk(writer, MakeFourCharCode("zone"), zone);
  // Closed after the nested chunks so that its size covers them: 24 bytes of kloc, 78 of
  // envelopes, 18 of filter and 216 of zones make 336.
  writer.EndChunk(group, medium.GetSize() - group.GetStartPosition() - 8);
}

CAKPDiskPrgChunk::CAKPDiskPrgChunk()
    : CAKPPayloadChunk({1, 0, 0, 0, 2, 0}), fLFOs{CAKPDiskPrgLFOChunk(true), CAKPDiskPrgLFOChunk(false)} {}

void CAKPDiskPrgChunk::WriteProgram(NSCorvane::CMedia& medium) {
  // The program is itself the "prg " payload, so the count must be in place before that chunk is
  // written. The low byte goes first: 92 keygroups give 92 and 0.
  const auto count = static_cast<std::uint16_t>(fKeygroups.size());
  Bytes()[2] = static_cast<std::uint8_t>(count);
  Bytes()[3] = static_cast<std::uint8_t>(count >> 8);
  NSCorvane::CRIFFWriter2 writer(medium);
  const NSCorvane::TIFFChunkInfo riff = writer.OpenRIFF(MakeFourCharCode("APRG"));
  WriteFormatChunk(writer, MakeFourCharCode("prg "), *this);
  WriteFormatChunk(writer, MakeFourCharCode("out "), fOut);
  WriteFormatChunk(writer, MakeFourCharCode("tune"), fTune);
  for (const CAKPDiskPrgLFOChunk& lfo : fLFOs) WriteFormatChunk(writer, MakeFourCharCode("lfo "), lfo);
  WriteFormatChunk(writer, MakeFourCharCode("mods"), fModSources);
  for (const CAKPDiskKLOCChunk& keygroup : fKeygroups) keygroup.WriteKeygroup(medium);
  writer.EndChunk(riff, medium.GetSize() - riff.GetStartPosition() - 12);
}

CAKPFileFormat::CAKPFileFormat() { SetNoteRange(36, GetAKPSliceLimit()); }

void CAKPFileFormat::Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
                            CSniporaLengthyOperation& operation) {
  operation.SetMessage(NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 74)));
  // Samples beyond the limit get neither a keygroup nor a WAVE file.
  const std::int32_t count = std::min(exporter.GetSampleCount(), GetAKPSliceLimit());
  WriteExportedFile(target, GetAKPFileType().macFileType, [&](NSCorvane::CMedia& medium) {
    CAKPDiskPrgChunk program;
    for (std::int32_t k = 0; k < count; ++k) {
      operation.SetProgress(static_cast<std::int32_t>(std::int64_t{k} * 1000 / count));
      // Raised before the program file is committed, so an existing file of that name is not
      // replaced.
      if (operation.IsStopRequested()) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("user pressed stop");
      CAKPDiskKLOCChunk keygroup;
      keygroup.fEnvelopes[0].Bytes()[1] = 0;
      keygroup.SetKeys(static_cast<std::uint8_t>(36 + k), static_cast<std::uint8_t>(36 + k));
      // These arguments must match those of the second loop, or the zone would name a file that is
      // not there.
      const NSLumStoreSupport::TFileLocation location =
          MakeSliceFileLocation(target, GetAKPFileType(), k, GetWAVEFileType(), 31, true);
      const TUTF16String base = NSLumStoreSupport::SplitFileName(location.GetName()).first;
      keygroup.fZones[0].SetSampleName(NSTextPackageUtils::UTF16ToApplicationEncoding(base, '_'));
      program.fKeygroups.push_back(keygroup);
    }
    operation.SetProgress(1000);
    program.WriteProgram(medium);
  });

  NSVorlith::CExceptionBodyScope scope;
  CWAVFileFormat wave;
  bool replaceAll = false;
  TUTF16String fileName;
  try {
    for (std::int32_t k = 0; k < count; ++k) {
      const NSLumStoreSupport::TFileLocation location =
          MakeSliceFileLocation(target, GetAKPFileType(), k, GetWAVEFileType(), 31, true);
      fileName = location.GetName();
      if (!replaceAll) replaceAll = ConfirmReplace(location);
      wave.ExportSliceWithRootKey(exporter, k, location, operation, static_cast<std::uint8_t>(36 + k));
    }
  } catch (const NSVorlith::XAbort&) {
    // Stop or a cancelled replace question ends the whole export quietly,
    // the MIDI file beside it included.
    throw;
  } catch (...) {
    // Ends the failure here, so Export returns normally and the caller can still write the MIDI
    // file. The remaining slices are skipped. A failure in writing the program itself is outside
    // this try and reaches the caller.
    ShowExportFailure(kAKPSampleFailureAlerts, fileName, true);
  }
}

}  // namespace NSSnipora
