/*
 * Turns user edits of loop settings, effect settings, slices and the wave sample into undoable
 * changes of the document. An edit copies the current state, alters the copy, wraps it in a change
 * object, executes that in a transaction and then records the transaction under a step name read
 * from string resources. Parameter and effect edits work on a snapshot of the whole parameter set,
 * slice edits on a copy of the whole slice sequence, so an early return leaves the document as it
 * was. The document holds the merge key that decides whether edits join one undo step, and
 * CloseUndoStep clears it.
 */
#include "document/DocumentUndoableAK.h"

#include <algorithm>

#include "document/DocumentChanges.h"
#include "document/lengthy/AnalysisLengthyOperation.h"
#include "document/preferences/Preferences.h"
#include "foundation/corvane/shell/Alerts.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/resources/ResourceID.h"

namespace NSSnipora::NSDocumentUndoableAK {

namespace {

// Step names and alerts are both looked up in this one resource group, as strings and as alerts.
constexpr int16_t kGroup = 129;

// Undo-step names.
enum : uint16_t {
  // These are string resource numbers, so each value has to match its string. The loop, envelope
  // and effect edits further down pass their numbers as literals between 4012 and 4049 instead.
  kStepSelectSlice = 4050,
  kStepSelectSlicesInRange = 4051,
  kStepSelectAllSlices = 4052,
  kStepInvertSliceSelection = 4053,
  kStepMoveSlice = 4054,
  kStepInsertLockedSlice = 4055,
  kStepToggleSliceMuted = 4056,
  kStepToggleSliceLocked = 4057,
  kStepDeleteSlices = 4058,
  kStepReanalyze = 4059,
  kStepAddSlicesAtGrid = 4060,
  kStepSensitivity = 4061,
  kStepGate = 4062,
  kStepClearSelection = 4063,
  kStepDeselectSlice = 4064,
  kStepLockSeveral = 4065,
  kStepLockOne = 4066,
  kStepUnlockSeveral = 4067,
  kStepUnlockOne = 4068,
  kStepMuteSeveral = 4069,
  kStepMuteOne = 4070,
  kStepUnmuteSeveral = 4071,
  kStepUnmuteOne = 4072,
};

// Alerts.
constexpr uint16_t kAlertNoNewSlices = 2611;
constexpr uint16_t kAlertGridAddsNothing = 2612;
// The one alert here whose answer matters: the second button abandons the grid.
constexpr uint16_t kAlertManyGridSlices = 2613;

// Tempo limits in thousandths of a beat per minute: 20000 is 20 BPM and 450000 is 450 BPM. They
// bound both a tempo the user sets and one derived from the loop.
constexpr int32_t kMinimumTempo = 20000;
constexpr int32_t kMaximumTempo = 450000;

TUTF16String StepName(uint16_t number) {
  return NSLumShellUtils::GetResourceString(NSCorvane::MakeStringResourceID(kGroup, number));
}

// Returns the button the user chose; callers with a purely informative alert ignore it.
int32_t ShowAlert(uint16_t number) {
  return NSLumShellUtils::ShowAlert(NSCorvane::MakeAlertResourceID(kGroup, number), 0);
}

// A commit writes the whole set back, so take the snapshot right before editing it. One taken
// before another commit would carry the old values back into the document.
TDocumentParameters Parameters(const CSniporaDocument& document) {
  TDocumentParameters p;
  p.ReadFromDocument(document);
  return p;
}

// The effect settings form a set of their own with their own change type, so an effect edit
// doesn't rewrite loop or envelope settings.
TDocumentEffectParameters Effects(const CSniporaDocument& document) {
  TDocumentEffectParameters p;
  p.ReadFromDocument(document);
  return p;
}

void CommitParameters(CSniporaDocument& document, const TDocumentParameters& p, uint16_t step) {
  CommitParametersChange(document, p, StepName(step));
}

void CommitEffects(CSniporaDocument& document, const TDocumentEffectParameters& p, uint16_t step) {
  CommitEffectParametersChange(document, p, StepName(step));
}

// A setting of one value is one undoable step, and none where the document
// holds that value already.
template <typename TGet, typename TSet>
void SetParameter(CSniporaDocument& document, int32_t value, TGet get, TSet set, uint16_t step) {
  // The getter is asked on the document, not on a snapshot, so an unchanged value costs nothing
  // and leaves the undo history alone.
  if (value == (document.*get)()) return;
  TDocumentParameters p = Parameters(document);
  (p.*set)(value);
  CommitParameters(document, p, step);
}

// The same pattern as SetParameter, for the effect set. The getter is a member of the document and
// the setter a member of the parameter set, and the two must name the same setting.
template <typename TGet, typename TSet>
void SetEffect(CSniporaDocument& document, int32_t value, TGet get, TSet set, uint16_t step) {
  if (value == (document.*get)()) return;
  TDocumentEffectParameters p = Effects(document);
  (p.*set)(value);
  CommitEffects(document, p, step);
}

// Slice edits go to this copy and reach the document only through a commit; dropping the copy
// cancels the edit.
std::unique_ptr<CSliceSequence> CopySlices(const CSniporaDocument& document) {
  return std::make_unique<CSliceSequence>(document.GetSliceSequence());
}

// The sequence comes as a reference to the owning pointer, so the change can take it over. Callers
// must not use their copy after this call. The key lets two steps with different names be merged,
// as SelectSliceBeforeMove and BeginSliceRangeSelection do.
void CommitSlices(CSniporaDocument& document, std::unique_ptr<CSliceSequence>& sequence, uint16_t step,
                  const TUTF16String& key = TUTF16String()) {
  NSUndoPackage::VTransaction transaction;
  // The change runs before the step is recorded, so a failure while executing leaves no step in
  // the history.
  transaction.Execute(new CSliceSequenceChange(document, sequence));
  document.RecordUndoStep(transaction, StepName(step), key);
}

// Visibility is the sequence's own threshold test, so it depends on the sequence passed in. Pass
// the copy being edited together with its own slices.
bool IsVisible(const CSliceSequence& sequence, const CSlice& slice) {
  return sequence.IsSliceAboveThreshold(slice);
}

// Mute and lock share one shape: the state they switch to and from
// automatic.
void ToggleSliceState(CSniporaDocument& document, const CSlice& clicked, int32_t state, uint16_t step) {
  auto copy = CopySlices(document);
  // On a selected slice the whole visible selection follows, and the clicked slice decides the
  // direction. With A locked and B automatic, both selected, toggling the lock on A makes A
  // automatic and leaves B; toggling it on B locks B and leaves A locked.
  if (clicked.IsSelected()) {
    const bool clickedHasState = clicked.GetState() == state;
    for (auto it = copy->Begin(); it != copy->End(); ++it) {
      if (!it->IsSelected() || !IsVisible(*copy, *it)) continue;
      if (clickedHasState) {
        // Only slices holding this very state return to automatic, so unmuting a group doesn't
        // unlock the locked slices in it.
        if (it->GetState() == state) it->SetState(CSlice::kStateAutomatic);
      } else if (it->GetState() != state) {
        it->SetState(state);
      }
    }
  } else {
    // On an unselected slice the old selection is dropped first, and the clicked slice alone is
    // selected and toggled.
    SetVisibleSlicesSelected(*copy, false);
    CSlice* target = nullptr;
    // The clicked slice isn't an element of the copy, so its counterpart is found by position.
    if (copy->FindSliceAt(clicked.GetPosition(), target)) {
      target->SetSelected(true);
      // A slice in the other state switches straight over: muting a locked slice makes it muted,
      // without passing through automatic.
      target->SetState(target->GetState() == state ? CSlice::kStateAutomatic : state);
    }
  }
  CommitSlices(document, copy, step);
}

// Unlike ToggleSliceState the direction is given, not read from a clicked slice. The four step
// numbers cover on and off, each for several slices and for one.
void SetSelectedSlicesState(CSniporaDocument& document, bool on, int32_t state, uint16_t several,
                            uint16_t one, uint16_t offSeveral, uint16_t offOne) {
  auto copy = CopySlices(document);
  int32_t n = 0;
  for (auto it = copy->Begin(); it != copy->End(); ++it) {
    if (!it->IsSelected() || !IsVisible(*copy, *it)) continue;
    // Counted before the state test, so the step name reflects how many slices the command
    // addressed, not how many it altered.
    ++n;
    // When switching on, this picks the slices that lack the state; when switching off, those that
    // have it. Unlocking a selection of one locked and one muted slice therefore makes the first
    // automatic and leaves the second muted.
    if ((it->GetState() == state) != on) it->SetState(on ? state : CSlice::kStateAutomatic);
  }
  const uint16_t step = on ? (n >= 2 ? several : one) : (n >= 2 ? offSeveral : offOne);
  CommitSlices(document, copy, step);
}

}  // namespace

// ---------------------------------------------------------------- commit functions

void CommitParametersChange(CSniporaDocument& document, const TDocumentParameters& parameters,
                            const TUTF16String& stepName) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CDocumentParametersChange(document, parameters));
  document.RecordUndoStep(transaction, stepName, TUTF16String());
}

// The public counterpart of CommitEffects, for callers that bring their own step name.
void CommitEffectParametersChange(CSniporaDocument& document, const TDocumentEffectParameters& parameters,
                                  const TUTF16String& stepName) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CDocumentEffectParametersChange(document, parameters));
  document.RecordUndoStep(transaction, stepName, TUTF16String());
}

// For callers that bring their own step name. The sequence is handed over by reference to its
// owning pointer, as in CommitSlices.
void CommitSliceSequenceChange(CSniporaDocument& document, std::unique_ptr<CSliceSequence>& sequence,
                               const TUTF16String& stepName) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CSliceSequenceChange(document, sequence));
  document.RecordUndoStep(transaction, stepName, TUTF16String());
}

void CommitWaveSampleChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
                            const TUTF16String& stepName) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CWaveSampleChange(document, sample));
  document.RecordUndoStep(transaction, stepName, TUTF16String());
}

// Sample and slices go into one change, so undo brings both back together. Two separate steps
// would pass through a state where slice positions belong to a different sample.
void CommitWaveSampleAndSlicesChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
                                     std::unique_ptr<CSliceSequence>& sequence,
                                     const TUTF16String& stepName) {
  NSUndoPackage::VTransaction transaction;
  transaction.Execute(new CWaveSampleAndSliceSequenceChange(document, sample, sequence));
  document.RecordUndoStep(transaction, stepName, TUTF16String());
}

// After this the next edit starts a step of its own, even if it has the same name as the last one.
void CloseUndoStep(CSniporaDocument& document) { document.ClearUndoMergeKey(); }

// ---------------------------------------------------------------- loop and tempo

void SetLoopRange(CSniporaDocument& document, int32_t startFrame, int32_t endFrame) {
  // The loop stays inside the sample, whatever a caller computed: everything
  // that reads the loop's frames (Copy Loop, crop, exports) relies on it.
  const int32_t frames = document.GetWaveSample().GetFrameCount();
  // Both ends are clamped before they are ordered. With 44100 frames, a start of 50000 and an end
  // of -10 become 44100 and 0, and the swap gives the loop 0 to 44100.
  startFrame = std::clamp(startFrame, 0, frames);
  endFrame = std::clamp(endFrame, 0, frames);
  if (startFrame > endFrame) std::swap(startFrame, endFrame);
  // Compared after clamping, so dragging further beyond the sample's edge records nothing new.
  if (startFrame == document.GetLoopStart() && endFrame == document.GetLoopEnd()) return;
  // Both ends go into one snapshot and one commit, so the document never holds the new start with
  // the old end.
  TDocumentParameters p = Parameters(document);
  p.SetLoopStart(startFrame);
  p.SetLoopEnd(endFrame);
  CommitParameters(document, p, 4014);
}

// Moves one end only, and ignores an end outside the sample or not after the start instead of
// clamping it. An end equal to the frame count is allowed, since the end is the frame after the
// loop's last one.
void SetLoopEnd(CSniporaDocument& document, int32_t endFrame) {
  if (endFrame == document.GetLoopEnd() || endFrame <= document.GetLoopStart() ||
      endFrame > document.GetWaveSample().GetFrameCount())
    return;
  TDocumentParameters p = Parameters(document);
  p.SetLoopEnd(endFrame);
  CommitParameters(document, p, 4013);
}

// The mirror of SetLoopEnd: a start below zero, or at or beyond the end, is ignored, so the loop
// can't become empty here.
void SetLoopStart(CSniporaDocument& document, int32_t startFrame) {
  if (startFrame == document.GetLoopStart() || startFrame >= document.GetLoopEnd() || startFrame < 0) return;
  TDocumentParameters p = Parameters(document);
  p.SetLoopStart(startFrame);
  CommitParameters(document, p, 4012);
}

// Bars and beats change together as one step. Zero for both is what EnsureLoopLength reads as no
// length.
void SetLoopLength(CSniporaDocument& document, int32_t bars, int32_t beats) {
  if (bars == document.GetBars() && beats == document.GetBeats()) return;
  TDocumentParameters p = Parameters(document);
  p.SetBars(bars);
  p.SetBeats(beats);
  CommitParameters(document, p, 4024);
}

void SetTimeSignature(CSniporaDocument& document, int32_t numerator, int32_t denominator) {
  // Starting values for the out parameters, which GetTimeSignature fills in.
  int32_t n = 4, d = 4;
  document.GetTimeSignature(n, d);
  if (numerator == n && denominator == d) return;
  TDocumentParameters p = Parameters(document);
  p.SetTimeSignature(numerator, denominator);
  CommitParameters(document, p, 4023);
}

// The value is passed on as given; no range is applied here.
void SetPitch(CSniporaDocument& document, int32_t cents) {
  SetParameter(document, cents, &CSniporaDocument::GetPitch, &TDocumentParameters::SetPitch, 4026);
}

// The clamped value is what gets compared with the document, so a request for 500000 while the
// tempo is already 450000 records no step.
void SetPreviewTempo(CSniporaDocument& document, int32_t milliBpm) {
  // Callers (a typed text, a drag) may pass anything; the engine takes only the range.
  SetParameter(document, std::clamp(milliBpm, kMinimumTempo, kMaximumTempo),
               &CSniporaDocument::GetPreviewTempo, &TDocumentParameters::SetPreviewTempo, 4027);
}

// A toggle always changes something, so it has no early return; the new value is the opposite of
// the document's current one.
void ToggleSilenceSelected(CSniporaDocument& document) {
  TDocumentParameters p = Parameters(document);
  p.SetSilenceSelected(!document.IsSilenceSelectedOn());
  CommitParameters(document, p, 4021);
}

void ToggleTransmitAsSlices(CSniporaDocument& document) {
  TDocumentParameters p = Parameters(document);
  p.SetTransmitAsSlices(!document.GetTransmitAsSlices());
  CommitParameters(document, p, 4020);
}

void TogglePreview(CSniporaDocument& document) {
  // Turning off needs no loop length, so it is handled before the user could be asked for one.
  if (document.IsPreviewOn()) {
    TDocumentParameters p = Parameters(document);
    p.SetPreview(false);
    CommitParameters(document, p, 4022);
    return;
  }
  if (!EnsureLoopLength(document))
    NSVorlith::RaiseWithMessage<NSVorlith::XSilentAbort>("cannot turn on preview without a loop length");
  // Read after EnsureLoopLength, which may just have committed bars and tempo. An earlier snapshot
  // would put the old values back.
  TDocumentParameters p = Parameters(document);
  p.SetPreview(true);
  CommitParameters(document, p, 4022);
}

bool EnsureLoopLength(CSniporaDocument& document) {
  // Either value alone is enough: a loop of 0 bars and 3 beats has a length.
  if (document.GetBars() != 0 || document.GetBeats() != 0) return true;
  int32_t bars = 0;
  // If the dialog is refused, nothing has been committed yet.
  if (!RunNoLengthSpecifiedDialog(&bars)) return false;
  TDocumentParameters p = Parameters(document);
  p.SetBars(bars);
  // The bars must be in the document before the tempo is read, because GetOriginalTempo is asked
  // of the document and the tempo follows from the length. The fresh snapshot below then keeps
  // these bars.
  CommitParameters(document, p, 4024);
  // Merges with the step above: the loop's own tempo now has its length.
  TDocumentParameters withTempo = Parameters(document);
  withTempo.SetPreviewTempo(std::clamp(document.GetOriginalTempo(), kMinimumTempo, kMaximumTempo));
  CommitParameters(document, withTempo, 4024);
  // Ends the merging, so the caller's own edit, such as turning on the preview, becomes a separate
  // step.
  CloseUndoStep(document);
  return true;
}

// ---------------------------------------------------------------- envelope, gain, compressor, equalizer

void SetEnvelopeOn(CSniporaDocument& document) {
  if (!document.IsPreviewActive()) return;
  TDocumentParameters p = Parameters(document);
  // Flips the switch rather than setting it, despite the method's name; SetCompressorOn and
  // SetEqOn work the same way.
  p.SetEnvelopeOn(!document.IsEnvelopeOn());
  CommitParameters(document, p, 4028);
}

// The single-value envelope setters leave the on switch as it is, unlike SetEnvelopeAll.
void SetEnvelopeAttack(CSniporaDocument& document, int32_t value) {
  SetParameter(document, value, &CSniporaDocument::GetEnvelopeAttack, &TDocumentParameters::SetEnvelopeAttack,
               4030);
}

void SetEnvelopeDecay(CSniporaDocument& document, int32_t value) {
  SetParameter(document, value, &CSniporaDocument::GetEnvelopeDecay, &TDocumentParameters::SetEnvelopeDecay,
               4031);
}

void SetEnvelopeStretch(CSniporaDocument& document, int32_t value) {
  SetParameter(document, value, &CSniporaDocument::GetEnvelopeStretch,
               &TDocumentParameters::SetEnvelopeStretch, 4032);
}

void SetEnvelopeAll(CSniporaDocument& document, int32_t attack, int32_t decay, int32_t stretch) {
  // Matching values count as no change only if the envelope is already on; with it off, the same
  // three values still commit, to turn it on.
  if (document.IsEnvelopeOn() && attack == document.GetEnvelopeAttack() &&
      decay == document.GetEnvelopeDecay() && stretch == document.GetEnvelopeStretch())
    return;
  TDocumentParameters p = Parameters(document);
  p.SetEnvelopeOn(true);
  p.SetEnvelopeAttack(attack);
  p.SetEnvelopeDecay(decay);
  p.SetEnvelopeStretch(stretch);
  CommitParameters(document, p, 4029);
}

// Gain belongs to the effect set, so it goes through SetEffect although it has no on switch here.
void SetProcessingGain(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetProcessingGain, &TDocumentEffectParameters::SetGain, 4033);
}

void SetCompressorOn(CSniporaDocument& document) {
  if (!document.IsPreviewActive()) return;
  TDocumentEffectParameters p = Effects(document);
  p.SetCompressorOn(!document.IsCompressorOn());
  CommitEffects(document, p, 4034);
}

// The compressor's single-value setters edit one field and don't touch its on switch, so they can
// be used while it is off.
void SetCompressorThreshold(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetCompressorThreshold,
            &TDocumentEffectParameters::SetCompressorThreshold, 4036);
}

void SetCompressorRatio(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetCompressorRatio,
            &TDocumentEffectParameters::SetCompressorRatio, 4037);
}

void SetCompressorAttack(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetCompressorAttack,
            &TDocumentEffectParameters::SetCompressorAttack, 4038);
}

void SetCompressorRelease(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetCompressorRelease,
            &TDocumentEffectParameters::SetCompressorRelease, 4039);
}

// Applies a complete compressor setting and turns the compressor on, in a single step.
void SetCompressorAll(CSniporaDocument& document, int32_t threshold, int32_t ratio, int32_t attack,
                      int32_t release) {
  if (document.IsCompressorOn() && threshold == document.GetCompressorThreshold() &&
      ratio == document.GetCompressorRatio() && attack == document.GetCompressorAttack() &&
      release == document.GetCompressorRelease())
    return;
  // Starting from the current effects keeps gain and equalizer as they are.
  TDocumentEffectParameters p = Effects(document);
  p.SetCompressorOn(true);
  p.SetCompressorThreshold(threshold);
  p.SetCompressorRatio(ratio);
  p.SetCompressorAttack(attack);
  p.SetCompressorRelease(release);
  CommitEffects(document, p, 4035);
}

void SetEqOn(CSniporaDocument& document) {
  if (!document.IsPreviewActive()) return;
  TDocumentEffectParameters p = Effects(document);
  p.SetEqOn(!document.IsEqOn());
  CommitEffects(document, p, 4040);
}

// Sets both cuts and both bands in one step and turns the equalizer on. Eight values of the same
// type follow one another, so a swapped argument compiles unnoticed; keep callers in this order.
void SetEqAll(CSniporaDocument& document, int32_t lowCut, int32_t lowFrequency, int32_t lowQ, int32_t lowGain,
              int32_t highFrequency, int32_t highQ, int32_t highGain, int32_t highCut) {
  // As with the compressor, equal values still commit while the equalizer is off.
  if (document.IsEqOn() && lowCut == document.GetEqLowCut() && lowFrequency == document.GetEqLowFrequency() &&
      lowQ == document.GetEqLowQ() && lowGain == document.GetEqLowGain() &&
      highFrequency == document.GetEqHighFrequency() && highQ == document.GetEqHighQ() &&
      highGain == document.GetEqHighGain() && highCut == document.GetEqHighCut())
    return;
  TDocumentEffectParameters p = Effects(document);
  p.SetEqOn(true);
  p.SetEqLowCut(lowCut);
  p.SetEqLowFrequency(lowFrequency);
  p.SetEqLowQ(lowQ);
  p.SetEqLowGain(lowGain);
  p.SetEqHighFrequency(highFrequency);
  p.SetEqHighQ(highQ);
  p.SetEqHighGain(highGain);
  p.SetEqHighCut(highCut);
  CommitEffects(document, p, 4041);
}

// This setter and the seven after it each change one equalizer field under a step name of its own
// and leave the on switch alone.
void SetEqLowCut(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqLowCut, &TDocumentEffectParameters::SetEqLowCut, 4042);
}

void SetEqLowFrequency(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqLowFrequency,
            &TDocumentEffectParameters::SetEqLowFrequency, 4043);
}

void SetEqLowQ(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqLowQ, &TDocumentEffectParameters::SetEqLowQ, 4044);
}

void SetEqLowGain(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqLowGain, &TDocumentEffectParameters::SetEqLowGain, 4045);
}

void SetEqHighFrequency(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqHighFrequency,
            &TDocumentEffectParameters::SetEqHighFrequency, 4046);
}

void SetEqHighQ(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqHighQ, &TDocumentEffectParameters::SetEqHighQ, 4047);
}

void SetEqHighGain(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqHighGain, &TDocumentEffectParameters::SetEqHighGain,
            4048);
}

void SetEqHighCut(CSniporaDocument& document, int32_t value) {
  SetEffect(document, value, &CSniporaDocument::GetEqHighCut, &TDocumentEffectParameters::SetEqHighCut, 4049);
}

// ---------------------------------------------------------------- slices

bool SetSliceSelected(CSliceSequence& sequence, const CSlice& slice, bool selected) {
  // The slice is matched by position, so it may come from another copy of the sequence. False
  // means that nothing changed, either because no slice lies there or because it already had that
  // selection.
  CSlice* target = nullptr;
  if (!sequence.FindSliceAt(slice.GetPosition(), target) || target->IsSelected() == selected) return false;
  target->SetSelected(selected);
  return true;
}

bool SetVisibleSlicesSelected(CSliceSequence& sequence, bool selected) {
  bool changed = false;
  for (auto it = sequence.Begin(); it != sequence.End(); ++it) {
    // Slices below the threshold keep their selection flag, so a later change of sensitivity can
    // bring them back with it. The result tells callers whether there is anything to commit.
    if (!IsVisible(sequence, *it) || it->IsSelected() == selected) continue;
    it->SetSelected(selected);
    changed = true;
  }
  return changed;
}

namespace {
// A slice sits on a frame of the sample: a position outside it is taken to
// the nearest one. False for a sample without frames.
bool ClampToSample(const CSniporaDocument& document, int32_t& frame) {
  const int32_t frames = document.GetWaveSample().GetFrameCount();
  if (frames <= 0) return false;
  // The last position a slice can take is frames - 1, one less than the largest loop end. In a
  // sample of 1000 frames, 1000 becomes 999 and -5 becomes 0.
  frame = std::clamp(frame, 0, frames - 1);
  return true;
}

// False when a locked slice is already there.
bool InsertLocked(CSliceSequence& sequence, int32_t frame) {
  // Used as it stands only where no slice exists yet; otherwise the existing slice's values
  // replace it below.
  CSlice slice(frame, 0x4000, CSlice::kStateLocked);
  CSlice* existing = nullptr;
  if (sequence.FindSliceAt(frame, existing)) {
    if (existing->IsLocked()) return false;
    // Copied before the removal, because existing points into the sequence. The slice keeps its
    // other properties and only its state changes.
    slice = *existing;
    slice.SetState(CSlice::kStateLocked);
    // Passes a temporary copy, so RemoveSlice doesn't compare against an element it is taking out.
    sequence.RemoveSlice(CSlice(*existing));
  }
  sequence.AddSlice(slice);
  return true;
}
}  // namespace

// Works on a sequence the caller owns and records no undo step, so many insertions can share one
// commit, as in AddSlicesAtGrid. The recalculation is skipped if nothing was inserted.
void InsertLockedSliceInSequence(CSliceSequence& sequence, int32_t frame) {
  if (InsertLocked(sequence, frame)) sequence.Recalculate();
}

// Sensitivity is stored with the slices, so it is committed as a sequence change, not as a
// document parameter.
void SetSensitivity(CSniporaDocument& document, int32_t sensitivity) {
  if (sensitivity == document.GetSensitivity()) return;
  auto copy = CopySlices(document);
  copy->SetSensitivity(sensitivity);
  CommitSlices(document, copy, kStepSensitivity);
}

// The gate is part of the slice sequence too and takes the same route.
void SetGate(CSniporaDocument& document, int32_t gate) {
  if (gate == document.GetGate()) return;
  auto copy = CopySlices(document);
  copy->SetGate(gate);
  CommitSlices(document, copy, kStepGate);
}

void InsertLockedSlice(CSniporaDocument& document, int32_t frame) {
  if (!ClampToSample(document, frame)) return;
  auto copy = CopySlices(document);
  // A locked slice already on that frame means no change, and the copy is dropped without a step.
  if (!InsertLocked(*copy, frame)) return;
  CommitSlices(document, copy, kStepInsertLockedSlice);
}

// Muted in the commands is kStateHidden in the slice.
void ToggleSliceMuted(CSniporaDocument& document, const CSlice& slice) {
  ToggleSliceState(document, slice, CSlice::kStateHidden, kStepToggleSliceMuted);
}

void ToggleSliceLocked(CSniporaDocument& document, const CSlice& slice) {
  ToggleSliceState(document, slice, CSlice::kStateLocked, kStepToggleSliceLocked);
}

void SetSelectedSlicesMuted(CSniporaDocument& document, bool mute) {
  SetSelectedSlicesState(document, mute, CSlice::kStateHidden, kStepMuteSeveral, kStepMuteOne,
                         kStepUnmuteSeveral, kStepUnmuteOne);
}

void SetSelectedSlicesLocked(CSniporaDocument& document, bool lock) {
  SetSelectedSlicesState(document, lock, CSlice::kStateLocked, kStepLockSeveral, kStepLockOne,
                         kStepUnlockSeveral, kStepUnlockOne);
}

void DeleteSelectedSlices(CSniporaDocument& document) {
  if (!document.HasSelectedSlices()) return;
  auto copy = CopySlices(document);
  std::vector<CSlice> selected;
  // The slices are gathered first and removed afterwards, since removing one during the loop could
  // invalidate the iterators.
  for (auto it = copy->Begin(); it != copy->End(); ++it)
    if (it->IsSelected()) selected.push_back(*it);
  for (const CSlice& slice : selected) copy->RemoveSlice(slice);
  if (selected.empty()) return;
  CommitSlices(document, copy, kStepDeleteSlices);
}

void SelectSlice(CSniporaDocument& document, const CSlice& slice, bool extend) {
  // Clicking a slice that is already selected keeps the whole selection, even without extend.
  if (slice.IsSelected()) return;
  auto copy = CopySlices(document);
  // Without extend the new slice replaces the visible selection. Clearing comes first, as it would
  // otherwise deselect the slice just chosen.
  if (!extend) SetVisibleSlicesSelected(*copy, false);
  SetSliceSelected(*copy, slice, true);
  CommitSlices(document, copy, kStepSelectSlice);
}

void DeselectSlice(CSniporaDocument& document, const CSlice& slice) {
  if (!slice.IsSelected()) return;
  auto copy = CopySlices(document);
  SetSliceSelected(*copy, slice, false);
  CommitSlices(document, copy, kStepDeselectSlice);
}

// Called ahead of a drag. A slice that is already selected needs no step, and the rest of the
// selection stays.
void SelectSliceBeforeMove(CSniporaDocument& document, const CSlice& slice) {
  if (slice.IsSelected()) return;
  auto copy = CopySlices(document);
  SetVisibleSlicesSelected(*copy, false);
  SetSliceSelected(*copy, slice, true);
  // The drag's moves share this key, so selection and drag are one step.
  CommitSlices(document, copy, kStepSelectSlice, StepName(kStepMoveSlice));
}

void MoveSlice(CSniporaDocument& document, const CSlice& slice, int32_t frame) {
  // Dragged past an end, the slice stops at the sample's edge instead of
  // being dropped.
  if (!ClampToSample(document, frame) || frame == slice.GetPosition()) return;
  // The copy differs only in position, so state and selection travel with the slice.
  const CSlice moved = [&] {
    CSlice s = slice;
    s.SetPosition(frame);
    return s;
  }();
  // Read before the commit, because slice may refer to an element of the sequence that the commit
  // replaces.
  const int32_t oldPosition = slice.GetPosition();
  const int32_t playPosition = document.GetPlayPosition();
  auto copy = CopySlices(document);
  copy->RemoveSlice(CSlice(slice));
  copy->AddSlice(moved);
  CommitSlices(document, copy, kStepMoveSlice);
  // The play position follows only if it stood exactly on the slice: with both at 1000 and a move
  // to 1200, it goes to 1200, while from 1001 it stays. It is set outside the transaction, after
  // the step is recorded.
  if (playPosition == oldPosition) document.SetPlayPosition(frame);
}

void SelectAllSlices(CSniporaDocument& document) {
  auto copy = CopySlices(document);
  if (!SetVisibleSlicesSelected(*copy, true)) return;
  CommitSlices(document, copy, kStepSelectAllSlices);
}

void InvertSliceSelection(CSniporaDocument& document) {
  auto copy = CopySlices(document);
  int32_t visible = 0;
  for (auto it = copy->Begin(); it != copy->End(); ++it) {
    if (!IsVisible(*copy, *it)) continue;
    it->SetSelected(!it->IsSelected());
    // Every visible slice flips, so a single one is enough to make this a change worth committing.
    ++visible;
  }
  if (visible == 0) return;
  CommitSlices(document, copy, kStepInvertSliceSelection);
}

std::vector<int32_t> BeginSliceRangeSelection(CSniporaDocument& document, bool keep) {
  std::vector<int32_t> kept;
  const CSliceSequence& slices = document.GetSliceSequence();
  if (keep) {
    int32_t index = 0;
    // The index counts all slices, visible or not, because SelectSlicesInRange counts the same
    // way. The indices hold only while no slice is added or removed between the two calls.
    for (auto it = slices.Begin(); it != slices.End(); ++it, ++index)
      if (it->IsSelected() && IsVisible(slices, *it)) kept.push_back(index);
    return kept;
  }
  auto copy = CopySlices(document);
  // The step takes the key of the range selection, so clearing the old selection and drawing the
  // band are undone together.
  if (SetVisibleSlicesSelected(*copy, false))
    CommitSlices(document, copy, kStepClearSelection, StepName(kStepSelectSlicesInRange));
  return kept;
}

void SelectSlicesInRange(CSniporaDocument& document, int32_t startFrame, int32_t endFrame,
                         const std::vector<int32_t>& keptIndices) {
  if (keptIndices.empty() && endFrame == startFrame) return;
  auto copy = CopySlices(document);
  bool changed = false;
  int32_t index = 0;
  for (auto it = copy->Begin(); it != copy->End(); ++it, ++index) {
    const bool visible = IsVisible(*copy, *it);
    // The band includes its start and excludes its end: 100 to 200 covers a slice at 100 but not
    // one at 200. The start must not exceed the end, or the band covers nothing.
    const bool inBand = startFrame <= it->GetPosition() && it->GetPosition() < endFrame;
    bool selected = it->IsSelected();
    if (keptIndices.empty()) {
      selected = visible && inBand;
    } else if (visible) {
      const bool kept = std::find(keptIndices.begin(), keptIndices.end(), index) != keptIndices.end();
      // The band inverts the kept selection. With slice 2 kept and a band over 2 and 3, slice 2 is
      // deselected and 3 selected. The result comes from the kept indices, not from the current
      // flags, so a slice the band leaves again gets its earlier selection back.
      selected = kept != inBand;
    }
    if (selected != it->IsSelected()) {
      it->SetSelected(selected);
      changed = true;
    }
  }
  // The band reports many small movements; those that reach no further slice record nothing.
  if (!changed) return;
  CommitSlices(document, copy, kStepSelectSlicesInRange);
}

void ReanalyzeAndMergeSlices(CSniporaDocument& document) {
  auto copy = CopySlices(document);
  {
    // The inner block ends the lengthy operation before an alert is shown or the result is
    // committed.
    CAnalysisLengthyOperation operation;
    copy->Reanalyze(operation);
  }
  // The slice count is the measure of success: an unchanged count is reported as nothing new and
  // the analysed copy is dropped.
  if (copy->GetSliceCount() == document.GetSliceSequence().GetSliceCount()) {
    ShowAlert(kAlertNoNewSlices);
    return;
  }
  CommitSlices(document, copy, kStepReanalyze);
}

void AddSlicesAtGrid(CSniporaDocument& document) {
  // The grid needs a loop length: the beat length divides by it.
  if (!EnsureLoopLength(document)) return;
  int32_t numerator = 4, denominator = 4;
  document.GetTimeSignature(numerator, denominator);
  // Read only now, since EnsureLoopLength may just have set them.
  const int32_t bars = document.GetBars();
  const int32_t beats = document.GetBeats();
  // A time signature a file gave as 0, or a loop without frames, has no grid.
  if (denominator <= 0 || static_cast<int64_t>(bars) * numerator + beats <= 0) return;
  const double framesPerBeat = document.GetFramesPerBeat();
  // Written as a negated comparison so that a NaN is rejected as well as zero and negative values;
  // the loop below advances by this length and would not end with a zero one.
  if (!(framesPerBeat > 0.0)) return;
  // Grid points per beat, one for each sixteenth note: a denominator of 4 gives 4, 8 gives 2 and
  // 16 gives 1. For 32 the division gives 0, and the step falls back to a whole beat.
  const int32_t count = 16 / denominator;
  const double step = count > 0 ? framesPerBeat / count : framesPerBeat;

  if (static_cast<int64_t>(count) * (static_cast<int64_t>(bars) * denominator + beats) > 1000 &&
      ShowAlert(kAlertManyGridSlices) == NSLumShellUtils::kAlertSecondButton)
    return;

  auto copy = CopySlices(document);
  const double end = document.GetLoopEnd();
  for (double t = document.GetLoopStart(); end > t; t += framesPerBeat) {
    // A point needs more than half a beat left before the loop end, so rounding can't place a
    // slice on the end or just before it. With 22050 frames per beat and a loop from 0 to 88200,
    // the beats land on 0, 22050, 44100 and 66150.
    if (end > t + 0.5 * framesPerBeat) InsertLockedSliceInSequence(*copy, static_cast<int32_t>(t));
    // Subdivisions start afresh from each beat, so their rounding error doesn't build up along the
    // loop. Fractions are cut only on insertion: a step of 5512.5 puts the first one on 5512 and
    // the second on 11025.
    double g = t;
    for (int32_t i = 1; i < count; ++i) {
      g += step;
      // The same margin, measured in steps, for the points between beats.
      if (end > g + 0.5 * step) InsertLockedSliceInSequence(*copy, static_cast<int32_t>(g));
    }
  }
  if (copy->GetSliceCount() == document.GetSliceSequence().GetSliceCount()) {
    ShowAlert(kAlertGridAddsNothing);
    return;
  }
  // All the insertions are committed as one step, so a single undo removes the entire grid.
  CommitSlices(document, copy, kStepAddSlicesAtGrid);
}

}  // namespace NSSnipora::NSDocumentUndoableAK
