/*
 * Runs an export from the chosen kind to the finished files, and holds the naming, replace and
 * failure helpers that formats call. CFileExporter::Export sends the MIDI kind to ExportMidiFile
 * and other kinds to ExportAudio, which creates the format, hands it the settings, lets it write
 * its files under the progress window and then adds the MIDI file if wanted. Cancelling travels as
 * XAbort and shares the path of real failures: both end in ShowExportFailure, which stays silent
 * for the first and picks an alert for the second.
 */
#include "document/export/ExportFramework.h"

#include <algorithm>
#include <memory>
#include <new>

#include "document/export/AKPExport.h"
#include "document/export/MIDIExport.h"
#include "document/export/SoundFileExport.h"
#include "document/export/SoundFontExport.h"
#include "document/lengthy/SniporaLengthyOperation.h"
#include "engine/Exporter.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora {
namespace {

using NSLumShell::TFileTypeSpec;
using NSLumStoreSupport::TFileLocation;

// The two highest rates must stay last, because GetSampleRatesForExportKind cuts them off by
// position.
constexpr std::int32_t kStandardRates[] = {11025, 22050, 32000, 44100, 48000, 88200, 96000};

bool IsKind(const TFileTypeSpec& kind, const TFileTypeSpec& other) {
  return NSLumStoreSupport::FileTypesMatch(kind, other);
}

bool IsOneOfExtensions(const TFileTypeSpec& kind, const TUTF16String& extension) {
  for (const TUTF16String& entry : NSLumStoreSupport::SplitExtensionList(kind))
    if (NSTextPackageUtils::CompareUTF16IgnoringCase(entry, extension) == NSTextPackageUtils::kCompareEqual)
      return true;
  return false;
}

void ShowNamedAlert(std::uint16_t alert, const TUTF16String& fileName) {
  NSLumShellUtils::ShowAlertWithParameter(NSCorvane::MakeAlertResourceID(129, alert), fileName, 0);
}

[[noreturn]] void RaiseAbort(const char* message) { NSVorlith::RaiseWithMessage<NSVorlith::XAbort>(message); }

// The MIDI kind has no format here, since Export routes it to ExportMidiFile. A kind that matches
// none raises a logic_error, which ExportAudio reports with the first alert of its family.
std::unique_ptr<CABCExportFileFormat> CreateFormatOfKind(const TFileTypeSpec& kind) {
  if (IsKind(kind, GetAIFFFileType())) return std::make_unique<CAIFFFileFormat>();
  if (IsKind(kind, GetWAVEFileType())) return std::make_unique<CWAVFileFormat>();
  if (IsKind(kind, GetSoundFontFileType())) return std::make_unique<CSoundFontFileFormat>();
  if (IsKind(kind, GetAKPFileType())) return std::make_unique<CAKPFileFormat>();
  NSVorlith::RaiseWithMessage<std::logic_error>("");
}

}  // namespace

// ---- The format base.

void CABCExportFileFormat::SetNoteRange(std::uint8_t firstNote, std::int32_t count) {
  fNoteRangeSet = true;
  fFirstNote = firstNote;
  fNoteCount = count;
}

void CABCExportFileFormat::AddSampleRate(std::int32_t rate) {
  // Tested before the push, while an empty list still marks the first value.
  // AddStandardSampleRates on a new format therefore leaves 11025 as the current rate.
  if (fSampleRates.empty()) fSampleRate = rate;
  fSampleRates.push_back(rate);
}

void CABCExportFileFormat::AddBitDepth(std::int32_t depth) {
  if (fBitDepths.empty()) fBitDepth = depth;
  fBitDepths.push_back(depth);
}

void CABCExportFileFormat::AddStandardSampleRates() {
  for (std::int32_t rate : kStandardRates) AddSampleRate(rate);
}

// ---- Kind queries.

std::int32_t GetMaxSliceCountForExportKind(const TFileTypeSpec& kind) {
  if (IsKind(kind, GetSoundFontFileType())) return kSoundFontMaxSlices;
  if (IsKind(kind, GetAKPFileType())) return kAKPMaxSlices;
  return 0;
}

bool ExportKindNeedsSettings(const TFileTypeSpec& kind) { return !IsKind(kind, GetMIDIFileType()); }

std::vector<std::int32_t> GetBitDepthsForExportKind(const TFileTypeSpec& kind) {
  std::vector<std::int32_t> depths{16};
  if (!IsKind(kind, GetSoundFontFileType()) && !IsKind(kind, GetAKPFileType())) depths.push_back(24);
  return depths;
}

std::vector<std::int32_t> GetSampleRatesForExportKind(const TFileTypeSpec& kind) {
  // Starts with the five rates up to 48000, which is all the AKP kind gets.
  std::vector<std::int32_t> rates(std::begin(kStandardRates), std::end(kStandardRates) - 2);
  if (!IsKind(kind, GetAKPFileType())) rates.insert(rates.end(), {88200, 96000});
  return rates;
}

// ---- Names.

TUTF16String MakeNumberedName(const TUTF16String& base, std::int32_t index, std::int32_t maxLength) {
  // Widened before adding 1, so the largest index cannot overflow.
  const std::int64_t number = std::clamp<std::int64_t>(std::int64_t{index} + 1, 1, 99999);
  // Appended rather than prepended: GCC 12 at -O3 warns falsely (-Wrestrict)
  // about the insert that `u" " + string` makes.
  TUTF16String suffix(u" ");
  suffix += NSCorvane::PadLeft(
      NSTextPackageUtils::FormatLocalizedInt64(number, NSTextPackageUtils::kUseGroupingSeparators), 3, u'0');
  // With a maxLength of 31 the half is 15 and " 001" keeps its space; with 8 the half is 4, and
  // the space goes.
  if (maxLength / 2 <= static_cast<std::int32_t>(suffix.size())) suffix.erase(0, 1);
  // Kept at 0 or more, because a negative room would turn into a huge size_t and substr would
  // return the whole base. For a base of 40 units, a limit of 31 and " 001", the room is 27.
  const std::int32_t room = std::max<std::int32_t>(0, maxLength - static_cast<std::int32_t>(suffix.size()));
  TUTF16String cut = base.substr(0, static_cast<std::size_t>(room));
  // Half a surrogate pair names no file.
  if (cut.size() < base.size() && !cut.empty() && cut.back() >= 0xD800 && cut.back() <= 0xDBFF)
    cut.pop_back();
  return cut + suffix;
}

TFileLocation MakeSliceFileLocation(const TFileLocation& target, const TFileTypeSpec& exportKind,
                                    std::int32_t index, const TFileTypeSpec& fileKind, std::int32_t maxLength,
                                    bool addExtension) {
  auto [base, extension] = NSLumStoreSupport::SplitFileName(target.GetName());
  TUTF16String chosen;
  if (extension.empty()) {
    if (addExtension) chosen = NSLumStoreSupport::GetFirstExtension(fileKind);
  } else if (IsOneOfExtensions(exportKind, extension)) {
    // The target's own spelling of the extension survives only when the files are of the exported
    // kind. WAVE files of an AKP export take the first WAVE extension instead, whatever
    // addExtension says.
    chosen = IsKind(exportKind, fileKind) ? extension : NSLumStoreSupport::GetFirstExtension(fileKind);
  } else {
    // An extension foreign to the export kind counts as part of the name and is put back before
    // numbering.
    base += extension;
    if (addExtension) chosen = NSLumStoreSupport::GetFirstExtension(fileKind);
  }
  // maxLength bounds the numbered name alone; the extension comes on top of it.
  return TFileLocation(*target.GetFolder(), MakeNumberedName(base, index, maxLength) + chosen);
}

TFileLocation MakeMidiFileLocation(const TFileLocation& target, const TFileTypeSpec& kind) {
  auto [base, extension] = NSLumStoreSupport::SplitFileName(target.GetName());
  if (!IsOneOfExtensions(kind, extension)) base += extension;
  return TFileLocation(*target.GetFolder(), base + NSLumStoreSupport::GetFirstExtension(GetMIDIFileType()));
}

bool ConfirmReplace(const TFileLocation& location) {
  if (!location.Exists()) return false;
  const std::int32_t answer = NSLumShellUtils::ShowAlertWithParameter(
      NSCorvane::MakeAlertResourceID(129, kReplaceFileAlert), location.GetName(), 0);
  // Unwinds through the running export, so no further file is written.
  if (answer == NSLumShellUtils::kAlertFirstButton) RaiseAbort("user aborted in replace dialog");
  return answer == NSLumShellUtils::kAlertSecondButton;
}

void ShowExportFailure(std::uint16_t firstAlert, const TUTF16String& fileName, bool withGeneralAlerts) {
  // Rethrows the exception being handled to sort it by type; called outside a handler, this would
  // terminate the program. The handler for bad_alloc has to stand before the one for
  // std::exception, its base class, or it would never be chosen.
  try {
    throw;
  } catch (const NSVorlith::XAbort&) {
  } catch (const NSVorlith::XOutOfSpace& e) {
    // For the family at 2110, a full disk gives 2111 and any other full medium 2110.
    const bool disk = NSVorlith::CExceptionBodyRef(e).HasTargetObjectType("disk");
    ShowNamedAlert(static_cast<std::uint16_t>(firstAlert + (disk ? 1 : 0)), fileName);
  } catch (const NSVorlith::XNotReady&) {
    ShowNamedAlert(static_cast<std::uint16_t>(firstAlert + 2), fileName);
  } catch (const NSVorlith::XCreate&) {
    ShowNamedAlert(static_cast<std::uint16_t>(firstAlert + 3), fileName);
  } catch (const std::bad_alloc&) {
    if (withGeneralAlerts)
      NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(129, kOutOfMemoryAlert), 0);
    else
      ShowNamedAlert(firstAlert, fileName);
  } catch (const std::exception&) {
    ShowNamedAlert(firstAlert, fileName);
  } catch (...) {
    if (withGeneralAlerts)
      NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(129, kUnexpectedFailureAlert), 0);
    else
      ShowNamedAlert(firstAlert, fileName);
  }
}

// ---- The front end.

void CFileExporter::Export(const TFileLocation& target, const TFileTypeSpec& kind, std::int32_t sampleRate,
                           std::int32_t bitDepth, bool alsoMidi) {
  const TUTF16String fileName = target.GetName();
  NSVorlith::CExceptionBodyScope scope;
  try {
    if (IsKind(kind, GetMIDIFileType()))
      ExportMidiFile(target, 36, fExporter.GetSampleCount(), true);
    else
      ExportAudio(target, kind, sampleRate, bitDepth, alsoMidi);
  } catch (const std::exception&) {
    // ExportAudio and ExportMidiFile report failures inside their own try blocks, so this handler
    // is left with what they throw outside them.
    ShowExportFailure(kExportFailureAlerts, fileName, false);
  }
}

void CFileExporter::ExportAudio(const TFileLocation& target, const TFileTypeSpec& kind,
                                std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidi) {
  NSVorlith::CExceptionBodyScope scope;
  const TUTF16String fileName = target.GetName();
  try {
    std::unique_ptr<CABCExportFileFormat> format = CreateFormatOfKind(kind);
    format->SetSampleRate(sampleRate);
    format->SetBitDepth(bitDepth);
    format->SetAlsoMidi(alsoMidi);
    fExporter.SetOutputSampleRate(sampleRate);
    {
      // The block ends the operation before the MIDI step, which may ask questions of its own.
      CSniporaLengthyOperation operation(u"Export", true);
      operation.SetMessage(NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 21)));
      format->Export(fExporter, target, operation);
      operation.Finish();
    }
    if (format->GetAlsoMidi()) ExportMidiBesideAudio(target, kind, *format);
  } catch (...) {
    // Files written before the failure stay.
    ShowExportFailure(kExportFailureAlerts, fileName, false);
  }
}

void CFileExporter::ExportMidiBesideAudio(const TFileLocation& target, const TFileTypeSpec& kind,
                                          const CABCExportFileFormat& format) {
  const TFileLocation location = MakeMidiFileLocation(target, kind);
  if (location.Exists()) {
    const std::int32_t answer = NSLumShellUtils::ShowAlertWithParameter(
        NSCorvane::MakeAlertResourceID(129, kReplaceMidiFileAlert), location.GetName(), 0);
    // Declining gives up the MIDI file only; the audio files are already written.
    if (answer == NSLumShellUtils::kAlertFirstButton) return;
  }
  // A format with a note range has already settled its keys, so no question is asked. An AKP
  // export of 120 samples at the default limit gives min(92, 120), thus 92 notes from 36. Other
  // formats offer all samples and let ExportMidiFile ask.
  if (format.HasNoteRange())
    ExportMidiFile(location, format.GetFirstNote(),
                   std::min(format.GetNoteCount(), fExporter.GetSampleCount()), false);
  else
    ExportMidiFile(location, 36, fExporter.GetSampleCount(), true);
}

void CFileExporter::ExportMidiFile(const TFileLocation& location, std::uint8_t firstNote, std::int32_t count,
                                   bool limit) {
  NSVorlith::CExceptionBodyScope scope;
  TUTF16String fileName;
  try {
    fileName = location.GetName();
    // The notes from firstNote up to 127: 92 for 36, and 128 for 0, which still fits the cast.
    const std::int32_t available = static_cast<std::uint8_t>(128 - firstNote);
    if (limit && available < count) {
      const auto text = [](std::int64_t value) {
        return NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators);
      };
      const std::int32_t answer =
          NSLumShellUtils::ShowAlertWithParameters(NSCorvane::MakeAlertResourceID(129, kTooManySlicesAlert),
                                                   {text(count), text(available), text(available)}, 0);
      // Only the first button goes on with a shortened file. Any other answer ends in the handler
      // below as an XAbort, with no file and no alert.
      if (answer != NSLumShellUtils::kAlertFirstButton) RaiseAbort("too many slices");
    }
    // Applies without the question too, so no note passes 127.
    count = std::min(count, available);
    WriteExportedFile(location, GetMIDIFileType().macFileType, [&](NSCorvane::CMedia& medium) {
      WriteSliceMidiFile(fExporter, medium, firstNote, count, 960, fileName);
    });
  } catch (...) {
    // Nothing thrown in the try leaves this method, so a failed MIDI file does not turn a finished
    // audio export into a failure.
    ShowExportFailure(kExportFailureAlerts, fileName, true);
  }
}

}  // namespace NSSnipora
