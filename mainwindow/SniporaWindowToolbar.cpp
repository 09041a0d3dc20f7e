// The window toolbar of the document window: the edit tools, the preview and
// silence switches, the ruler unit, the transport and the loop length. Every
// change goes through the document; the items are rewritten from it.
#include <algorithm>
#include <exception>

#include "app/ApplicationResourceIDs.h"
#include "app/Skin.h"
#include "document/DocumentUndoableAK.h"
#include "document/actions/DocumentActions.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "mainwindow/SniporaWindow.h"

namespace NSSnipora {
namespace {

struct TTimeSignature {
  std::int32_t numerator, denominator;
};
// The pop-up's entry index is used directly as the index here, so the order must match the entries
// of string 5009. Index 4, for example, is 6/8.
constexpr TTimeSignature kTimeSignatures[] = {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 8}, {7, 8}};
// Must equal the table's length: it bounds both getters and the search.
constexpr std::int32_t kTimeSignatureCount = 6;

// Turns a tool's command id into the document's edit tool and back: 15 to 18 become 685 to 688.
// The four ids must therefore keep the order of the tools.
constexpr std::int32_t kEditToolOffset = 670;
// Serves only as sample text when the field is made; entries themselves stop at kMaximumBars.
constexpr std::int32_t kBarsFieldWidthNumber = 9999;
constexpr std::int32_t kMaximumBars = 999;

TUTF16String String(std::uint16_t number) {
  return NSLumShellUtils::GetResourceString(GetApplicationStringID(number));
}

TUTF16String FormatBars(std::int64_t bars) {
  return NSTextPackageUtils::FormatLocalizedInt64(bars, NSTextPackageUtils::kUseGroupingSeparators);
}

TToolbarIconRef ToolbarIcon(NSSniporaSkin::TIconRef (*getter)()) {
  return NSSniporaSkin::GetToolbarIconIfAny(getter);
}

TUTF16String MakeToolbarIdentifier() { return GetApplicationIdentifier() + u".mainwindow"; }

}  // namespace

std::int32_t GetTimeSignatureNumerator(std::int32_t index) {
  // An index such as -1 or 6 gives 0 instead of reading outside the table.
  return index >= 0 && index < kTimeSignatureCount ? kTimeSignatures[index].numerator : 0;
}

std::int32_t GetTimeSignatureDenominator(std::int32_t index) {
  return index >= 0 && index < kTimeSignatureCount ? kTimeSignatures[index].denominator : 0;
}

// Compares the pairs as written, without reducing them: 3/4 gives 1 and 6/8 gives 4. An unlisted
// 9/8 gives -1.
std::int32_t FindTimeSignatureIndex(std::int32_t numerator, std::int32_t denominator) {
  for (std::int32_t i = 0; i < kTimeSignatureCount; ++i)
    if (kTimeSignatures[i].numerator == numerator && kTimeSignatures[i].denominator == denominator) return i;
  return -1;
}

// Empty entries between separators are kept, since callers rely on positions: "a;;b" gives three
// entries.
std::vector<TUTF16String> GetResourceTextList(const NSCorvane::TResourceID& id) {
  const TUTF16String text = NSLumShellUtils::GetResourceString(id);
  std::vector<TUTF16String> entries;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == u';') {
      entries.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  // Adds the text after the last separator. "a;b" and "a;b;" both give two entries, and an empty
  // string gives none.
  if (start < text.size()) entries.push_back(text.substr(start));
  return entries;
}

void CSniporaWindow::BuildWindowToolbar() {
  using TSpec = TMacWindowToolbarItemSpec;
  std::vector<TSpec> specs;
  // Ids, icons and texts are parallel lists: the same position in each describes one segment, so a
  // new segment needs an entry in all of them.
  specs.push_back(TSpec::CreateSegmented(
      {kToolbarToolArrow, kToolbarToolMute, kToolbarToolLock, kToolbarToolPen},
      {ToolbarIcon(NSSniporaSkin::GetEditArrowToolbarIcon),
       ToolbarIcon(NSSniporaSkin::GetEditHideToolbarIcon), ToolbarIcon(NSSniporaSkin::GetEditLockToolbarIcon),
       ToolbarIcon(NSSniporaSkin::GetEditPenToolbarIcon)},
      {String(6500), String(6501), String(6502), String(6503)}, u"Tools", NSLumShell::kSegmentsSelectOne));
  specs.push_back(TSpec::CreateSpace());
  specs.push_back(TSpec::CreateButton(kToolbarPreview, ToolbarIcon(NSSniporaSkin::GetPreviewPlayToolbarIcon),
                                      String(5508), u"Preview", 1));
  specs.push_back(TSpec::CreateButton(kToolbarSilenceSelected,
                                      ToolbarIcon(NSSniporaSkin::GetSilenceSelectedToolbarIcon), String(6505),
                                      u"Silence Sel.", 1));
  // The entry index plus kRulerUnitTime is the ruler unit, so the entries of string 5010 must
  // follow the order of the units.
  specs.push_back(TSpec::CreatePopup(kToolbarRulerUnit, GetResourceTextList(GetApplicationStringID(5010)), 0,
                                     String(5509), u"Ruler"));
  specs.push_back(TSpec::CreateSpace());
  // Any combination may be selected, because UpdateTransportSegments writes the state of each
  // segment separately.
  specs.push_back(TSpec::CreateSegmented(
      {kToolbarStop, kToolbarPlayLoop, kToolbarPlayPrevious, kToolbarPlayCurrent, kToolbarPlayNext},
      {ToolbarIcon(NSSniporaSkin::GetPlayStopToolbarIcon), ToolbarIcon(NSSniporaSkin::GetPlayLoopToolbarIcon),
       ToolbarIcon(NSSniporaSkin::GetPlayPreviousToolbarIcon),
       ToolbarIcon(NSSniporaSkin::GetPlayCurrentToolbarIcon),
       ToolbarIcon(NSSniporaSkin::GetPlayNextToolbarIcon)},
      {String(5510), String(5511), String(5512), String(5513), String(5514)}, u"Transport",
      NSLumShell::kSegmentsSelectAny));
  specs.push_back(TSpec::CreateSpace());
  specs.push_back(
      TSpec::CreateTextField(kToolbarBars, FormatBars(kBarsFieldWidthNumber), String(5515), String(5001)));
  // The entry index is itself the number of beats, so the first entry stands for 0 beats.
  specs.push_back(TSpec::CreatePopup(kToolbarBeats, GetResourceTextList(GetApplicationStringID(5008)), 0,
                                     String(5516), String(5002)));
  specs.push_back(TSpec::CreateSpace());
  specs.push_back(TSpec::CreatePopup(kToolbarTimeSignature, GetResourceTextList(GetApplicationStringID(5009)),
                                     0, String(5517), String(5003)));
  // The window is passed twice: as the owner of the toolbar and, last, as the handler that
  // receives its commands.
  fWindowToolbar = std::make_unique<CMacWindowToolbar>(*this, CMacWindowToolbar::kPlainToolbar,
                                                       CMacWindowToolbar::kRegularSize, true, specs,
                                                       MakeToolbarIdentifier(), *this);
}

// ---- The handler

void CSniporaWindow::ToolbarCommand(std::int32_t commandID) {
  CSniporaDocument& document = *fDocument;
  // The clicked control may already look switched when an action fails, so the handler rewrites
  // the items from the document before it passes the exception on.
  try {
    switch (commandID) {
      case kToolbarToolArrow:
      case kToolbarToolMute:
      case kToolbarToolLock:
      case kToolbarToolPen: NSDocumentAK::SetEditTool(document, commandID + kEditToolOffset); break;
      case kToolbarPreview:
        NSDocumentUndoableAK::TogglePreview(document);
        // Ends the step, so that the next edit is undone separately from this click.
        NSDocumentUndoableAK::CloseUndoStep(document);
        break;
      case kToolbarSilenceSelected:
        NSDocumentUndoableAK::ToggleSilenceSelected(document);
        NSDocumentUndoableAK::CloseUndoStep(document);
        break;
      // The transport ids must stay consecutive from Stop to Play Next: the check after the switch
      // treats them as a range.
      case kToolbarStop: NSDocumentAK::Stop(document); break;
      case kToolbarPlayLoop: NSDocumentAK::PlayLoop(document); break;
      case kToolbarPlayPrevious: NSDocumentAK::PlayPreviousSlice(document); break;
      case kToolbarPlayCurrent: NSDocumentAK::PlayCurrentSlice(document); break;
      case kToolbarPlayNext: NSDocumentAK::PlayNextSlice(document); break;
      default: break;
    }
    // A click switched its segment; what plays decides (Stop while nothing
    // plays changes no state and sends no notification).
    if (commandID >= kToolbarStop && commandID <= kToolbarPlayNext) UpdateTransportSegments();
  } catch (...) {
    // The controls show the document's real state again.
    UpdateToolbarItems();
    UpdateToolAndRulerItems();
    UpdateTransportSegments();
    throw;
  }
}

void CSniporaWindow::ToolbarPopupSelected(std::int32_t commandID, std::int64_t selectedIndex) {
  CSniporaDocument& document = *fDocument;
  const auto index = static_cast<std::int32_t>(selectedIndex);
  try {
    switch (commandID) {
      case kToolbarBeats: {
        // Never 0 bars and 0 beats this way.
        const std::int32_t bars = document.GetBars() == 0 && index == 0 ? 1 : document.GetBars();
        // With 0 bars and 2 beats, choosing entry 0 sets 1 bar and 0 beats. The chosen beats stand
        // and the bars give way.
        NSDocumentUndoableAK::SetLoopLength(document, bars, index);
        break;
      }
      case kToolbarTimeSignature:
        // Entry 3, for example, sets 5/4.
        NSDocumentUndoableAK::SetTimeSignature(document, GetTimeSignatureNumerator(index),
                                               GetTimeSignatureDenominator(index));
        break;
      case kToolbarRulerUnit: NSDocumentAK::SetRulerUnit(document, index + kRulerUnitTime); break;
      // Returns rather than breaks, so an unknown command does not close an undo step it did not
      // open.
      default: return;
    }
    NSDocumentUndoableAK::CloseUndoStep(document);
  } catch (...) {
    // The pop-up already shows the refused choice; these calls put the document's values back.
    UpdateToolAndRulerItems();
    UpdateToolbarItems();
    throw;
  }
}

void CSniporaWindow::ToolbarTextChanged(std::int32_t commandID, const TUTF16String& text) {
  if (commandID != kToolbarBars) return;
  CSniporaDocument& document = *fDocument;
  // Whatever the outcome the field shows the document's bars again: an entry
  // that does not parse or is refused gives way to the current value.
  const auto showBars = [&] {
    fWindowToolbar->SetTextFieldText(kToolbarBars, FormatBars(document.GetBars()));
  };
  std::int64_t value = 0;
  try {
    if (NSTextPackageUtils::ParseLocalizedInt64(text, value)) {
      // Clamped while still 64 bits wide. Narrowed first, an entry of 4294967297 would become 1;
      // this way it becomes 999, and a negative entry becomes 0.
      const auto bars = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, 0, kMaximumBars));
      // The counterpart of the rule for the beats pop-up: here the typed 0 bars stand and the
      // beats rise from 0 to 1. With 3 beats set, 0 bars is accepted unchanged.
      const std::int32_t beats = bars == 0 && document.GetBeats() == 0 ? 1 : document.GetBeats();
      NSDocumentUndoableAK::SetLoopLength(document, bars, beats);
      NSDocumentUndoableAK::CloseUndoStep(document);
    }
  } catch (...) {
    showBars();
    throw;
  }
  // Needed after success too, because the accepted value can differ from the text: 5000 is shown
  // as 999.
  showBars();
}

void CSniporaWindow::ToolbarTextFieldAction(std::int32_t commandID) {
  // Hands the keyboard back to the waveform once the entry is finished.
  if (commandID == kToolbarBars) FocusWaveformDisplay();
}

// ---- Refreshes

void CSniporaWindow::UpdateTransportEnabled() {
  // Only the loop item is switched here; the other transport items keep their enabled state.
  fWindowToolbar->EnableItem(kToolbarPlayLoop,
                             fDocument->HasPlayableSlices() && !GetAudioCardManager().IsPlaybackBlocked());
}

void CSniporaWindow::UpdateToolbarItems() {
  CSniporaDocument& document = *fDocument;
  UpdateTransportEnabled();
  fWindowToolbar->SetButtonState(kToolbarPreview, document.IsPreviewOn());
  std::int64_t shown = 0;
  // The field is rewritten only if its text does not parse or means another number. With 12 bars
  // in the document, any text that parses as 12 stays as it is.
  if (!NSTextPackageUtils::ParseLocalizedInt64(fWindowToolbar->GetTextFieldText(kToolbarBars), shown) ||
      shown != document.GetBars())
    fWindowToolbar->SetTextFieldText(kToolbarBars, FormatBars(document.GetBars()));
  fWindowToolbar->SelectPopupItem(kToolbarBeats, document.GetBeats());
  std::int32_t numerator = 0, denominator = 0;
  document.GetTimeSignature(numerator, denominator);
  // A signature missing from the table passes -1 as the entry.
  fWindowToolbar->SelectPopupItem(kToolbarTimeSignature, FindTimeSignatureIndex(numerator, denominator));
  // Whether the item can be used follows IsPreviewActive, while the preview button above shows
  // IsPreviewOn; the two are separate questions to the document.
  fWindowToolbar->EnableItem(kToolbarSilenceSelected, document.IsPreviewActive());
  fWindowToolbar->SetButtonState(kToolbarSilenceSelected, document.IsSilenceSelectedOn());
}

void CSniporaWindow::UpdateToolAndRulerItems() {
  const std::int32_t tool = fDocument->GetEditTool();
  // A tool outside the range leaves the selected segment alone; tool 687 selects segment 17.
  if (tool >= kEditToolFirst && tool <= kEditToolLast) fWindowToolbar->SelectSegment(tool - kEditToolOffset);
  // Reverses the shift that ToolbarPopupSelected applies to the entry index.
  fWindowToolbar->SelectPopupItem(kToolbarRulerUnit, fDocument->GetRulerUnit() - kRulerUnitTime);
}

void CSniporaWindow::UpdateTransportSegments() {
  const CSniporaDocument& document = *fDocument;
  // Asked once and applied to every segment: while nothing plays, Stop alone is selected, whatever
  // the other queries would answer.
  const bool playing = document.IsPlaying();
  fWindowToolbar->SetSegmentSelected(kToolbarStop, !playing);
  fWindowToolbar->SetSegmentSelected(kToolbarPlayLoop, playing && document.IsPlayingLoop());
  fWindowToolbar->SetSegmentSelected(kToolbarPlayPrevious, playing && document.IsPlayingPreviousSlice());
  fWindowToolbar->SetSegmentSelected(kToolbarPlayCurrent, playing && document.IsPlayingCurrentSlice());
  fWindowToolbar->SetSegmentSelected(kToolbarPlayNext, playing && document.IsPlayingNextSlice());
}

}  // namespace NSSnipora
