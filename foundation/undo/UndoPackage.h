// The undo history of one document: changes, the transaction an edit runs
// in, and the named steps the user moves through with Undo and Redo.
// The package knows no documents; the document owns one history, names the
// steps and picks their merge keys. Main thread only, nothing here locks.
#pragma once

#include "foundation/corvane/TextPackage.h"
#include "foundation/vorlith/Vorlith.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace NSUndoPackage {

// One undoable change. Both operations may throw; a change that throws is
// taken to have left the document as it was before the call.
class CABCChange {
 public:
  virtual ~CABCChange() = default;
  virtual void ExecuteDo() = 0;
  virtual void ExecuteUndo() = 0;

  CABCChange(const CABCChange&) = delete;
  CABCChange& operator=(const CABCChange&) = delete;

 protected:
  CABCChange() = default;
};

using TChangeRef = std::shared_ptr<CABCChange>;
using TChangeList = std::vector<TChangeRef>;

// "undo_step": the target type of every failure raised here.
NSVorlith::TTargetTypeName MakeUndoStepTargetType();
void MakeUndoStepTargetType(NSVorlith::TTargetTypeName& name);

// The changes of one edit that are applied and not yet committed.
class VTransaction {
 public:
  VTransaction() = default;
  // Rolls back whatever is still held. A rollback that fails half way is
  // reported to the application's exception responder, because it cannot
  // travel from here and the edit's own failure does not say that part of
  // the edit is still applied.
  ~VTransaction();

  VTransaction(const VTransaction&) = delete;
  VTransaction& operator=(const VTransaction&) = delete;

  // Takes ownership of a newly created change and applies it. When
  // ExecuteDo throws, the transaction is as before and the change is gone.
  void Execute(CABCChange* newChange);

  // Forgets the changes without undoing them; they stay applied.
  void Clear() noexcept;

  // Undoes the changes, last first. When an ExecuteUndo throws, the
  // failing change and every change before it stay in the transaction
  // (they are still applied, so the caller can still commit them as a
  // step) and a failure with the target "undo_step" is raised.
  void Rollback();

  bool IsEmpty() const noexcept { return fChanges.empty(); }
  const TChangeList& GetChanges() const noexcept { return fChanges; }

 private:
  friend class VUndoHistory;
  TChangeList fChanges;
};

// One entry of the history; never changed once made.
class VUndoStep {
 public:
  VUndoStep(const TUTF16String& name, TChangeList changes);

  const TUTF16String& GetName() const noexcept { return fName; }
  const TChangeList& GetChanges() const noexcept { return fChanges; }

 private:
  const TUTF16String fName;
  const TChangeList fChanges;
};

// Positions and step numbers are absolute: the step numbered n sits at
// index n - first step number; steps below the position are done.
class VUndoHistory {
 public:
  // maximumSteps below 1 raises std::invalid_argument.
  explicit VUndoHistory(std::uint64_t maximumSteps);
  VUndoHistory(const VUndoHistory& other) = default;
  VUndoHistory& operator=(const VUndoHistory&) = delete;

  void Swap(VUndoHistory& other) noexcept;

  std::uint64_t GetFirstStepNumber() const noexcept { return fFirstStepNumber; }
  std::uint64_t GetPosition() const noexcept { return fPosition; }
  std::uint64_t GetMaximumSteps() const noexcept { return fMaximumSteps; }
  std::uint64_t GetStepCount() const noexcept { return fSteps.size(); }
  bool CanUndo() const noexcept { return fPosition > fFirstStepNumber; }
  bool CanRedo() const noexcept { return fPosition < fFirstStepNumber + fSteps.size(); }

  // The names of all kept steps, oldest first.
  std::vector<TUTF16String> GetStepNames() const;

  // Records the transaction's changes as a step, or merges them into the
  // last step when the key equals the stored one, and empties the
  // transaction. An empty transaction changes nothing, not even the key.
  void Commit(VTransaction& transaction, const TUTF16String& stepName, const TUTF16String& mergeKey);

  void ClearMergeKey() noexcept { fMergeKey.clear(); }

  // Undoes or redoes whole steps until the position is the target, which
  // must lie within the kept steps (else std::out_of_range). On failure the
  // document is put back where the history says it is and the failure is
  // raised; when even that fails, no kept step describes the document any
  // more, so the steps are dropped (nothing left to undo or redo) and the
  // rollback failure is raised.
  void MoveTo(std::uint64_t targetPosition);

 private:
  void ForgetSteps() noexcept;

  std::vector<std::shared_ptr<const VUndoStep>> fSteps;
  TUTF16String fMergeKey;
  std::uint64_t fFirstStepNumber = 0;
  std::uint64_t fPosition = 0;
  std::uint64_t fMaximumSteps;
};

}  // namespace NSUndoPackage
