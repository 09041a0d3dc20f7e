// The process-wide store of exception bodies, the application's exception
// responder, and the scope objects that callbacks open on entry. Bodies are
// kept per thread, so the audio thread and the main thread never share one
// and no lock is taken.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include <pthread.h>

#include "foundation/vorlith/FailureRecords.h"

namespace NSVorlith {

// Every operation acts on the calling thread's store; an id means nothing on
// another thread.
class IExceptionBodyStorage {
 public:
  virtual ~IExceptionBodyStorage() = default;

  virtual std::uint32_t CreateBody(const TExceptionBody& body) = 0;
  virtual TExceptionBody GetBody(std::uint32_t bodyId) = 0;
  virtual void AddRef(std::uint32_t bodyId) = 0;
  virtual void Release(std::uint32_t bodyId) = 0;
  virtual std::int64_t GetRefCount(std::uint32_t bodyId) = 0;
  virtual void AppendChainEntry(std::uint32_t bodyId, const TExceptionChainEntry& entry) = 0;
  virtual std::size_t GetChainLength(std::uint32_t bodyId) = 0;
  virtual TExceptionChainEntry GetChainEntry(std::uint32_t bodyId, std::size_t index) = 0;
  virtual void EnterScope() = 0;
  virtual void LeaveScope() = 0;
  virtual std::intptr_t GetScopeDepth() = 0;
  virtual std::vector<std::uint32_t> GetBodyIds() = 0;
};

// Where a failure that reached a callback boundary is reported.
class IExceptionResponder {
 public:
  virtual void RespondToException(const std::exception& exception) = 0;
  virtual void RespondToUnknownException() = 0;
  virtual ~IExceptionResponder() = default;
};

// Installs the storage (null uninstalls); the caller keeps owning it.
void SetExceptionBodyStorage(IExceptionBodyStorage* storage) noexcept;
// Throws a plain std::exception (not one of the family, so nothing recurses
// into the storage) when none is installed.
IExceptionBodyStorage& GetExceptionBodyStorage();
IExceptionBodyStorage* GetExceptionBodyStorageOrNull() noexcept;

void SetExceptionResponder(IExceptionResponder* responder) noexcept;
IExceptionResponder* GetExceptionResponder() noexcept;
// Inside a catch-all: hands the current exception to the responder. Without a
// responder the process ends with exit status -1.
void RespondToCurrentException();
void RespondToException(const std::exception& exception);
void RespondToUnknownException();

// Opened first thing by callbacks and reporting places; only counts depth.
class CExceptionBodyScope {
 public:
  CExceptionBodyScope();  // a missing storage passes on to the caller
  CExceptionBodyScope(const CExceptionBodyScope&) = delete;
  CExceptionBodyScope& operator=(const CExceptionBodyScope&) = delete;
  ~CExceptionBodyScope();
};

class CNamedExceptionBodyScope {
 public:
  explicit CNamedExceptionBodyScope(const TTargetTypeName& name);
  CNamedExceptionBodyScope(const CNamedExceptionBodyScope&) = delete;
  CNamedExceptionBodyScope& operator=(const CNamedExceptionBodyScope&) = delete;
  ~CNamedExceptionBodyScope();

  const TTargetTypeName& GetName() const noexcept { return fName; }

 private:
  TTargetTypeName fName;
};

// Marks callbacks that open no scope of their own.
class CEmptyCallbackGuard {
 public:
  CEmptyCallbackGuard() noexcept {}
  CEmptyCallbackGuard(const CEmptyCallbackGuard&) = delete;
  CEmptyCallbackGuard& operator=(const CEmptyCallbackGuard&) = delete;
  ~CEmptyCallbackGuard() {}
};

}  // namespace NSVorlith

// The program's storage: one store of bodies per thread (created on the
// thread's first body operation), linked in a list that only grows so that
// destruction frees them all, even those of threads that have ended. Destroy
// it only when no other thread uses it any more.
class CThreadSafeExceptionBodyStorage final : public NSVorlith::IExceptionBodyStorage {
 public:
  // The caller owns the result and deletes it after uninstalling it.
  static CThreadSafeExceptionBodyStorage* Create();

  CThreadSafeExceptionBodyStorage(const CThreadSafeExceptionBodyStorage&) = delete;
  CThreadSafeExceptionBodyStorage& operator=(const CThreadSafeExceptionBodyStorage&) = delete;
  ~CThreadSafeExceptionBodyStorage() override;

  std::uint32_t CreateBody(const NSVorlith::TExceptionBody& body) override;
  NSVorlith::TExceptionBody GetBody(std::uint32_t bodyId) override;
  void AddRef(std::uint32_t bodyId) override;
  void Release(std::uint32_t bodyId) override;
  std::int64_t GetRefCount(std::uint32_t bodyId) override;
  void AppendChainEntry(std::uint32_t bodyId, const NSVorlith::TExceptionChainEntry& entry) override;
  std::size_t GetChainLength(std::uint32_t bodyId) override;
  NSVorlith::TExceptionChainEntry GetChainEntry(std::uint32_t bodyId, std::size_t index) override;
  void EnterScope() override;
  void LeaveScope() override;
  std::intptr_t GetScopeDepth() override;
  std::vector<std::uint32_t> GetBodyIds() override;

  // Number of thread stores created so far.
  std::size_t GetThreadStoreCount() const noexcept;

 private:
  struct TThreadStore;

  CThreadSafeExceptionBodyStorage();
  TThreadStore& GetThreadStore();
  TThreadStore* FindThreadStore() const noexcept;

  std::atomic<TThreadStore*> fHead{nullptr};
  pthread_key_t fStoreKey{};
  pthread_key_t fScopeKey{};
};

namespace NSVorlith {
using ::CThreadSafeExceptionBodyStorage;
}
