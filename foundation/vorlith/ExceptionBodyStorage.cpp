/*
 * Keeps exception bodies separately for each thread and passes caught exceptions to one installed
 * responder. Two process-wide pointers name the storage and the responder in use; neither object
 * is owned here. CThreadSafeExceptionBodyStorage finds the calling thread's store through a
 * pthread key, so work on bodies needs no lock, and an id is meaningful only on the thread that
 * created it. The stores also form one shared list, which grows until the destructor deletes them.
 * Scopes are just a per-thread counter under a second key.
 */
#include "foundation/vorlith/ExceptionBodyStorage.h"

#include <cstdlib>
#include <map>
#include <new>

#include "foundation/vorlith/ExceptionBodies.h"

namespace NSVorlith {
namespace {

std::atomic<IExceptionBodyStorage*> gStorage{nullptr};
std::atomic<IExceptionResponder*> gResponder{nullptr};

// Without a responder the process ends here. std::exit does not unwind the stack, so the
// destructors of the callers' locals do not run.
IExceptionResponder& ResponderOrExit() {
  IExceptionResponder* responder = gResponder.load();
  if (responder == nullptr) std::exit(-1);
  return *responder;
}

}  // namespace

// Swaps the pointer only: the former storage is not deleted, and ids it gave out are looked up in
// the new one from then on.
void SetExceptionBodyStorage(IExceptionBodyStorage* storage) noexcept { gStorage.store(storage); }

IExceptionBodyStorage& GetExceptionBodyStorage() {
  IExceptionBodyStorage* storage = gStorage.load();
  // A plain exception, because raising through the builder needs a storage itself and would come
  // back here.
  if (storage == nullptr) throw std::exception();
  return *storage;
}

IExceptionBodyStorage* GetExceptionBodyStorageOrNull() noexcept { return gStorage.load(); }

void SetExceptionResponder(IExceptionResponder* responder) noexcept { gResponder.store(responder); }

IExceptionResponder* GetExceptionResponder() noexcept { return gResponder.load(); }

void RespondToCurrentException() {
  // Outside a handler there is nothing to rethrow; rethrowing would terminate.
  if (!std::current_exception()) {
    RespondToUnknownException();
    return;
  }
  try {
    throw;
  } catch (const std::exception& exception) {
    // An exception thrown by the responder leaves this function; the catch-all below does not
    // cover its sibling handler.
    RespondToException(exception);
  } catch (...) {
    RespondToUnknownException();
  }
}

void RespondToException(const std::exception& exception) { ResponderOrExit().RespondToException(exception); }

void RespondToUnknownException() { ResponderOrExit().RespondToUnknownException(); }

// If this throws, the object never exists and its destructor does not run, so entering and leaving
// stay paired.
CExceptionBodyScope::CExceptionBodyScope() { GetExceptionBodyStorage().EnterScope(); }

CExceptionBodyScope::~CExceptionBodyScope() {
  try {
    // The storage is looked up again, so the one entered must still be installed when the scope
    // ends.
    GetExceptionBodyStorage().LeaveScope();
  } catch (...) {
  }
}

// Counts in the same depth as CExceptionBodyScope; the name stays in this object and is not passed
// to the storage.
CNamedExceptionBodyScope::CNamedExceptionBodyScope(const TTargetTypeName& name) : fName(name) {
  IExceptionBodyStorage& storage = GetExceptionBodyStorage();
  (void)storage.GetScopeDepth();
  storage.EnterScope();
}

CNamedExceptionBodyScope::~CNamedExceptionBodyScope() {
  try {
    GetExceptionBodyStorage().LeaveScope();
  } catch (...) {
  }
}

}  // namespace NSVorlith

using NSVorlith::TExceptionBody;
using NSVorlith::TExceptionChainEntry;

// One thread's bodies. Other threads reach a store only through the list, to count or delete it.
struct CThreadSafeExceptionBodyStorage::TThreadStore {
  struct TStoredBody {
    // The first reference is the one CreateBody hands to its caller.
    std::int64_t fRefCount = 1;
    TExceptionBody fBody;
    std::vector<TExceptionChainEntry> fChain;
  };

  // Signed keys: ids are compared as signed numbers.
  std::map<std::int32_t, TStoredBody> fBodies;
  // Counted per thread: two threads both give out 3 first, for different bodies.
  std::uint32_t fNextId = 3;
  // Set before the store is published in the list and not changed afterwards, so the list can be
  // walked without a lock.
  TThreadStore* fLink = nullptr;

  TStoredBody* Find(std::uint32_t bodyId) {
    auto it = fBodies.find(static_cast<std::int32_t>(bodyId));
    return it != fBodies.end() ? &it->second : nullptr;
  }
};

CThreadSafeExceptionBodyStorage* CThreadSafeExceptionBodyStorage::Create() {
  return new CThreadSafeExceptionBodyStorage();
}

CThreadSafeExceptionBodyStorage::CThreadSafeExceptionBodyStorage() {
  // The key has no destructor function, so a store outlasts its thread and stays in the list until
  // the storage is destroyed.
  if (pthread_key_create(&fStoreKey, nullptr) != 0) {
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(TExceptionBody()).SetException(std::bad_alloc()));
  }
  if (pthread_key_create(&fScopeKey, nullptr) != 0) {
    // The destructor does not run for an object whose constructor throws, so the first key is
    // deleted by hand.
    pthread_key_delete(fStoreKey);
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(TExceptionBody()).SetException(std::bad_alloc()));
  }
}

CThreadSafeExceptionBodyStorage::~CThreadSafeExceptionBodyStorage() {
  // No thread may use the storage from here on, since the threads' key values still point to the
  // stores being deleted.
  TThreadStore* store = fHead.exchange(nullptr);
  while (store != nullptr) {
    TThreadStore* link = store->fLink;
    delete store;
    store = link;
  }
  pthread_key_delete(fScopeKey);
  pthread_key_delete(fStoreKey);
}

CThreadSafeExceptionBodyStorage::TThreadStore* CThreadSafeExceptionBodyStorage::FindThreadStore()
    const noexcept {
  return static_cast<TThreadStore*>(pthread_getspecific(fStoreKey));
}

CThreadSafeExceptionBodyStorage::TThreadStore& CThreadSafeExceptionBodyStorage::GetThreadStore() {
  if (TThreadStore* store = FindThreadStore()) return *store;
  auto* store = new TThreadStore();
  TThreadStore* head = fHead.load();
  do {
    // A failed exchange loads the current head into head, so the link is set again on each pass.
    store->fLink = head;
  } while (!fHead.compare_exchange_weak(head, store, std::memory_order_seq_cst));
  // From here the list owns the store, so a failure below leaks nothing.
  if (pthread_setspecific(fStoreKey, store) != 0) throw std::bad_alloc();
  return *store;
}

std::uint32_t CThreadSafeExceptionBodyStorage::CreateBody(const TExceptionBody& body) {
  TThreadStore& store = GetThreadStore();
  const std::uint32_t bodyId = store.fNextId;
  TThreadStore::TStoredBody stored;
  stored.fBody = body;
  store.fBodies.emplace(static_cast<std::int32_t>(bodyId), std::move(stored));
  // Advanced only after the insertion, so a failed allocation uses up no id.
  ++store.fNextId;
  return bodyId;
}

// An id the calling thread does not hold touches nothing: reads answer an
// empty record, writes do nothing.
TExceptionBody CThreadSafeExceptionBodyStorage::GetBody(std::uint32_t bodyId) {
  // GetThreadStore creates a missing store, so even a read can allocate and throw.
  auto* stored = GetThreadStore().Find(bodyId);
  return stored != nullptr ? stored->fBody : TExceptionBody();
}

void CThreadSafeExceptionBodyStorage::AddRef(std::uint32_t bodyId) {
  if (auto* stored = GetThreadStore().Find(bodyId)) ++stored->fRefCount;
}

void CThreadSafeExceptionBodyStorage::Release(std::uint32_t bodyId) {
  TThreadStore& store = GetThreadStore();
  auto it = store.fBodies.find(static_cast<std::int32_t>(bodyId));
  if (it == store.fBodies.end()) return;
  // After CreateBody and one AddRef the count is 2; the second Release brings it to 0 and removes
  // the body with its chain.
  if (--it->second.fRefCount <= 0) store.fBodies.erase(it);
}

std::int64_t CThreadSafeExceptionBodyStorage::GetRefCount(std::uint32_t bodyId) {
  auto* stored = GetThreadStore().Find(bodyId);
  return stored != nullptr ? stored->fRefCount : 0;
}

void CThreadSafeExceptionBodyStorage::AppendChainEntry(std::uint32_t bodyId,
                                                       const TExceptionChainEntry& entry) {
  if (auto* stored = GetThreadStore().Find(bodyId)) stored->fChain.push_back(entry);
}

std::size_t CThreadSafeExceptionBodyStorage::GetChainLength(std::uint32_t bodyId) {
  auto* stored = GetThreadStore().Find(bodyId);
  return stored != nullptr ? stored->fChain.size() : 0;
}

TExceptionChainEntry CThreadSafeExceptionBodyStorage::GetChainEntry(std::uint32_t bodyId, std::size_t index) {
  auto* stored = GetThreadStore().Find(bodyId);
  if (stored == nullptr || index >= stored->fChain.size()) return TExceptionChainEntry();
  return stored->fChain[index];
}

// The depth lives in the key's pointer-sized value itself, so scopes alone
// never create a thread store.
void CThreadSafeExceptionBodyStorage::EnterScope() {
  // A key never set on this thread reads as null, which gives depth 0.
  const std::intptr_t depth = GetScopeDepth();
  if (pthread_setspecific(fScopeKey, reinterpret_cast<void*>(depth + 1)) != 0) throw std::bad_alloc();
}

// Has to run on the thread that entered, as each thread has its own depth.
void CThreadSafeExceptionBodyStorage::LeaveScope() {
  const std::intptr_t depth = GetScopeDepth();
  pthread_setspecific(fScopeKey, reinterpret_cast<void*>(depth - 1));
}

std::intptr_t CThreadSafeExceptionBodyStorage::GetScopeDepth() {
  return reinterpret_cast<std::intptr_t>(pthread_getspecific(fScopeKey));
}

std::vector<std::uint32_t> CThreadSafeExceptionBodyStorage::GetBodyIds() {
  TThreadStore& store = GetThreadStore();
  std::vector<std::uint32_t> ids;
  ids.reserve(store.fBodies.size());
  // The order follows the signed keys, so ids from 0x80000000 up come before the smaller ones.
  for (const auto& [bodyId, stored] : store.fBodies) ids.push_back(static_cast<std::uint32_t>(bodyId));
  return ids;
}

// Includes stores of threads that have ended. Stores added during the walk go in front of the head
// already read and are not counted.
std::size_t CThreadSafeExceptionBodyStorage::GetThreadStoreCount() const noexcept {
  std::size_t count = 0;
  for (TThreadStore* store = fHead.load(); store != nullptr; store = store->fLink) ++count;
  return count;
}
