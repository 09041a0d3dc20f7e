// The export hand-over of the document window: the save-as dialog's choice
// is kept, and message 1234 with the document's number brings the
// application back to this window, which then opens the export settings.
// Until the settings dialog exists the request is counted and the kept
// choice dropped.
#include "document/actions/DocumentActions.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "mainwindow/SniporaWindow.h"

namespace NSSnipora {

NSLumShell::TResult CSniporaWindow::OnSave(const char* utf8Path, const NSLumShell::TSaveAsFileKind& kind) {
  if (utf8Path == nullptr) return NSLumShell::kInvalidArgument;
  try {
    fPendingExportTarget = std::string(utf8Path);
    fPendingExportKind = kind;
    const auto number = static_cast<std::uintptr_t>(fDocumentNumber);
    return NSLumShellUtils::GetLumShell().PostMessage(NSLumShell::kMessageExportDocument,
                                                      reinterpret_cast<void*>(number));
  } catch (...) {
    return NSLumShellUtils::TranslateExceptionToLumShellCode();
  }
}

NSLumShell::TResult CSniporaWindow::OnCancel() {
  fPendingExportTarget.reset();
  fPendingExportKind = NSLumShell::TSaveAsFileKind{};
  return NSLumShell::kOK;
}

void CSniporaWindow::OpenExportSettingsDialog() {
  ++fExportSettingsRequests;
  fPendingExportTarget.reset();
  fPendingExportKind = NSLumShell::TSaveAsFileKind{};
}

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
