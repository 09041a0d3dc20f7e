/*
 * Turns commands into calls on a document. The transport functions pass straight through, while
 * the tool and ruler setters change a copy of the attributes and apply it outside the undo
 * history. Copy Loop renders the loop into memory media and gives the shell a supplier, which
 * hands out one reader per request, so the media must outlive the command. Copy Loop and export
 * both settle the loop length first, and export also needs the window finder to be set beforehand.
 * Exceptions become result codes where the shell calls in.
 */
#include "document/actions/DocumentActions.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "document/DocumentChanges.h"
#include "document/DocumentUndoableAK.h"
#include "document/SniporaDocument.h"
#include "document/export/ExportFramework.h"
#include "document/export/MIDIExport.h"
#include "document/export/SoundFileExport.h"
#include "document/lengthy/SniporaLengthyOperation.h"
#include "document/preferences/Preferences.h"
#include "document/soundfiles/FileKinds.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/corvane/sound/LumWaveUtils.h"
#include "foundation/resources/ResourceID.h"
#include "foundation/undo/UndoPackage.h"
#include "foundation/vorlith/Vorlith.h"

namespace NSSnipora::NSDocumentAK {
namespace {

// The change runs inside a transaction that the document applies without recording it, so
// listeners hear of it but there is nothing to undo.
void ApplyAttributes(CSniporaDocument& document, const TDocumentViewAndEditAttributes& attributes) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CDocumentViewAndEditAttributesChange(document, attributes));
  document.ApplyChangesWithoutUndo(transaction);
}

// Compares the characters, not the pointers. The null test has to come first, because a string
// view cannot be built from a null pointer.
bool SameName(const char16_t* name, const char16_t* flavour) {
  return name != nullptr && std::u16string_view(name) == std::u16string_view(flavour);
}

constexpr std::int32_t kCopyBlockFrames = 4096;

// Stays null until the main windows register a finder; FindWindowOfDocument treats null as no
// window at all.
TDocumentWindowFinder gWindowFinder = nullptr;

NSLumShell::TSaveAsFileKind ToSaveAsKind(const TExportFileKind& kind) {
  NSLumShell::TSaveAsFileKind entry;
  // Clears the whole record first, so that whatever the copies below don't fill is zero.
  std::memset(&entry, 0, sizeof entry);
  std::copy(std::begin(kind.fDisplayName), std::end(kind.fDisplayName), entry.displayName);
  std::copy(std::begin(kind.fExtensions), std::end(kind.fExtensions), entry.extensions);
  entry.macFileType = kind.fMacFileType;
  return entry;
}

// The loop's frames as a WAVE file in the medium.
void WriteLoopWave(const CSniporaDocument& document, NSCorvane::COwnedMemoryMedia& medium,
                   CSniporaLengthyOperation& operation) {
  const CABCWaveSample& sample = document.GetWaveSample();
  const std::int32_t start = document.GetLoopStart();
  // A loop end before its start counts as an empty loop: the copying below is skipped and just the
  // writer's own output remains.
  const std::int32_t length = std::max(0, document.GetLoopEnd() - start);
  const bool stereo = sample.IsStereo();

  NSLumWave::TFormatRecord format{};
  format.channels = stereo ? 2 : 1;
  // Two depths are written: a sample of 24 bits or more becomes 24, anything lower becomes 16.
  format.bitsPerSample = sample.GetBitDepth() >= 24 ? 24 : 16;
  format.sampleRate = static_cast<std::int32_t>(sample.GetSampleRate());
  format.frameCount = 0;
  format.loopKind = NSLumWave::kLoopForward;
  format.loopDirection = NSLumWave::kDirectionForward;
  // Loop points count from the first frame written, not from the start of the sample: a loop from
  // 4410 to 40000 becomes 0 to 35590.
  format.loopStartFrame = 0;
  format.loopEndFrame = length;
  format.instrumentPresent = 1;
  format.rootKey = 60;
  format.highKey = 127;

  NSLumWaveUtils::CCMediaByteWriter bytes(&medium);
  const TWaveWriterRef writer = OpenWaveWriter(bytes, format, document.GetPreviewTempo());

  // Room for one block of interleaved floats: 4096 for mono, 8192 for stereo.
  std::vector<float> buffer(static_cast<std::size_t>(kCopyBlockFrames) * (stereo ? 2 : 1));
  for (std::int32_t done = 0; done < length; done += kCopyBlockFrames) {
    // Progress runs in thousandths. For 10000 frames the blocks start at 0, 4096 and 8192 and
    // report 0, 409 and 819. The product is formed in 64 bits because it passes the 32-bit range
    // after about 2.1 million frames. An empty loop doesn't get here, so the division has no zero
    // divisor.
    operation.SetProgress(static_cast<std::int32_t>(std::int64_t{done} * 1000 / length));
    // Checked before each block, so a stop takes effect within one block; the exception unwinds to
    // CopyLoop, which ends quietly.
    if (operation.IsStopRequested()) NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("user cancelled");
    const std::int32_t count = std::min(kCopyBlockFrames, length - done);
    if (stereo)
      sample.Get24BitFloatStereoFrames(start + done, count, buffer.data());
    else
      sample.Get24BitFloatFrames(start + done, count, buffer.data(), 1);
    // The library takes at most its own block at a time.
    for (std::int32_t part = 0; part < count; part += NSLumWave::kMaxWriteFrames) {
      // n counts frames, but the buffer is indexed in floats, hence the factor of two for stereo
      // in the offset below.
      const std::int32_t n = std::min(NSLumWave::kMaxWriteFrames, count - part);
      NSLumWaveUtils::ThrowIfLumWaveError(
          writer->WriteFrames(n, buffer.data() + static_cast<std::size_t>(part) * (stereo ? 2 : 1)));
    }
  }
  NSLumWaveUtils::ThrowIfLumWaveError(writer->Finish());
}

}  // namespace

NSLumShell::TClipboardFlavour MakeFlavour(const char16_t* name) {
  NSLumShell::TClipboardFlavour flavour;
  std::memset(&flavour, 0, sizeof flavour);
  // Cuts a long name one unit short of the field, so the cleared last unit remains as the
  // terminator.
  const std::size_t length =
      std::min(std::char_traits<char16_t>::length(name), NSLumShell::kClipboardFlavourUnits - 1);
  std::copy_n(name, length, flavour.name);
  return flavour;
}

// There is no result code to return here, so a medium that fails to tell its size counts as having
// no data.
bool CDataReader::HasData() {
  try {
    return fMedia && fMedia->GetSize() > 0;
  } catch (...) {
    return false;
  }
}

// A missing medium is a valid answer of size 0, whereas ReadBytes treats it as an error.
NSLumShell::TResult CDataReader::GetSize(std::int64_t* outSize) {
  NSVorlith::CExceptionBodyScope scope;
  try {
    *outSize = fMedia ? fMedia->GetSize() : 0;
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

NSLumShell::TResult CDataReader::ReadBytes(std::int64_t offset, std::int64_t length, void* destination) {
  NSVorlith::CExceptionBodyScope scope;
  try {
    if (!fMedia) NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>("no data");
    fMedia->ReadAt(offset, length, destination);
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

// Names must match exactly. A known flavour without a medium still gets a reader and kOK, and that
// reader then reports no data; an unknown name gets null and kLogicError.
NSLumShell::IData* CLoopDataSupplier::GetData(const char16_t* flavourName, NSLumShell::TResult* outResult) {
  NSVorlith::CExceptionBodyScope scope;
  try {
    std::shared_ptr<NSCorvane::CMedia> medium;
    if (SameName(flavourName, u"MIDI"))
      medium = fMidi;
    else if (SameName(flavourName, u"WAVE"))
      medium = fWave;
    else if (SameName(flavourName, u"QLP2"))
      medium = fThird;
    else {
      *outResult = NSLumShell::kLogicError;
      return nullptr;
    }
    NSLumShell::IData* reader = new CDataReader(std::move(medium));
    *outResult = NSLumShell::kOK;
    return reader;
  } catch (...) {
    *outResult = NSLumShellUtils::TranslateExceptionToLumShellCode();
    return nullptr;
  }
}

void SetEditTool(CSniporaDocument& document, std::int32_t tool) {
  // Returning early keeps listeners from being told about a change that isn't one.
  if (tool == document.GetEditTool()) return;
  TDocumentViewAndEditAttributes attributes = document.GetViewAndEditAttributes();
  attributes.SetEditTool(tool);
  ApplyAttributes(document, attributes);
}

void SetRulerUnit(CSniporaDocument& document, std::int32_t unit) {
  // Tested before the length check, so choosing the current unit again doesn't ask for a loop
  // length.
  if (unit == document.GetRulerUnit()) return;
  if (unit == kRulerUnitBarsAndBeats && !NSDocumentUndoableAK::EnsureLoopLength(document))
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("cannot switch to beats without a loop length");
  // Copied after the length check, so the attributes are those in force once that check is done.
  TDocumentViewAndEditAttributes attributes = document.GetViewAndEditAttributes();
  attributes.SetRulerUnit(unit);
  ApplyAttributes(document, attributes);
}

void MovePlayPositionToLoopEnd(CSniporaDocument& document) { document.MovePlayPositionToLoopEnd(); }
void MovePlayPositionToLoopStart(CSniporaDocument& document) { document.MovePlayPositionToLoopStart(); }
void MovePlayPositionToNextSlice(CSniporaDocument& document) { document.MovePlayPositionToNextSlice(); }
void MovePlayPositionToPreviousSlice(CSniporaDocument& document) {
  document.MovePlayPositionToPreviousSlice();
}
void Stop(CSniporaDocument& document) { document.Stop(); }
void PlayPreviousSlice(CSniporaDocument& document) { document.PlayPreviousSlice(); }
void PlayNextSlice(CSniporaDocument& document) { document.PlayNextSlice(); }
void PlayCurrentSlice(CSniporaDocument& document) { document.PlayCurrentSlice(); }
void PlayLoop(CSniporaDocument& document) { document.PlayLoop(); }

void CopyLoop(CSniporaDocument& document) {
  // Stands outside the try block: the caller receives this XSilentAbort, while a stop during the
  // copy is absorbed below.
  if (!NSDocumentUndoableAK::EnsureLoopLength(document))
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("use aborted specify length dialog");
  try {
    NSLumShellUtils::CBusyCursor busy;
    auto midi = std::make_shared<NSCorvane::COwnedMemoryMedia>(1024);
    auto wave = std::make_shared<NSCorvane::COwnedMemoryMedia>(1024);
    // Without slices to export the MIDI medium stays empty, yet its flavour is still offered
    // beside the WAVE data.
    if (document.GetExportSliceCount() > 0) {
      std::optional<CExporter> exporter;
      document.ConstructExporter(exporter);
      // The note count is capped: 120 slices give 92 notes, 10 slices give 10.
      WriteSliceMidiFile(*exporter, *midi, 36, std::min(exporter->GetSampleCount(), kCopyLoopMaxNotes), 960,
                         document.GetName());
    }
    CSniporaLengthyOperation operation(u"Copy Loop", true);
    operation.SetMessage(NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 22)));
    WriteLoopWave(document, *wave, operation);

    // The clipboard is first touched here, when both media are complete, so a stop or an error
    // while writing leaves the earlier contents in place. The supplier shares ownership of the
    // media, which keeps them alive after this function returns.
    const NSLumShell::TClipboardFlavour flavours[] = {MakeFlavour(u"MIDI"), MakeFlavour(u"WAVE")};
    // The shell owns the supplier from the call on, whatever it answers.
    NSLumShellUtils::CheckLumShellResult(
        NSLumShellUtils::GetLumShell().SetClipboard(flavours, 2, new CLoopDataSupplier(midi, wave, nullptr)));
    NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().InvalidateCommandStatus());
    operation.Finish();
  } catch (const NSVorlith::XAbort&) {
    // Stop: the clipboard keeps what it held.
  }
}

void SetDocumentWindowFinder(TDocumentWindowFinder finder) { gWindowFinder = finder; }

// The reference is reset first, so nothing from an earlier lookup survives. A finder's yes without
// a listener still counts as not found, since nobody could hear the dialog's answer; a missing
// dialog parent is accepted.
bool FindWindowOfDocument(const CSniporaDocument& document, TDocumentWindowRef& window) {
  window = TDocumentWindowRef();
  return gWindowFinder != nullptr && gWindowFinder(document, window) && window.fSaveAsListener != nullptr;
}

void BeginExport(CSniporaDocument& document) {
  if (!NSDocumentUndoableAK::EnsureLoopLength(document))
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("use aborted specify length dialog");
  // Checked after the loop length is settled and before the dialog, so the user isn't asked for a
  // file name in vain.
  if (document.GetExportSliceCount() <= 0) {
    NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(129, kNothingToExportAlert), 0);
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("nothing to export");
  }
  // The document's extension is replaced by the one from the preferences: with ".mid" there,
  // "Loop.ql2" is offered as "Loop.mid".
  const TUTF16String defaultName =
      NSLumStoreSupport::SplitFileName(document.GetName()).first + GetPreferences().GetMIDIFileExtension();
  std::vector<NSLumShell::TSaveAsFileKind> kinds;
  for (const TExportFileKind& kind : GetExportFileKinds()) kinds.push_back(ToSaveAsKind(kind));
  TDocumentWindowRef window;
  if (!FindWindowOfDocument(document, window))
    NSVorlith::RaiseWithMessage<NSVorlith::XIllegalCallSequence>("no window of the document");
  const TUTF16String prompt = NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(129, 12));
  NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().RunSaveAsDialog(
      window.fSaveAsListener, kExportSaveAsDialogKey, kExportSaveAsDialogCode, window.fDialogParent, 0,
      defaultName.c_str(), kinds.data(), static_cast<std::int32_t>(kinds.size()), prompt.c_str()));
}

}  // namespace NSSnipora::NSDocumentAK
