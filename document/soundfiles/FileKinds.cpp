/*
 * Defines the file types the program knows and pairs them with display names from the string
 * resources. The type records are function statics, made on first use and kept, while the table of
 * named entries is built on demand and can be released and rebuilt. The export list is made from
 * that table by copying chosen entries into fixed-size records, which are compared byte by byte.
 */
#include "document/soundfiles/FileKinds.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "foundation/corvane/files/LumStoreSupport.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora {
namespace {

using NSLumShell::TFileTypeSpec;
using NSLumStoreSupport::MakeFileTypeRecord;

// Packs four characters with the first in the highest byte, so "AIFF" gives 0x41494646. The array
// size of 5 demands exactly four characters and the terminator, which is why "QLP " carries a
// trailing space. The casts through uint8_t keep a negative char from spreading its sign bits into
// the other bytes.
constexpr std::uint32_t FourCharCode(const char (&code)[5]) {
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

std::unique_ptr<CFileKindTable>& TableSlot() {
  // A table still there at exit goes with the static.
  static std::unique_ptr<CFileKindTable> table;
  return table;
}
int gBuildCount = 0;

// At most maxUnits units and a terminating 0.
template <std::size_t N>
void CopyBounded(char16_t (&field)[N], std::size_t maxUnits, const char16_t* source, std::size_t length) {
  static_assert(N >= 1);
  // N - 1 reserves the place of the terminator, whatever maxUnits says. A 300-unit text with
  // maxUnits 255 is cut to 255 units or fewer.
  const std::size_t count = std::min({length, maxUnits, N - 1});
  std::copy_n(source, count, field);
  field[count] = 0;
}

}  // namespace

const TFileTypeSpec& GetAIFFFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".aif;.aiff", FourCharCode("AIFF"));
  return kType;
}
const TFileTypeSpec& GetWAVEFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".wav;.wave", FourCharCode("WAVE"));
  return kType;
}
const TFileTypeSpec& GetMIDIFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".mid;.midi", FourCharCode("Midi"));
  return kType;
}
const TFileTypeSpec& GetQLP2FileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".ql2", FourCharCode("QLP2"));
  return kType;
}
const TFileTypeSpec& GetQLPFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".qlp", FourCharCode("QLP "));
  return kType;
}
const TFileTypeSpec& GetSNPFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".snp", FourCharCode("SNSO"));
  return kType;
}
const TFileTypeSpec& GetSoundFontFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".sf2", FourCharCode("SFnt"));
  return kType;
}
const TFileTypeSpec& GetAKPFileType() {
  static const TFileTypeSpec kType = MakeFileTypeRecord(u".akp", FourCharCode("S56P"));
  return kType;
}

CFileKindTable::CFileKindTable() {
  struct TSource {
    std::uint16_t text;
    const TFileTypeSpec& type;
  };
  // Each row becomes the entry at the same position, and callers pick entries by the kFileKind
  // indices, so rows must not be reordered on their own.
  const TSource sources[kFileKindCount] = {
      {22000, GetWAVEFileType()},      {22001, GetAIFFFileType()},
      {22003, GetMIDIFileType()},      {22004, NSLumStoreSupport::GetBinaryDataFileType()},
      {22005, GetSNPFileType()},       {22006, GetQLPFileType()},
      {22007, GetQLP2FileType()},      {22009, GetAKPFileType()},
      {22010, GetSoundFontFileType()},
  };
  fEntries.reserve(kFileKindCount);
  for (const TSource& source : sources)
    fEntries.push_back(TFileKindEntry{
        NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, source.text)), source.type});
}

const CFileKindTable& GetFileKindTable() {
  auto& table = TableSlot();
  if (!table) {
    // A failure leaves no partly built table behind.
    table = std::make_unique<CFileKindTable>();
    // Reached only when construction succeeded; if it throws, the slot stays empty and the next
    // call tries again.
    ++gBuildCount;
  }
  return *table;
}

// References from GetFileKindTable dangle after this; the next call to it builds a new table and
// raises the build count.
void ReleaseFileKindTable() { TableSlot().reset(); }

int GetFileKindTableBuildCount() { return gBuildCount; }

bool operator==(const TExportFileKind& a, const TExportFileKind& b) {
  // Compares every byte of the record, including those after the text terminators, so both sides
  // must have been zeroed before filling.
  return std::memcmp(&a, &b, sizeof(TExportFileKind)) == 0;
}

TExportFileKind MakeExportFileKind(const TFileKindEntry& entry) {
  TExportFileKind kind;
  // Clears the unused tails of the text fields, which CopyBounded does not touch; without this,
  // equal kinds could compare unequal.
  std::memset(&kind, 0, sizeof kind);
  CopyBounded(kind.fDisplayName, 255, entry.fDisplayName.data(), entry.fDisplayName.size());
  const char16_t* extensions = entry.fFileType.extensions;
  // The scan stops at 1024 units even if no terminator has been found.
  std::size_t length = 0;
  while (length < 1024 && extensions[length] != 0) ++length;
  CopyBounded(kind.fExtensions, 1024, extensions, length);
  kind.fMacFileType = static_cast<std::int32_t>(entry.fFileType.macFileType);
  return kind;
}

std::vector<TExportFileKind> GetExportFileKinds() {
  const CFileKindTable& table = GetFileKindTable();
  std::vector<TExportFileKind> kinds;
  // This sets the order of the export list, with MIDI first, independently of the table's own
  // order.
  for (std::size_t index : {kFileKindMIDI, kFileKindAIFF, kFileKindWAVE, kFileKindSoundFont, kFileKindAKP})
    kinds.push_back(MakeExportFileKind(table.GetEntry(index)));
  return kinds;
}

}  // namespace NSSnipora
