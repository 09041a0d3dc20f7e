// The edits the user makes to a document's loop settings, effect settings,
// slices and sample. Each operation reads the current state, returns at once
// when nothing would change, builds the new state and commits it as one named
// undo step; the callers close the merge window with CloseUndoStep after each
// command, dialog or finished knob gesture. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "document/SniporaDocument.h"

namespace NSSnipora::NSDocumentUndoableAK {

// Commit functions: execute the change in a transaction and record it. When
// anything fails, the transaction undoes what was executed and the failure
// propagates; the document keeps its previous state.
void CommitParametersChange(CSniporaDocument& document, const TDocumentParameters& parameters,
                            const TUTF16String& stepName);
void CommitEffectParametersChange(CSniporaDocument& document, const TDocumentEffectParameters& parameters,
                                  const TUTF16String& stepName);
void CommitSliceSequenceChange(CSniporaDocument& document, std::unique_ptr<CSliceSequence>& sequence,
                               const TUTF16String& stepName);
void CommitWaveSampleChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
                            const TUTF16String& stepName);
void CommitWaveSampleAndSlicesChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
                                     std::unique_ptr<CSliceSequence>& sequence, const TUTF16String& stepName);

void CloseUndoStep(CSniporaDocument& document);

// Loop and tempo.
void SetLoopRange(CSniporaDocument& document, int32_t startFrame, int32_t endFrame);
void SetLoopEnd(CSniporaDocument& document, int32_t endFrame);
void SetLoopStart(CSniporaDocument& document, int32_t startFrame);
void SetLoopLength(CSniporaDocument& document, int32_t bars, int32_t beats);
void SetTimeSignature(CSniporaDocument& document, int32_t numerator, int32_t denominator);
void SetPitch(CSniporaDocument& document, int32_t cents);
void SetPreviewTempo(CSniporaDocument& document, int32_t milliBpm);
void ToggleSilenceSelected(CSniporaDocument& document);
void ToggleTransmitAsSlices(CSniporaDocument& document);
// XSilentAbort when it needs a loop length and the user gives none.
void TogglePreview(CSniporaDocument& document);
// True when the loop has a length, or once the user has given one.
bool EnsureLoopLength(CSniporaDocument& document);

// Envelope, gain, compressor, equalizer. The three switches do nothing
// while the preview is not active.
void SetEnvelopeOn(CSniporaDocument& document);
void SetEnvelopeAttack(CSniporaDocument& document, int32_t value);
void SetEnvelopeDecay(CSniporaDocument& document, int32_t value);
void SetEnvelopeStretch(CSniporaDocument& document, int32_t value);
void SetEnvelopeAll(CSniporaDocument& document, int32_t attack, int32_t decay, int32_t stretch);
void SetProcessingGain(CSniporaDocument& document, int32_t value);
void SetCompressorOn(CSniporaDocument& document);
void SetCompressorThreshold(CSniporaDocument& document, int32_t value);
void SetCompressorRatio(CSniporaDocument& document, int32_t value);
void SetCompressorAttack(CSniporaDocument& document, int32_t value);
void SetCompressorRelease(CSniporaDocument& document, int32_t value);
void SetCompressorAll(CSniporaDocument& document, int32_t threshold, int32_t ratio, int32_t attack,
                      int32_t release);
void SetEqOn(CSniporaDocument& document);
void SetEqAll(CSniporaDocument& document, int32_t lowCut, int32_t lowFrequency, int32_t lowQ, int32_t lowGain,
              int32_t highFrequency, int32_t highQ, int32_t highGain, int32_t highCut);
void SetEqLowCut(CSniporaDocument& document, int32_t value);
void SetEqLowFrequency(CSniporaDocument& document, int32_t value);
void SetEqLowQ(CSniporaDocument& document, int32_t value);
void SetEqLowGain(CSniporaDocument& document, int32_t value);
void SetEqHighFrequency(CSniporaDocument& document, int32_t value);
void SetEqHighQ(CSniporaDocument& document, int32_t value);
void SetEqHighGain(CSniporaDocument& document, int32_t value);
void SetEqHighCut(CSniporaDocument& document, int32_t value);

// Slices. A slice argument names the slice at its position.
void SetSensitivity(CSniporaDocument& document, int32_t sensitivity);
void SetGate(CSniporaDocument& document, int32_t gate);
void InsertLockedSlice(CSniporaDocument& document, int32_t frame);
void ToggleSliceMuted(CSniporaDocument& document, const CSlice& slice);
void ToggleSliceLocked(CSniporaDocument& document, const CSlice& slice);
void SetSelectedSlicesMuted(CSniporaDocument& document, bool mute);
void SetSelectedSlicesLocked(CSniporaDocument& document, bool lock);
void DeleteSelectedSlices(CSniporaDocument& document);
void SelectSlice(CSniporaDocument& document, const CSlice& slice, bool extend);
void DeselectSlice(CSniporaDocument& document, const CSlice& slice);
void SelectSliceBeforeMove(CSniporaDocument& document, const CSlice& slice);
void MoveSlice(CSniporaDocument& document, const CSlice& slice, int32_t frame);
void SelectAllSlices(CSniporaDocument& document);
void InvertSliceSelection(CSniporaDocument& document);
// The rubber band: the first call answers the kept selection (by index) or
// clears it; the second, called as the band moves, selects what it covers.
std::vector<int32_t> BeginSliceRangeSelection(CSniporaDocument& document, bool keep);
void SelectSlicesInRange(CSniporaDocument& document, int32_t startFrame, int32_t endFrame,
                         const std::vector<int32_t>& keptIndices);
void ReanalyzeAndMergeSlices(CSniporaDocument& document);
void AddSlicesAtGrid(CSniporaDocument& document);

// Sequence helpers of the slice operations.
bool SetSliceSelected(CSliceSequence& sequence, const CSlice& slice, bool selected);
bool SetVisibleSlicesSelected(CSliceSequence& sequence, bool selected);
void InsertLockedSliceInSequence(CSliceSequence& sequence, int32_t frame);

}  // namespace NSSnipora::NSDocumentUndoableAK
