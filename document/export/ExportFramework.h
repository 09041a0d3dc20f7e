// The exports: a document's loop, rendered by the offline renderer as one
// sample per slice or one for the whole loop, written as numbered AIFF or
// WAVE files, a SoundFont bank, an AKP program with its WAVE files, or a MIDI
// file alone. The front end picks the format of the chosen kind, runs it
// under the "Export" progress window, writes the MIDI file beside it when
// asked, and turns failures into alerts that name the file. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "document/soundfiles/FileKinds.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/LumStoreSupport.h"

class CExporter;

namespace NSSnipora {

class CSniporaLengthyOperation;

// The program's creator code on the files it makes.
inline constexpr std::uint32_t kSniporaCreatorCode = 0x536E6970;  // "Snip"

// The first alert of each family of export failures: + 0 any other failure,
// + 1 disk full, + 2 medium not ready, + 3 file cannot be created.
inline constexpr std::uint16_t kExportFailureAlerts = 2110;
inline constexpr std::uint16_t kAKPSampleFailureAlerts = 2120;
inline constexpr std::uint16_t kSliceFileFailureAlerts = 2140;
inline constexpr std::uint16_t kReplaceFileAlert = 2200;
inline constexpr std::uint16_t kReplaceMidiFileAlert = 2201;
inline constexpr std::uint16_t kNothingToExportAlert = 2202;
inline constexpr std::uint16_t kTooManySlicesAlert = 2205;
inline constexpr std::uint16_t kUnexpectedFailureAlert = 2300;
inline constexpr std::uint16_t kOutOfMemoryAlert = 2302;

class CABCExportFileFormat {
 public:
  CABCExportFileFormat() = default;
  virtual ~CABCExportFileFormat() = default;
  CABCExportFileFormat(const CABCExportFileFormat&) = delete;
  CABCExportFileFormat& operator=(const CABCExportFileFormat&) = delete;

  // All files of the export.
  virtual void Export(CExporter& exporter, const NSLumStoreSupport::TFileLocation& target,
                      CSniporaLengthyOperation& operation) = 0;

  void SetNoteRange(std::uint8_t firstNote, std::int32_t count);
  bool HasNoteRange() const { return fNoteRangeSet; }
  std::uint8_t GetFirstNote() const { return fFirstNote; }
  std::int32_t GetNoteCount() const { return fNoteCount; }

  // The first value added also becomes the current one.
  void AddSampleRate(std::int32_t rate);
  void AddBitDepth(std::int32_t depth);
  const std::vector<std::int32_t>& GetSampleRates() const { return fSampleRates; }
  const std::vector<std::int32_t>& GetBitDepths() const { return fBitDepths; }
  void SetSampleRate(std::int32_t rate) { fSampleRate = rate; }
  std::int32_t GetSampleRate() const { return fSampleRate; }
  void SetBitDepth(std::int32_t depth) { fBitDepth = depth; }
  std::int32_t GetBitDepth() const { return fBitDepth; }
  void SetAlsoMidi(bool alsoMidi) { fAlsoMidi = alsoMidi; }
  bool GetAlsoMidi() const { return fAlsoMidi; }

 protected:
  // The seven rates of the sound-file formats.
  void AddStandardSampleRates();

 private:
  bool fNoteRangeSet = false;
  std::uint8_t fFirstNote = 36;
  std::int32_t fNoteCount = 0;
  std::vector<std::int32_t> fSampleRates;
  std::vector<std::int32_t> fBitDepths;
  std::int32_t fSampleRate = 0;
  std::int32_t fBitDepth = 0;
  bool fAlsoMidi = true;
};

// A format that writes one sound file per output sample.
class CABCPureSoundFileFormat : public CABCExportFileFormat {
 public:
  virtual void ExportSlice(CExporter& exporter, std::int32_t index,
                           const NSLumStoreSupport::TFileLocation& location,
                           CSniporaLengthyOperation& operation) = 0;
};

// ---- Kind queries of the settings dialog and the window.

std::int32_t GetMaxSliceCountForExportKind(const NSLumShell::TFileTypeSpec& kind);
bool ExportKindNeedsSettings(const NSLumShell::TFileTypeSpec& kind);
std::vector<std::int32_t> GetBitDepthsForExportKind(const NSLumShell::TFileTypeSpec& kind);
std::vector<std::int32_t> GetSampleRatesForExportKind(const NSLumShell::TFileTypeSpec& kind);

// ---- Names of the files an export makes.

// The base with " " and the number index + 1 (at most 99999, at least three
// digits, grouped as the locale groups), the space dropped when the number
// takes half of maxLength or more, the base cut so the whole fits maxLength.
TUTF16String MakeNumberedName(const TUTF16String& base, std::int32_t index, std::int32_t maxLength);
// The location of file index of an export to target of kind exportKind,
// written as a file of kind fileKind. The composed name is kept whole: a
// target "Loop.take" gives "Loop.take 001", never a name cut at its last dot.
NSLumStoreSupport::TFileLocation MakeSliceFileLocation(const NSLumStoreSupport::TFileLocation& target,
                                                       const NSLumShell::TFileTypeSpec& exportKind,
                                                       std::int32_t index,
                                                       const NSLumShell::TFileTypeSpec& fileKind,
                                                       std::int32_t maxLength, bool addExtension);
// The MIDI file beside an audio export: "Loop.aif" gives "Loop.mid",
// "Loop.take" gives "Loop.take.mid".
NSLumStoreSupport::TFileLocation MakeMidiFileLocation(const NSLumStoreSupport::TFileLocation& target,
                                                      const NSLumShell::TFileTypeSpec& kind);
// False when nothing is there; else asks (cancel raises XAbort "user aborted
// in replace dialog", replace all answers true, replace this one false).
bool ConfirmReplace(const NSLumStoreSupport::TFileLocation& location);

// Inside a catch handler: the alert of the exception being handled, from
// the family at firstAlert, with the file's name. XAbort shows nothing; a
// full medium that is not a disk gets the family's first alert. With the
// general alerts, a memory failure and an exception of no standard class get
// the unnamed out-of-memory and unexpected-failure alerts.
void ShowExportFailure(std::uint16_t firstAlert, const TUTF16String& fileName, bool withGeneralAlerts);

// The export front end around a prepared renderer, which the caller keeps
// alive for the call.
class CFileExporter {
 public:
  explicit CFileExporter(CExporter& exporter) : fExporter(exporter) {}
  virtual ~CFileExporter() = default;
  CFileExporter(const CFileExporter&) = delete;
  CFileExporter& operator=(const CFileExporter&) = delete;

  // Failures end in alerts; the call returns normally.
  void Export(const NSLumStoreSupport::TFileLocation& target, const NSLumShell::TFileTypeSpec& kind,
              std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidi);

  void ExportAudio(const NSLumStoreSupport::TFileLocation& target, const NSLumShell::TFileTypeSpec& kind,
                   std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidi);
  void ExportMidiFile(const NSLumStoreSupport::TFileLocation& location, std::uint8_t firstNote,
                      std::int32_t count, bool limit);
  void ExportMidiBesideAudio(const NSLumStoreSupport::TFileLocation& target,
                             const NSLumShell::TFileTypeSpec& kind, const CABCExportFileFormat& format);

 private:
  CExporter& fExporter;
};

// The exported-file life: a file that takes the place of any file of that
// name only when the writer returns, written through a medium.
template <class TWrite>
void WriteExportedFile(const NSLumStoreSupport::TFileLocation& location, std::uint32_t macFileType,
                       TWrite&& write) {
  const NSLumStoreSupport::TDirSpecRef folder = location.GetFolder();
  const NSLumStoreSupport::TWriteFileRef file =
      NSLumStoreSupport::CreateFileForWriting(*folder, location.GetName(), kSniporaCreatorCode, macFileType);
  {
    NSLumStoreSupport::CMediaBridge bridge(*file->GetReadStream(), *file->GetWriteStream());
    write(static_cast<NSCorvane::CMedia&>(bridge));
  }
  NSLumStoreSupport::CommitFile(*file);
}

}  // namespace NSSnipora
