// The document window's menus, commands and keys. Every answer is worked out
// from the document, the preferences and the shell at the time of the call;
// the window keeps no state of its own for them. Commands the window does not
// know go on to the application; keys typed into the toolbar's text field
// stay the field's.
#include <cstdint>
#include <vector>

#include "app/ApplicationResourceIDs.h"
#include "app/dialogs/ConvertSampleFormatDialog.h"
#include "app/dialogs/ConvertToMonoDialog.h"
#include "app/dialogs/LoopInformationDialog.h"
#include "document/DocumentUndoableAK.h"
#include "document/SampleOperations.h"
#include "document/actions/DocumentActions.h"
#include "engine/audio/AudioCardManager.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/MenuText.h"
#include "gui/glue/ShellMenus.h"
#include "gui/glue/ShellUtilities.h"
#include "mainwindow/SniporaWindow.h"
#include "mainwindow/waveform/WaveformDisplayGroupView.h"

namespace NSSnipora {
namespace {

// Menu commands of the document window.
enum : std::int32_t {
  // UpdateMenus looks menu items up by these ids and Command switches on them, so an id here must
  // be the one its item carries in the menu.
  kCommandExport = 20106,
  kCommandLoopInformation = 20108,
  kCommandInvertSelection = 20208,
  kCommandLockSelected = 20250,
  kCommandUnlockSelected = 20251,
  kCommandMuteSelected = 20252,
  kCommandUnmuteSelected = 20253,
  kCommandShowWholeSample = 20304,
  kCommandShowLoop = 20305,
  kCommandShowPlayPosition = 20306,
  kCommandFollowPlayback = 20308,
  kCommandWholeLoop = 20401,
  kCommandSilenceSelected = 20402,
  kCommandNormalize = 20403,
  kCommandConvertToMono = 20404,
  kCommandConvertSampleFormat = 20405,
  kCommandCropLoop = 20406,
  kCommandRemoveDC = 20407,
  kCommandAnalyzeAgain = 20408,
  kCommandAddSlicesAtGrid = 20409,
  kCommandCloseWindow = 50005,
  kCommandUndo = 50009,
  kCommandRedo = 50010,
  kCommandCopyLoop = 50012,
  kCommandDelete = 50014,
  kCommandSelectAll = 50015,
};

// Positions of the menus in the menu bar, as GetMenuItems and SetMenuItems take them. The text of
// a menu has a number of its own: the Edit menu stands at position 1, but its text is number 11.
constexpr std::int32_t kFileMenu = 0;
constexpr std::int32_t kEditMenu = 1;
constexpr std::int32_t kViewMenu = 2;
constexpr std::int32_t kProcessMenu = 3;
constexpr std::uint16_t kEditMenuText = 11;

// Values handed on to SetEditTool, paired with their keys in the table in KeyDown.
constexpr std::int32_t kToolArrow = 685;
constexpr std::int32_t kToolMute = 686;
constexpr std::int32_t kToolLock = 687;
constexpr std::int32_t kToolPen = 688;

// The title an item has in the menu texts, for an item whose title the
// window changes and must give back.
TUTF16String GetPlainEditMenuTitle(std::int32_t command) {
  // Loaded on the first call and kept. The titles come from the menu texts and not from the menu
  // bar, where UpdateMenus may already have put a step name in place of the plain title.
  static const std::vector<NSLumShell::TMenuItem> items =
      NSLumShellUtils::LoadMenus(NSCorvane::MakeMenuResourceID(kApplicationMenuGroup, kEditMenuText));
  // A negative index means the texts have no such command; the title is then empty.
  const int index = NSLumShellUtils::FindMenuItem(items, command);
  return index < 0 ? TUTF16String() : TUTF16String(items[static_cast<std::size_t>(index)].title);
}

// Puts the step name into the placeholder of the string resource, so the word order around the
// name stays with the text and not with the code.
TUTF16String FormatStepTitle(std::uint16_t string, const TUTF16String& stepName) {
  return NSTextPackageUtils::ReplacePlaceholders(
      NSLumShellUtils::GetResourceString(GetApplicationStringID(string)), {stepName});
}

// Undo and Redo name their step; with no step they are disabled and carry
// their plain title again, since the shell keeps an item's last state.
void UpdateStepItem(std::vector<NSLumShell::TMenuItem>& items, std::int32_t command, bool can,
                    std::uint16_t string, const TUTF16String& stepName) {
  // The enabled state and the title both hang on the same flag, so a disabled item can't keep the
  // name of a step that is gone.
  NSLumShellUtils::SetMenuItemEnabled(items, command, can);
  NSLumShellUtils::SetMenuItemTitle(items, command,
                                    can ? FormatStepTitle(string, stepName) : GetPlainEditMenuTitle(command));
}

// Builds a shortcut of one character plus the command modifier and lets the shell compare it with
// the event. The shell also says which modifier that is, so no key is fixed here.
bool IsCommandCharacterKey(const NSLumShell::TKeyEvent& event, char16_t character) {
  NSLumShell::ILumShell& shell = NSLumShellUtils::GetLumShell();
  NSLumShell::TShortcut shortcut{};
  shortcut.keyText[0] = character;
  shortcut.form = 0;
  NSLumShellUtils::CheckLumShellResult(
      shell.TranslateModifierCode(NSLumShell::kModifierCodeCommand, &shortcut.modifiers));
  std::int32_t matches = 0;
  NSLumShellUtils::CheckLumShellResult(shell.EventMatchesShortcut(event, shortcut, &matches));
  return matches != 0;
}

// Keypad keys are compared by key code, typed characters by IsCharKeyEvent. KeyDown needs the two
// apart: 7 on the keypad plays the previous slice, while the character 7 sets the sensitivity to
// 77.
bool IsKeypadKey(const NSLumShell::TKeyEvent& event, char16_t digit) {
  return NSLumShellUtils::IsKeyCodeEvent(event, digit);
}

}  // namespace

// With no focused view the keys belong to the waveform unless the toolbar's text field is being
// edited. Otherwise the walk goes up from the focused view, so a focus anywhere inside the
// waveform group counts, and one outside it ends at the root with false.
bool CSniporaWindow::IsWaveformKeyContext() const {
  const NSLumShellGlue::CABCView* focused = GetFocusedView();
  if (focused == nullptr) return !fWindowToolbar->IsTextFieldEditing();
  for (; focused != nullptr; focused = focused->GetParentView())
    if (focused == fWaveformDisplayGroup.get()) return true;
  return false;
}

bool CSniporaWindow::AcceptsPlainKeys() const {
  return NSLumShellGlue::GetWindowInputState(*this).textInput == 0;
}

// Asks for the input state itself, so the answer also holds for a caller that has not tested it as
// KeyDown does.
bool CSniporaWindow::CanStartPlayback() const {
  return AcceptsPlainKeys() && fDocument->HasPlayableSlices() && !GetAudioCardManager().IsPlaybackBlocked();
}

// The result tells whether the key was used up; false leaves it to others. The tests run in order
// and the first match returns, so the keypad and command keys must come before the plain
// characters at the end, which use some of the same digits and signs.
bool CSniporaWindow::KeyDown(const NSLumShell::TKeyEvent& event) {
  if (!AcceptsPlainKeys()) return false;
  CSniporaDocument& document = *fDocument;
  using NSLumShellUtils::IsCharKeyEvent;
  // The playback keys are used up even when playback can't start; only their action is left out.
  const bool playable = CanStartPlayback();

  if (IsKeypadKey(event, static_cast<char16_t>(NSLumShell::kKeyKeypadEnter))) {
    if (playable) NSDocumentAK::PlayLoop(document);
    return true;
  }
  if (IsCharKeyEvent(event, u' ')) {
    if (playable) {
      if (document.IsPlaying())
        NSDocumentAK::Stop(document);
      else
        NSDocumentAK::PlayLoop(document);
    }
    return true;
  }
  if (IsCharKeyEvent(event, static_cast<char16_t>(NSLumShell::kKeyUp)) || IsKeypadKey(event, u'8')) {
    // This test comes before the one for the focus: without playback the key is swallowed wherever
    // the focus is, with playback it is passed on when the focus lies outside the waveform.
    if (!playable) return true;
    if (!IsWaveformKeyContext()) return false;
    NSDocumentAK::PlayCurrentSlice(document);
    return true;
  }
  if (IsKeypadKey(event, u'7')) {
    if (playable) NSDocumentAK::PlayPreviousSlice(document);
    return true;
  }
  if (IsKeypadKey(event, u'9')) {
    if (playable) NSDocumentAK::PlayNextSlice(document);
    return true;
  }
  if (IsKeypadKey(event, u'0')) {
    if (playable) NSDocumentAK::Stop(document);
    return true;
  }
  struct TToolKey {
    char16_t digit, letter;
    std::int32_t tool;
  };
  static constexpr TToolKey kToolKeys[] = {
      {u'1', u'q', kToolArrow}, {u'2', u'w', kToolMute}, {u'3', u'e', kToolLock}, {u'4', u'r', kToolPen}};
  // The digit counts only with the command modifier, the letter without it. Command-2 and a plain
  // w both choose kToolMute; a plain 2 matches nothing here and goes on to set the sensitivity to
  // 22.
  for (const TToolKey& key : kToolKeys)
    if (IsCommandCharacterKey(event, key.digit) || IsCharKeyEvent(event, key.letter)) {
      NSDocumentAK::SetEditTool(document, key.tool);
      return true;
    }
  if (IsCommandCharacterKey(event, u'+')) {
    fWaveformDisplayGroup->ZoomIn();
    return true;
  }
  if (IsCommandCharacterKey(event, u'-')) {
    fWaveformDisplayGroup->ZoomOut();
    return true;
  }
  // 8 and 127 are the character codes for backspace and delete.
  if (IsCharKeyEvent(event, 8) || IsCharKeyEvent(event, 127)) {
    NSDocumentUndoableAK::DeleteSelectedSlices(document);
    return true;
  }
  if (IsCharKeyEvent(event, static_cast<char16_t>(NSLumShell::kKeyLeft)) || IsKeypadKey(event, u'4')) {
    // The arrows move the play position only while the waveform has the keys; elsewhere they go on
    // to the view that has the focus.
    if (!IsWaveformKeyContext()) return false;
    NSDocumentAK::MovePlayPositionToPreviousSlice(document);
    return true;
  }
  if (IsCharKeyEvent(event, static_cast<char16_t>(NSLumShell::kKeyRight)) || IsKeypadKey(event, u'6')) {
    if (!IsWaveformKeyContext()) return false;
    NSDocumentAK::MovePlayPositionToNextSlice(document);
    return true;
  }
  if (IsKeypadKey(event, u'1')) {
    NSDocumentAK::MovePlayPositionToLoopStart(document);
    return true;
  }
  if (IsKeypadKey(event, u'2')) {
    NSDocumentAK::MovePlayPositionToLoopEnd(document);
    return true;
  }
  // -1 stands for no sensitivity key so far, since 0 is a valid setting.
  std::int32_t sensitivity = -1;
  // Ten digits spread over 0 to 99 in steps of 11: 0 gives 0, 5 gives 55 and 9 gives 99.
  for (char16_t digit = u'0'; digit <= u'9'; ++digit)
    if (IsCharKeyEvent(event, digit)) sensitivity = (digit - u'0') * 11;
  const std::int32_t current = document.GetSensitivity();
  // The limits keep single steps within 0 to 99: from 98 plus gives 99, but at 99 it changes
  // nothing, and neither does minus at 0. The value then stays -1 and the key is reported as
  // unused.
  if (sensitivity < 0 && IsCharKeyEvent(event, u'+') && current <= 98) sensitivity = current + 1;
  if (sensitivity < 0 && IsCharKeyEvent(event, u'-') && current > 0) sensitivity = current - 1;
  if (sensitivity < 0) return false;
  NSDocumentUndoableAK::SetSensitivity(document, sensitivity);
  // Ends the step at once, so a later key press doesn't join this one in a single undo.
  NSDocumentUndoableAK::CloseUndoStep(document);
  return true;
}

// Each menu is read into a list, changed there and written back; without the SetMenuItems call at
// the end of its block the changes would not reach the menu bar.
void CSniporaWindow::UpdateMenus(NSLumShell::IMenuBar* menuStatus) {
  if (menuStatus == nullptr) return;
  CSniporaDocument& document = *fDocument;
  const CABCWaveSample& sample = document.GetWaveSample();
  // Either part is enough: 0 bars and 3 beats is a length. Loop Information and adding slices at
  // the grid depend on it.
  const bool hasLoopLength = document.GetBars() != 0 || document.GetBeats() != 0;
  using NSLumShellUtils::SetMenuItemChecked;
  using NSLumShellUtils::SetMenuItemEnabled;

  std::vector<NSLumShell::TMenuItem> items = NSLumShellUtils::GetMenuItems(*menuStatus, kFileMenu);
  SetMenuItemEnabled(items, kCommandCloseWindow, true);
  SetMenuItemEnabled(items, kCommandLoopInformation, hasLoopLength);
  SetMenuItemEnabled(items, kCommandExport, true);
  NSLumShellUtils::SetMenuItems(*menuStatus, kFileMenu, items);

  // While the keys belong elsewhere, such as to the toolbar's text field, the window leaves the
  // Edit menu untouched.
  if (IsWaveformKeyContext()) {
    items = NSLumShellUtils::GetMenuItems(*menuStatus, kEditMenu);
    // The name is asked for only when there is a step; otherwise UpdateStepItem gets an empty one
    // and doesn't use it.
    UpdateStepItem(items, kCommandUndo, document.CanUndo(), 960,
                   document.CanUndo() ? document.GetUndoName() : u"");
    UpdateStepItem(items, kCommandRedo, document.CanRedo(), 962,
                   document.CanRedo() ? document.GetRedoName() : u"");
    SetMenuItemEnabled(items, kCommandCopyLoop, true);
    NSLumShellUtils::SetMenuItemTitle(items, kCommandCopyLoop,
                                      NSLumShellUtils::GetResourceString(GetApplicationStringID(20204)));
    const bool selected = document.HasSelectedSlices();
    SetMenuItemEnabled(items, kCommandDelete, selected);
    SetMenuItemEnabled(items, kCommandSelectAll, true);
    SetMenuItemEnabled(items, kCommandInvertSelection, selected);
    NSLumShellUtils::SetMenuItems(*menuStatus, kEditMenu, items);
  }

  items = NSLumShellUtils::GetMenuItems(*menuStatus, kViewMenu);
  for (std::int32_t command :
       {kCommandShowWholeSample, kCommandShowLoop, kCommandShowPlayPosition, kCommandFollowPlayback})
    SetMenuItemEnabled(items, command, true);
  SetMenuItemChecked(items, kCommandFollowPlayback, GetPreferences().GetFollowPlaybackPosition());
  NSLumShellUtils::SetMenuItems(*menuStatus, kViewMenu, items);

  items = NSLumShellUtils::GetMenuItems(*menuStatus, kProcessMenu);
  for (std::int32_t command : {kCommandWholeLoop, kCommandNormalize, kCommandConvertSampleFormat,
                               kCommandRemoveDC, kCommandAnalyzeAgain})
    SetMenuItemEnabled(items, command, true);
  // The item is the reverse of the document's setting: checked means the loop is not transmitted
  // as slices.
  SetMenuItemChecked(items, kCommandWholeLoop, !document.GetTransmitAsSlices());
  SetMenuItemEnabled(items, kCommandSilenceSelected, document.IsPreviewOn());
  SetMenuItemChecked(items, kCommandSilenceSelected, document.IsSilenceSelectedOn());
  SetMenuItemEnabled(items, kCommandConvertToMono, sample.IsStereo());
  // Cropping needs something outside the loop. With 44100 frames, a loop from 0 to 44100 disables
  // the item, while a start of 1 or an end of 44099 enables it. Both sides are widened to 64 bits
  // so that they compare as the same signed type.
  SetMenuItemEnabled(items, kCommandCropLoop,
                     sample.GetLoopStart() > 0 || static_cast<std::int64_t>(sample.GetLoopEnd()) <
                                                      static_cast<std::int64_t>(sample.GetFrameCount()));
  SetMenuItemEnabled(items, kCommandAddSlicesAtGrid, hasLoopLength);
  NSLumShellUtils::SetMenuItems(*menuStatus, kProcessMenu, items);
}

bool CSniporaWindow::Command(const NSLumShell::TCommandEvent& event) {
  CSniporaDocument& document = *fDocument;
  // A case that returns leaves the undo step alone; one that breaks reaches CloseUndoStep below
  // the switch. A new command that changes the document directly belongs in the second group, or
  // its change stays in an open step.
  switch (event.commandID) {
    // Commands that make no undo step of their own, or whose dialog makes it.
    case kCommandExport: NSDocumentAK::BeginExport(document); return true;
    case kCommandLoopInformation: RunLoopInformationDialog(GetDialogParent(), document); return true;
    case kCommandShowWholeSample: fWaveformDisplayGroup->ZoomAll(); return true;
    case kCommandShowLoop: fWaveformDisplayGroup->ZoomToLoop(); return true;
    case kCommandShowPlayPosition: fWaveformDisplayGroup->ScrollToPositionMarker(); return true;
    case kCommandFollowPlayback: ToggleFollowPlaybackPreference(); return true;
    // The window passes itself to receive the answer: the conversion happens in OnConvertToMonoOK,
    // not here.
    case kCommandConvertToMono: RunConvertToMonoDialog(GetDialogParent(), this); return true;
    case kCommandConvertSampleFormat:
      // The dialog is given the sample's present rate and bit depth; its answer comes back through
      // OnConvertSampleFormatOK.
      RunConvertSampleRateDialog(GetDialogParent(),
                                 static_cast<std::int32_t>(document.GetWaveSample().GetSampleRate()),
                                 static_cast<std::int32_t>(document.GetWaveSample().GetBitDepth()), this);
      return true;
    case kCommandCloseWindow: CloseRequested(0); return true;
    case kCommandUndo: document.Undo(); return true;
    case kCommandRedo: document.Redo(); return true;
    case kCommandCopyLoop: NSDocumentAK::CopyLoop(document); return true;
    // Commands whose step ends with them.
    case kCommandInvertSelection: NSDocumentUndoableAK::InvertSliceSelection(document); break;
    case kCommandLockSelected: NSDocumentUndoableAK::SetSelectedSlicesLocked(document, true); break;
    case kCommandUnlockSelected: NSDocumentUndoableAK::SetSelectedSlicesLocked(document, false); break;
    case kCommandMuteSelected: NSDocumentUndoableAK::SetSelectedSlicesMuted(document, true); break;
    case kCommandUnmuteSelected: NSDocumentUndoableAK::SetSelectedSlicesMuted(document, false); break;
    case kCommandWholeLoop: NSDocumentUndoableAK::ToggleTransmitAsSlices(document); break;
    case kCommandSilenceSelected: NSDocumentUndoableAK::ToggleSilenceSelected(document); break;
    case kCommandNormalize: NSDocumentUndoableAK::Normalize(document); break;
    case kCommandCropLoop: NSDocumentUndoableAK::CropLoop(document); break;
    case kCommandRemoveDC: NSDocumentUndoableAK::RemoveDC(document); break;
    case kCommandAnalyzeAgain: NSDocumentUndoableAK::ReanalyzeAndMergeSlices(document); break;
    case kCommandAddSlicesAtGrid: NSDocumentUndoableAK::AddSlicesAtGrid(document); break;
    case kCommandDelete: NSDocumentUndoableAK::DeleteSelectedSlices(document); break;
    case kCommandSelectAll: NSDocumentUndoableAK::SelectAllSlices(document); break;
    default: return false;
  }
  NSDocumentUndoableAK::CloseUndoStep(document);
  return true;
}

// The audio thread renders silence while the sample is replaced.
void CSniporaWindow::OnConvertToMonoOK(std::int32_t mixType) {
  // The lock needs its name: it lasts to the end of the method and so covers the conversion and
  // the closing of the step, where an unnamed temporary would be gone after this statement.
  const CAudioRendererLock lock;
  NSDocumentUndoableAK::ConvertToMono(*fDocument, mixType);
  NSDocumentUndoableAK::CloseUndoStep(*fDocument);
}

// The document is changed only on OK, so a cancelled dialog leaves nothing to take back.
void CSniporaWindow::OnConvertToMonoCancel() {}

void CSniporaWindow::OnConvertSampleFormatOK(std::int32_t sampleRate, std::int32_t bitDepth) {
  // Held over the whole replacement for the same reason as in OnConvertToMonoOK.
  const CAudioRendererLock lock;
  NSDocumentUndoableAK::ConvertSampleFormat(*fDocument, sampleRate, bitDepth);
  NSDocumentUndoableAK::CloseUndoStep(*fDocument);
}

void CSniporaWindow::OnConvertSampleFormatCancel() {}

}  // namespace NSSnipora
