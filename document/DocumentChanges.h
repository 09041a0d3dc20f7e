// The undoable changes of a document. A parameter change keeps the state
// before and after and applies one or the other; an object change owns the
// object that is not in the document and exchanges it with the document's on
// every execution. Changes never notify: the document's apply and swap
// operations mark what changed, and the document notifies once the whole
// transaction is through.
#pragma once

#include <memory>

#include "document/SniporaDocument.h"
#include "foundation/undo/UndoPackage.h"

namespace NSSnipora {

class CDocumentParametersChange final : public NSUndoPackage::CABCChange {
 public:
  CDocumentParametersChange(CSniporaDocument& document, const TDocumentParameters& after);
  void ExecuteDo() override;
  void ExecuteUndo() override { fDocument->ApplyParameters(fBefore); }

 private:
  CSniporaDocument* fDocument;
  TDocumentParameters fBefore;
  TDocumentParameters fAfter;
};

class CDocumentEffectParametersChange final : public NSUndoPackage::CABCChange {
 public:
  CDocumentEffectParametersChange(CSniporaDocument& document, const TDocumentEffectParameters& after);
  void ExecuteDo() override { fDocument->ApplyEffectParameters(fAfter); }
  void ExecuteUndo() override { fDocument->ApplyEffectParameters(fBefore); }

 private:
  CSniporaDocument* fDocument;
  TDocumentEffectParameters fBefore;
  TDocumentEffectParameters fAfter;
};

class CDocumentViewAndEditAttributesChange final : public NSUndoPackage::CABCChange {
 public:
  CDocumentViewAndEditAttributesChange(CSniporaDocument& document,
                                       const TDocumentViewAndEditAttributes& after);
  void ExecuteDo() override { fDocument->SetViewAndEditAttributes(fAfter); }
  void ExecuteUndo() override { fDocument->SetViewAndEditAttributes(fBefore); }

 private:
  CSniporaDocument* fDocument;
  TDocumentViewAndEditAttributes fBefore;
  TDocumentViewAndEditAttributes fAfter;
};

// Do and undo are the same exchange, so the two sequences only ever trade
// places.
class CSliceSequenceChange final : public NSUndoPackage::CABCChange {
 public:
  // Takes the sequence (the caller's pointer is left empty).
  CSliceSequenceChange(CSniporaDocument& document, std::unique_ptr<CSliceSequence>& sequence);
  void ExecuteDo() override { fDocument->SwapSliceSequence(fSequence); }
  void ExecuteUndo() override { fDocument->SwapSliceSequence(fSequence); }
  const CSliceSequence* GetHeldSequence() const { return fSequence.get(); }

 private:
  CSniporaDocument* fDocument;
  std::unique_ptr<CSliceSequence> fSequence;
};

// A full copy of a sample, of the sample's own class.
class CSavedWaveSample {
 public:
  explicit CSavedWaveSample(const CABCWaveSample& sample);
  virtual ~CSavedWaveSample() = default;
  CSavedWaveSample(const CSavedWaveSample&) = delete;
  CSavedWaveSample& operator=(const CSavedWaveSample&) = delete;

  // A new copy, owned by the caller.
  std::unique_ptr<CABCWaveSample> GetCopy() const;
  const CABCWaveSample& GetSample() const { return *fSample; }

 private:
  std::unique_ptr<CABCWaveSample> fSample;
};

// The document always works on a sample object of its own: the change keeps
// one saved copy of the sample that is not shown and installs fresh copies.
class CWaveSampleChange : public NSUndoPackage::CABCChange {
 public:
  // Takes the new sample (the caller's pointer is left empty).
  CWaveSampleChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample);
  void ExecuteDo() override;
  void ExecuteUndo() override { Exchange(); }
  bool IsPending() const { return fPending != nullptr; }

 protected:
  virtual void SwapIntoDocument(std::unique_ptr<CABCWaveSample>& sample);
  void Exchange();

  CSniporaDocument* fDocument;
  std::unique_ptr<CABCWaveSample> fPending;
  std::unique_ptr<CSavedWaveSample> fSaved;
};

class CWaveSampleAndSliceSequenceChange final : public CWaveSampleChange {
 public:
  CWaveSampleAndSliceSequenceChange(CSniporaDocument& document, std::unique_ptr<CABCWaveSample>& sample,
                                    std::unique_ptr<CSliceSequence>& sequence);

 private:
  void SwapIntoDocument(std::unique_ptr<CABCWaveSample>& sample) override;

  std::unique_ptr<CSliceSequence> fSequence;
};

}  // namespace NSSnipora
