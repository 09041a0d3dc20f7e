#include "foundation/undo/UndoPackage.h"

#include <exception>
#include <stdexcept>
#include <utility>

namespace NSUndoPackage {

namespace {

template <class TException>
[[noreturn]] void RaiseUndoFailure(const char* message) {
  NSVorlith::TExceptionBody body{};
  NSVorlith::CExceptionBuilder builder(body);
  builder.SetException(TException(message));
  builder.SetTargetObjectType(MakeUndoStepTargetType());
  NSVorlith::RaiseException(builder);
}

using TChangeOperation = void (CABCChange::*)();

// Runs the operation on every change of the list, first to last. When one
// throws (leaving its change as it was), the changes it already ran on are
// put back with the inverse, last first, and the failure is answered; null
// when every change ran. When putting back fails too, no kept step describes
// the document any more: forget is called and the rollback failure raised.
template <class TForget>
std::exception_ptr RunOrPutBack(const TChangeList& work, TChangeOperation run, TChangeOperation inverse,
                                TForget forget, const char* rollbackFailure) {
  std::size_t done = 0;
  try {
    for (; done < work.size(); ++done) ((*work[done]).*run)();
    return nullptr;
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    try {
      for (; done > 0; --done) ((*work[done - 1]).*inverse)();
    } catch (...) {
      forget();
      RaiseUndoFailure<std::runtime_error>(rollbackFailure);
    }
    return failure;
  }
}

}  // namespace

NSVorlith::TTargetTypeName MakeUndoStepTargetType() { return NSVorlith::TTargetTypeName("undo_step"); }

void MakeUndoStepTargetType(NSVorlith::TTargetTypeName& name) { name = MakeUndoStepTargetType(); }

// --- VTransaction ---

VTransaction::~VTransaction() {
  if (fChanges.empty()) return;
  try {
    Rollback();
  } catch (...) {
    // Without a responder there is no one to tell; ending the process
    // from a destructor would lose more than the half-undone edit.
    if (NSVorlith::GetExceptionResponder() != nullptr) {
      try {
        NSVorlith::RespondToCurrentException();
      } catch (...) {
      }
    }
  }
}

void VTransaction::Execute(CABCChange* newChange) {
  // The reference owns the change from here on, also when making it fails.
  TChangeRef change(newChange);
  if (!change) RaiseUndoFailure<std::invalid_argument>("");
  TChangeList extended(fChanges);
  extended.push_back(change);
  change->ExecuteDo();
  fChanges.swap(extended);
}

void VTransaction::Clear() noexcept { fChanges.clear(); }

void VTransaction::Rollback() {
  while (!fChanges.empty()) {
    try {
      fChanges.back()->ExecuteUndo();
    } catch (...) {
      RaiseUndoFailure<std::runtime_error>("Rollback of the edit failed");
    }
    // Only an undone change leaves the list, so the list always holds
    // exactly what is still applied.
    fChanges.pop_back();
  }
}

// --- VUndoStep ---

VUndoStep::VUndoStep(const TUTF16String& name, TChangeList changes)
    : fName(name), fChanges(std::move(changes)) {}

// --- VUndoHistory ---

VUndoHistory::VUndoHistory(std::uint64_t maximumSteps) : fMaximumSteps(maximumSteps) {
  if (maximumSteps < 1) RaiseUndoFailure<std::invalid_argument>("");
}

void VUndoHistory::Swap(VUndoHistory& other) noexcept {
  fSteps.swap(other.fSteps);
  fMergeKey.swap(other.fMergeKey);
  std::swap(fFirstStepNumber, other.fFirstStepNumber);
  std::swap(fPosition, other.fPosition);
  std::swap(fMaximumSteps, other.fMaximumSteps);
}

std::vector<TUTF16String> VUndoHistory::GetStepNames() const {
  std::vector<TUTF16String> names;
  names.reserve(fSteps.size());
  for (const auto& step : fSteps) names.push_back(step->GetName());
  return names;
}

void VUndoHistory::Commit(VTransaction& transaction, const TUTF16String& stepName,
                          const TUTF16String& mergeKey) {
  if (transaction.fChanges.empty()) return;

  VUndoHistory copy(*this);
  copy.fSteps.resize(static_cast<std::size_t>(copy.fPosition - copy.fFirstStepNumber));

  // An empty key never merges: after a move the stored key is empty too,
  // and an edit made after Undo must not vanish into the step before it.
  const bool merge = !mergeKey.empty() && copy.fMergeKey == mergeKey && !copy.fSteps.empty();
  if (merge) {
    TChangeList changes(copy.fSteps.back()->GetChanges());
    changes.insert(changes.end(), transaction.fChanges.begin(), transaction.fChanges.end());
    copy.fSteps.back() = std::make_shared<const VUndoStep>(stepName, std::move(changes));
  } else {
    copy.fSteps.push_back(std::make_shared<const VUndoStep>(stepName, transaction.fChanges));
    ++copy.fPosition;
    while (copy.fSteps.size() > copy.fMaximumSteps) {
      copy.fSteps.erase(copy.fSteps.begin());
      ++copy.fFirstStepNumber;
    }
  }
  copy.fMergeKey = mergeKey;

  Swap(copy);
  transaction.fChanges.clear();
}

void VUndoHistory::ForgetSteps() noexcept {
  fSteps.clear();
  fMergeKey.clear();
  fFirstStepNumber = fPosition;
}

void VUndoHistory::MoveTo(std::uint64_t targetPosition) {
  if (targetPosition == fPosition) return;
  if (targetPosition < fFirstStepNumber || targetPosition > fFirstStepNumber + fSteps.size())
    RaiseUndoFailure<std::out_of_range>("");

  VUndoHistory copy(*this);
  copy.fMergeKey.clear();

  const auto forget = [this] { ForgetSteps(); };
  TChangeList work;
  if (targetPosition > fPosition) {
    for (std::uint64_t n = fPosition; n < targetPosition; ++n) {
      const TChangeList& changes = fSteps[static_cast<std::size_t>(n - fFirstStepNumber)]->GetChanges();
      work.insert(work.end(), changes.begin(), changes.end());
    }
    copy.fPosition = targetPosition;
    if (const std::exception_ptr failure =
            RunOrPutBack(work, &CABCChange::ExecuteDo, &CABCChange::ExecuteUndo, forget,
                         "Rollback due to exception in ExecuteDo() failed"))
      std::rethrow_exception(failure);
  } else {
    for (std::uint64_t n = fPosition; n > targetPosition; --n) {
      const TChangeList& changes = fSteps[static_cast<std::size_t>(n - 1 - fFirstStepNumber)]->GetChanges();
      work.insert(work.end(), changes.rbegin(), changes.rend());
    }
    copy.fPosition = targetPosition;
    // What this move undid is done again, so the document is back at the
    // position the history keeps.
    if (RunOrPutBack(work, &CABCChange::ExecuteUndo, &CABCChange::ExecuteDo, forget,
                     "Rollback due to exception in ExecuteUndo() failed"))
      RaiseUndoFailure<std::runtime_error>("Exception in ExecuteUndo()");
  }
  Swap(copy);
}

}  // namespace NSUndoPackage
