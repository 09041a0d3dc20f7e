// Every kind of file the program reads or writes, as the file-type record
// that the file library and the shell's dialogs compare files with: the
// sound-file reader keeps one as the kind of its file, the exports name
// their files by one. The file-kind table adds the display names that the
// export's save dialog shows. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/corvane/TextPackage.h"
#include "platform/lumstore/LumStore.h"

namespace NSLumShell {
// The shell's dialogs and the file library share one record.
using TFileTypeSpec = NSLumStore::TFileTypeRecord;
}  // namespace NSLumShell

namespace NSSnipora {

// The constant records; each is made on first use and lives to the end of
// the process. The binary-data record is the file library's own.
const NSLumShell::TFileTypeSpec& GetAIFFFileType();
const NSLumShell::TFileTypeSpec& GetWAVEFileType();
const NSLumShell::TFileTypeSpec& GetMIDIFileType();
const NSLumShell::TFileTypeSpec& GetQLP2FileType();
const NSLumShell::TFileTypeSpec& GetQLPFileType();
const NSLumShell::TFileTypeSpec& GetSNPFileType();
const NSLumShell::TFileTypeSpec& GetSoundFontFileType();
const NSLumShell::TFileTypeSpec& GetAKPFileType();

struct TFileKindEntry {
  TUTF16String fDisplayName;
  NSLumShell::TFileTypeSpec fFileType;
};

// Entry positions of the table.
enum : std::size_t {
  kFileKindWAVE = 0,
  kFileKindAIFF = 1,
  kFileKindMIDI = 2,
  kFileKindBinaryData = 3,
  kFileKindSNP = 4,
  kFileKindQLP = 5,
  kFileKindQLP2 = 6,
  kFileKindAKP = 7,
  kFileKindSoundFont = 8,
  kFileKindCount = 9,
};

class CFileKindTable {
 public:
  // XNotFound (from the resource texts) when a display name is missing.
  CFileKindTable();
  const TFileKindEntry& GetEntry(std::size_t index) const { return fEntries.at(index); }
  std::size_t GetCount() const { return fEntries.size(); }

 private:
  std::vector<TFileKindEntry> fEntries;
};

// The one table, built on the first call (and again after a release).
const CFileKindTable& GetFileKindTable();
void ReleaseFileKindTable();
// How many times the table was built, for tests.
int GetFileKindTableBuildCount();

// One kind as the save dialog takes it: zero-filled, each text cut to its
// field and ended by 0.
struct TExportFileKind {
  char16_t fDisplayName[256];
  char16_t fExtensions[1026];
  std::int32_t fMacFileType;
};
bool operator==(const TExportFileKind& a, const TExportFileKind& b);

TExportFileKind MakeExportFileKind(const TFileKindEntry& entry);
// MIDI, AIFF, WAVE, SoundFont and AKP, in that order.
std::vector<TExportFileKind> GetExportFileKinds();

}  // namespace NSSnipora
