/*
 * Carries out document edits so that they can be undone and redone. The parameter changes take the
 * state before the edit in their constructors, so each must be built before the document is
 * altered. A sample change installs its pending sample on the first execution and from then on
 * trades a saved copy with the document, for undo and redo alike. Its derived class replaces only
 * the swap step, so the slices follow the same path.
 */
#include "document/DocumentChanges.h"

#include <stdexcept>

namespace NSSnipora {

namespace {
std::unique_ptr<CABCWaveSample> Copy(const CABCWaveSample& sample) {
  std::unique_ptr<CABCWaveSample> copy(CloneWaveSample(&sample));
  // Without this check a null clone would surface only later, when a saved sample is dereferenced.
  if (!copy) throw std::invalid_argument("a sample of unknown class");
  return copy;
}
}  // namespace

CDocumentParametersChange::CDocumentParametersChange(CSniporaDocument& document,
                                                     const TDocumentParameters& after)
    : fDocument(&document), fAfter(after) {
  fBefore.ReadFromDocument(document);
}

void CDocumentParametersChange::ExecuteDo() {
  fDocument->ApplyParameters(fAfter);
  // Applying may set more than the record says (the preview tempo starts at
  // the loop's own tempo the first time the preview becomes effective); a
  // redo restores what the edit left.
  fAfter.ReadFromDocument(*fDocument);
}

CDocumentEffectParametersChange::CDocumentEffectParametersChange(CSniporaDocument& document,
                                                                 const TDocumentEffectParameters& after)
    : fDocument(&document), fAfter(after) {
  fBefore.ReadFromDocument(document);
}

CDocumentViewAndEditAttributesChange::CDocumentViewAndEditAttributesChange(
    CSniporaDocument& document, const TDocumentViewAndEditAttributes& after)
    : fDocument(&document), fBefore(document.GetViewAndEditAttributes()), fAfter(after) {}

CSliceSequenceChange::CSliceSequenceChange(CSniporaDocument& document,
                                           std::unique_ptr<CSliceSequence>& sequence)
    : fDocument(&document), fSequence(std::move(sequence)) {
  if (!fSequence) throw std::invalid_argument("slice change without a sequence");
  fSequence->Recalculate();
}

CSavedWaveSample::CSavedWaveSample(const CABCWaveSample& sample) : fSample(Copy(sample)) {}

std::unique_ptr<CABCWaveSample> CSavedWaveSample::GetCopy() const { return Copy(*fSample); }

CWaveSampleChange::CWaveSampleChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample)
    : fDocument(&document), fPending(std::move(sample)) {
  if (!fPending) throw std::invalid_argument("sample change without a sample");
  fPending->CreatePreview();
}

void CWaveSampleChange::SwapIntoDocument(std::unique_ptr<CABCWaveSample>& sample) {
  fDocument->SwapWaveSample(sample);
}

void CWaveSampleChange::ExecuteDo() {
  // Only the first successful execution finds a pending sample; a redo takes the exchange, just as
  // undo does.
  if (!fPending) {
    Exchange();
    return;
  }
  // The saved copy is stored before the swap, so a failed swap leaves the
  // change able to install the pending sample on a later attempt.
  fSaved = std::make_unique<CSavedWaveSample>(fDocument->GetWaveSample());
  SwapIntoDocument(fPending);
  // What the swap left here is no longer needed, since fSaved has its copy, and the empty pointer
  // marks the first execution as done.
  fPending.reset();
}

void CWaveSampleChange::Exchange() {
  // Both copies are made before the swap and fSaved is replaced last, so a failure on the way
  // keeps the old saved sample.
  std::unique_ptr<CABCWaveSample> incoming = fSaved->GetCopy();
  auto outgoing = std::make_unique<CSavedWaveSample>(fDocument->GetWaveSample());
  SwapIntoDocument(incoming);
  fSaved = std::move(outgoing);
}

CWaveSampleAndSliceSequenceChange::CWaveSampleAndSliceSequenceChange(
    CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
    std::unique_ptr<CSliceSequence>& sequence)
    : CWaveSampleChange(document, sample), fSequence(std::move(sequence)) {
  if (!fSequence) throw std::invalid_argument("sample change without a slice sequence");
  fSequence->Recalculate();
}

void CWaveSampleAndSliceSequenceChange::SwapIntoDocument(std::unique_ptr<CABCWaveSample>& sample) {
  // fSequence takes part in every swap, so undo brings back the earlier slices together with their
  // sample.
  fDocument->SwapWaveSampleAndSlices(sample, fSequence);
}

}  // namespace NSSnipora
