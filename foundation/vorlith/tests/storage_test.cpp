/*
 * Exercises the exception body storage: ids, reference counts, chains and scope depths on one
 * thread and across several, then the responder functions and a shortage of thread-specific keys.
 * Tests reach the installed storage through Storage() while the fixture's fStorage owns it, so a
 * test that uninstalls or destroys the storage has to install one again before it calls Storage().
 * Helpers run code on a second thread, record what a responder receives and use up the process's
 * keys.
 */
#include <atomic>
#include <thread>
#include <typeinfo>
#include <vector>

#include "foundation/vorlith/tests/VorlithTestSupport.h"

using namespace NSVorlith;
using NSVorlithTest::CVorlithTest;
using NSVorlithTest::Raise;

namespace {

// Joining before the return lets the callable capture the caller's locals by reference and lets
// the caller read them afterwards without locks. The thread has ended by then, so later checks see
// what an ended thread leaves behind.
template <typename F>
void OnOtherThread(F f) {
  std::thread thread(f);
  thread.join();
}

}  // namespace

TEST_F(CVorlithTest, IdsStartAtThreeOnEveryThreadAndBodiesStayApart) {
  EXPECT_EQ(Storage().CreateBody(TExceptionBody()), 3u);
  EXPECT_EQ(Storage().CreateBody(TExceptionBody()), 4u);
  std::vector<std::uint32_t> otherIds;
  OnOtherThread([&] {
    EXPECT_EQ(Storage().CreateBody(TExceptionBody()), 3u);
    // The literal 3 is this thread's own first body, just created. The chain entry and the extra
    // reference go to it alone, which the counts of 1 and 0 after the join confirm.
    Storage().AppendChainEntry(3, TExceptionChainEntry(TExceptionBody(), 25, "other"));
    Storage().AddRef(3);
    otherIds = Storage().GetBodyIds();
    EXPECT_EQ(Storage().GetRefCount(3), 2);
  });
  EXPECT_EQ(otherIds, std::vector<std::uint32_t>({3}));
  // The other thread's body 3 is not ours.
  EXPECT_EQ(Storage().GetRefCount(3), 1);
  EXPECT_EQ(Storage().GetChainLength(3), 0u);
  EXPECT_EQ(Storage().GetBodyIds(), std::vector<std::uint32_t>({3, 4}));
  // The ended thread's store still counts: one for it and one for this thread.
  EXPECT_EQ(Storage().GetThreadStoreCount(), 2u);
}

TEST_F(CVorlithTest, IdsAreNeverReusedWithinAThread) {
  const std::uint32_t first = Storage().CreateBody(TExceptionBody());
  Storage().Release(first);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
  // The store is empty here, yet numbering goes on: 3 was released and 4 comes next.
  EXPECT_EQ(Storage().CreateBody(TExceptionBody()), first + 1);
}

TEST_F(CVorlithTest, ReleaseOfTheLastReferenceRemovesTheBody) {
  TExceptionBody record;
  record.fValue = 42;
  const std::uint32_t bodyId = Storage().CreateBody(record);
  Storage().AppendChainEntry(bodyId, TExceptionChainEntry(TExceptionBody(), 22, "first"));
  Storage().AppendChainEntry(bodyId, TExceptionChainEntry(TExceptionBody(), 5, ""));
  EXPECT_EQ(Storage().GetBody(bodyId).fValue, 42);
  EXPECT_EQ(Storage().GetChainLength(bodyId), 2u);
  EXPECT_EQ(Storage().GetChainEntry(bodyId, 0).fMessage, "first");
  // Creation counts as one reference, so the count goes 1, 2, 1, 0 and the body outlives the first
  // Release.
  Storage().AddRef(bodyId);
  Storage().Release(bodyId);
  EXPECT_EQ(Storage().GetBodyIds(), std::vector<std::uint32_t>({bodyId}));
  Storage().Release(bodyId);
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}

TEST_F(CVorlithTest, UnknownIdsTouchNoOtherBody) {
  const std::uint32_t bodyId = Storage().CreateBody(TExceptionBody());
  // 0, 1 and 2 lie below the first id, 3, and 99 lies above the one body made. Such calls are
  // ignored, and the reads answer 0, 0 and an entry with failure code 5.
  for (std::uint32_t unknown : {0u, 1u, 2u, 99u, kNoExceptionBodyId}) {
    Storage().AddRef(unknown);
    Storage().Release(unknown);
    Storage().AppendChainEntry(unknown, TExceptionChainEntry());
    EXPECT_EQ(Storage().GetRefCount(unknown), 0);
    EXPECT_EQ(Storage().GetChainLength(unknown), 0u);
    EXPECT_EQ(Storage().GetChainEntry(unknown, 0).fFailureCode, 5);
  }
  EXPECT_EQ(Storage().GetChainEntry(bodyId, 7).fFailureCode, 5);  // past the chain's end
  EXPECT_EQ(Storage().GetRefCount(bodyId), 1);
  EXPECT_EQ(Storage().GetChainLength(bodyId), 0u);
  EXPECT_EQ(Storage().GetBodyIds(), std::vector<std::uint32_t>({bodyId}));
}

TEST_F(CVorlithTest, ScopesCountPerThreadAndCreateNoStore) {
  {
    CExceptionBodyScope outer;
    CNamedExceptionBodyScope inner("");
    EXPECT_EQ(Storage().GetScopeDepth(), 2);
    // Starts at -1 so that a 0 can come only from the other thread's read.
    std::intptr_t otherDepth = -1;
    OnOtherThread([&] {
      otherDepth = Storage().GetScopeDepth();
      CExceptionBodyScope scope;
      EXPECT_EQ(Storage().GetScopeDepth(), 1);
    });
    EXPECT_EQ(otherDepth, 0);
  }
  EXPECT_EQ(Storage().GetScopeDepth(), 0);
  // Direct calls move the same counter as the scope objects: 2 after both entries, 1 after one
  // exit, 0 at the end. No body was made, so no store exists.
  Storage().EnterScope();
  Storage().EnterScope();
  Storage().LeaveScope();
  EXPECT_EQ(Storage().GetScopeDepth(), 1);
  Storage().LeaveScope();
  EXPECT_EQ(Storage().GetThreadStoreCount(), 0u);
}

TEST_F(CVorlithTest, DestroyingTheStorageFreesTheStoresOfEndedThreads) {
  // Bodies left behind by two threads are freed with the storage; the leak
  // checker of the sanitizer build watches this.
  for (int i = 0; i < 2; ++i) {
    OnOtherThread([&] {
      const std::uint32_t bodyId = Storage().CreateBody(TExceptionBody());
      // 200 characters exceed the string's inline buffer, so the entry owns heap memory for its
      // message too.
      Storage().AppendChainEntry(bodyId, TExceptionChainEntry(TExceptionBody(), 22, std::string(200, 'x'),
                                                              {MakeTargetObjectTypeProperty("disk")}));
    });
  }
  EXPECT_EQ(Storage().GetThreadStoreCount(), 2u);
  // Uninstalled first, so the global pointer does not refer to a destroyed storage.
  SetExceptionBodyStorage(nullptr);
  fStorage.reset();
  // A second storage starts afresh, also on this thread.
  fStorage.reset(CThreadSafeExceptionBodyStorage::Create());
  SetExceptionBodyStorage(fStorage.get());
  EXPECT_EQ(Storage().GetScopeDepth(), 0);
  EXPECT_EQ(Storage().CreateBody(TExceptionBody()), 3u);
}

TEST_F(CVorlithTest, ThreadsRaiseAndCatchConcurrentlyOnTheirOwnBodies) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 300;
  // The threads count failures here and the main thread checks the total once, after the joins.
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      CExceptionBodyScope scope;
      for (int round = 0; round < kRounds; ++round) {
        try {
          try {
            Raise(XRead(""), "file");
          } catch (const std::exception& e) {
            // The caught exception gets an added property and is raised again inside its own
            // handler. The outer handler expects the type XRead to survive, although this one
            // caught it as std::exception.
            CExceptionBuilder builder{TExceptionBody()};
            builder.SetException(e).SetTargetObjectType("disk");
            RaiseException(builder);
          }
        } catch (const XRead& e) {
          if (!CExceptionBodyRef(e).HasTargetObjectType("disk")) ++failures;
        } catch (...) {
          ++failures;
        }
      }
      // All 300 rounds must have released their bodies, and the one scope left is the thread's
      // own.
      if (!Storage().GetBodyIds().empty()) ++failures;
      if (Storage().GetScopeDepth() != 1) ++failures;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Storage().GetThreadStoreCount(), static_cast<std::size_t>(kThreads));
}

// ---- The responder.

namespace {

class CRecordingResponder : public IExceptionResponder {
 public:
  void RespondToException(const std::exception& exception) override {
    // Only the address is kept, for comparison; the exception may be gone later, so its code is
    // read now.
    fException = &exception;
    fCode = GetFailureCode(&exception);
  }
  void RespondToUnknownException() override { ++fUnknown; }

  const std::exception* fException = nullptr;
  std::int32_t fCode = 0;
  int fUnknown = 0;
};

class CResponderTest : public CVorlithTest {
 protected:
  void SetUp() override {
    CVorlithTest::SetUp();
    SetExceptionResponder(&fResponder);
  }
  void TearDown() override {
    // Uninstalled before fResponder is destroyed with the fixture.
    SetExceptionResponder(nullptr);
    CVorlithTest::TearDown();
  }
  CRecordingResponder fResponder;
};

}  // namespace

TEST_F(CResponderTest, CurrentExceptionGoesToTheMatchingHalf) {
  try {
    throw 17;
  } catch (...) {
    RespondToCurrentException();
  }
  EXPECT_EQ(fResponder.fUnknown, 1);
  EXPECT_EQ(fResponder.fException, nullptr);

  try {
    throw XNotFound("");
  } catch (const std::exception& caught) {
    try {
      // Rethrowing keeps the same exception object, so the responder gets the address of caught.
      throw;
    } catch (...) {
      RespondToCurrentException();
    }
    EXPECT_EQ(fResponder.fException, &caught);
  }
  EXPECT_EQ(fResponder.fCode, 34);
  EXPECT_EQ(fResponder.fUnknown, 1);

  EXPECT_EQ(GetExceptionResponder(), &fResponder);
  // Outside any handler there is nothing to rethrow.
  RespondToCurrentException();
  EXPECT_EQ(fResponder.fUnknown, 2);
}

TEST(ResponderDeathTest, WithoutAResponderTheProcessEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetExceptionResponder(nullptr);
  EXPECT_EXIT(
      {
        try {
          throw XRead("");
        } catch (...) {
          RespondToCurrentException();
        }
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(
      {
        try {
          throw 1;
        } catch (...) {
          RespondToCurrentException();
        }
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RespondToException(std::exception()), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(RespondToUnknownException(), ::testing::ExitedWithCode(255), "");
}

// ---- Thread-specific keys that cannot be created.

namespace {

// Takes every free thread-specific key but `spare` of them for its lifetime.
class CKeyExhaustion {
 public:
  explicit CKeyExhaustion(std::size_t spare) {
    // The number of free keys is not known beforehand, so the loop runs until creation fails and
    // then hands back `spare` keys.
    pthread_key_t key;
    while (pthread_key_create(&key, nullptr) == 0) fKeys.push_back(key);
    for (std::size_t i = 0; i < spare && !fKeys.empty(); ++i) {
      pthread_key_delete(fKeys.back());
      fKeys.pop_back();
    }
  }
  ~CKeyExhaustion() {
    for (pthread_key_t key : fKeys) pthread_key_delete(key);
  }
  // Makes count keys for a moment and deletes those it made, so the number of free keys is
  // unchanged; a count of 0 succeeds at once.
  bool CanCreateKeys(std::size_t count) {
    std::vector<pthread_key_t> keys(count);
    std::size_t made = 0;
    while (made < count && pthread_key_create(&keys[made], nullptr) == 0) ++made;
    for (std::size_t i = 0; i < made; ++i) pthread_key_delete(keys[i]);
    return made == count;
  }

 private:
  std::vector<pthread_key_t> fKeys;
};

}  // namespace

TEST_F(CVorlithTest, StorageWithoutKeysFailsAndGivesBackWhatItTook) {
  // Installed storage: the failure is raised as a memory failure of the family.
  for (std::size_t spare : {0u, 1u}) {
    CKeyExhaustion exhaustion(spare);
    EXPECT_THROW(delete CThreadSafeExceptionBodyStorage::Create(), NSVorlith::NSVorlithDetails::XStdBadAlloc)
        << spare;
    // The first key is deleted again when the second cannot be made.
    EXPECT_TRUE(exhaustion.CanCreateKeys(spare)) << spare;
  }
  // As at start-up, before any storage is installed: the plain exception.
  SetExceptionBodyStorage(nullptr);
  {
    CKeyExhaustion exhaustion(1);
    try {
      delete CThreadSafeExceptionBodyStorage::Create();
      ADD_FAILURE() << "no failure";
    } catch (const std::exception& e) {
      // typeid of a reference gives the dynamic type, so a derived exception would fail here.
      EXPECT_EQ(typeid(e), typeid(std::exception));
    }
  }
  SetExceptionBodyStorage(fStorage.get());
  EXPECT_TRUE(Storage().GetBodyIds().empty());
}
