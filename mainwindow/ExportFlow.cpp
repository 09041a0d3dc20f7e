// The export from the document window. The save-as dialog's answer is
// checked against the kind's slice limit; a MIDI file is written at once,
// while an audio kind keeps the chosen file and kind and posts message 1234
// with the document's number. The application finds this window by that
// number and opens the export settings, whose OK exports under the renderer
// lock.
#include "app/ApplicationResourceIDs.h"
#include "app/dialogs/ExportSettingsDialog.h"
#include "document/actions/DocumentActions.h"
#include "document/export/ExportFramework.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"
#include "mainwindow/SniporaWindow.h"

#include <algorithm>
#include <optional>

namespace NSSnipora {

namespace {

NSLumShell::TFileTypeSpec ToFileType(const NSLumShell::TSaveAsFileKind& kind) {
  NSLumShell::TFileTypeSpec type{};
  constexpr std::size_t kUnits = 1024;
  std::size_t length = 0;
  while (length < kUnits && kind.extensions[length] != 0) ++length;
  std::copy(kind.extensions, kind.extensions + length, type.extensions);
  type.extensions[length] = 0;
  type.macFileType = static_cast<std::uint32_t>(kind.macFileType);
  return type;
}

TUTF16String Grouped(std::int64_t value) {
  return NSTextPackageUtils::FormatLocalizedInt64(value, NSTextPackageUtils::kUseGroupingSeparators);
}

void ExportDocument(const CSniporaDocument& document, const NSLumStoreSupport::TFileLocation& target,
                    const NSLumShell::TFileTypeSpec& type, std::int32_t sampleRate, std::int32_t bitDepth,
                    bool alsoMidi) {
  std::optional<CExporter> exporter;
  document.ConstructExporter(exporter);
  CFileExporter(*exporter).Export(target, type, sampleRate, bitDepth, alsoMidi);
}

// The settings dialog answers after its run returned, when the window may
// have closed (a quit): the answer goes to the window of the document's
// number, if it is still open.
class CExportSettingsRelay final : public IExportSettingsDialogHandler {
 public:
  void OnExportSettingsOK(std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidiFile) override {
    if (CSniporaWindow* window = FindWindowOfDocumentNumber(fDocumentNumber))
      window->OnExportSettingsOK(sampleRate, bitDepth, alsoMidiFile);
  }
  void OnExportSettingsCancel() override {
    if (CSniporaWindow* window = FindWindowOfDocumentNumber(fDocumentNumber))
      window->OnExportSettingsCancel();
  }
  std::uint64_t fDocumentNumber = 0;
};

// One settings dialog at a time: it is modal.
CExportSettingsRelay& GetExportSettingsRelay() {
  static CExportSettingsRelay relay;
  return relay;
}

}  // namespace

NSLumShell::TResult CSniporaWindow::OnSave(const char* utf8Path, const NSLumShell::TSaveAsFileKind& kind) {
  if (utf8Path == nullptr) return NSLumShell::kInvalidArgument;
  try {
    NSVorlith::CExceptionBodyScope scope;
    const NSLumShell::TFileTypeSpec type = ToFileType(kind);
    const std::int32_t limit = GetMaxSliceCountForExportKind(type);
    const std::int32_t count = fDocument->GetExportSliceCount();
    if (limit > 0 && limit < count) {
      const std::int32_t answer = NSLumShellUtils::ShowAlertWithParameters(
          GetApplicationAlertID(2204), {Grouped(count), Grouped(limit), Grouped(limit)}, 0);
      if (answer != NSLumShellUtils::kAlertFirstButton)
        NSVorlith::RaiseWithMessage<NSVorlith::XAbort>("too many slices");
    }
    if (ExportKindNeedsSettings(type)) {
      fPendingExportKind = type;
      fPendingExportTarget = std::make_unique<NSLumStoreSupport::TFileLocation>(std::string(utf8Path));
      const auto number = static_cast<std::uintptr_t>(fDocumentNumber);
      NSLumShellUtils::CheckLumShellResult(NSLumShellUtils::GetLumShell().PostMessage(
          NSLumShell::kMessageExportDocument, reinterpret_cast<void*>(number)));
    } else {
      ExportDocument(*fDocument, NSLumStoreSupport::TFileLocation(std::string(utf8Path)), type, 44100, 16,
                     true);
    }
    GetPreferences().SetLastExportExtension(NSLumStoreSupport::GetFirstExtension(type));
    return NSLumShell::kOK;
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

NSLumShell::TResult CSniporaWindow::OnCancel() { return NSLumShell::kOK; }

void CSniporaWindow::OpenExportSettingsDialog() {
  ++fExportSettingsRequests;
  // A second save answer posts a second message; the first dialog's answer
  // already took the one waiting choice.
  if (!fPendingExportTarget) return;
  CExportSettingsRelay& relay = GetExportSettingsRelay();
  relay.fDocumentNumber = fDocumentNumber;
  RunExportSettingsDialog(GetSampleRatesForExportKind(fPendingExportKind),
                          GetBitDepthsForExportKind(fPendingExportKind), GetDialogParent(), &relay);
}

void CSniporaWindow::OnExportSettingsOK(std::int32_t sampleRate, std::int32_t bitDepth, bool alsoMidiFile) {
  NSLumShellGlue::Responded([&] {
    if (!fPendingExportTarget) return;
    CAudioRendererLock lock;
    ExportDocument(*fDocument, *fPendingExportTarget, fPendingExportKind, sampleRate, bitDepth, alsoMidiFile);
    fPendingExportTarget.reset();
  });
}

void CSniporaWindow::OnExportSettingsCancel() { fPendingExportTarget.reset(); }

namespace {

bool FindDocumentWindow(const CSniporaDocument& document, NSDocumentAK::TDocumentWindowRef& window) {
  for (CSniporaWindow* open : GetSniporaWindows())
    if (&open->GetDocument() == &document) {
      window.fSaveAsListener = open;
      window.fDialogParent = open->GetDialogParent();
      return true;
    }
  return false;
}

}  // namespace

void InstallDocumentWindowFinder() { NSDocumentAK::SetDocumentWindowFinder(&FindDocumentWindow); }

}  // namespace NSSnipora
