// The document window's menus, commands and keys. Until the window's own
// commands are built the application's menus stay as they are and every
// command and key goes on to the application; keys typed into the toolbar's
// text field stay the field's.
#include "mainwindow/SniporaWindow.h"

#include "document/DocumentUndoableAK.h"
#include "mainwindow/waveform/WaveformDisplayGroupView.h"

namespace NSSnipora {

bool CSniporaWindow::KeyDown(const NSLumShell::TKeyEvent&) { return false; }

void CSniporaWindow::UpdateMenus(NSLumShell::IMenuBar*) {}

// The waveform editor's context menus send these.
bool CSniporaWindow::Command(const NSLumShell::TCommandEvent& event) {
  CSniporaDocument& document = *fDocument;
  switch (event.commandID) {
    case kCommandZoomAll: fWaveformDisplayGroup->ZoomAll(); return true;
    case kCommandZoomToLoop: fWaveformDisplayGroup->ZoomToLoop(); return true;
    case kCommandLockSlices: NSDocumentUndoableAK::SetSelectedSlicesLocked(document, true); break;
    case kCommandUnlockSlices: NSDocumentUndoableAK::SetSelectedSlicesLocked(document, false); break;
    case kCommandMuteSlices: NSDocumentUndoableAK::SetSelectedSlicesMuted(document, true); break;
    case kCommandUnmuteSlices: NSDocumentUndoableAK::SetSelectedSlicesMuted(document, false); break;
    case kCommandDeleteSlices: NSDocumentUndoableAK::DeleteSelectedSlices(document); break;
    default: return false;
  }
  NSDocumentUndoableAK::CloseUndoStep(document);
  return true;
}

}  // namespace NSSnipora
