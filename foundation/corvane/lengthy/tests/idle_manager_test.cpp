/*
 * Checks the idle manager by handing it chosen times instead of waiting: clients are registered by
 * rate kind, RunIdle gets a time from At, and call counts or a shared log show who ran and in
 * which order. The shell fake counts wake-ups and can be told to refuse them. The manager is a
 * single instance shared by all these tests, so clients take themselves out of it when they are
 * destroyed.
 */
#include "foundation/corvane/lengthy/IdleManager.h"
#include "foundation/corvane/shell/LumShellUtils.h"
#include "platform/lumshell/LumShellFake.h"

#include <gtest/gtest.h>

#include <functional>
#include <list>
#include <memory>
#include <stdexcept>

using namespace NSCorvane;

namespace {

TAbsoluteTime At(std::int64_t ms) {
  // Well past the clock's start, so that a first run is due.
  return MicrosecondsToAbsolute((100000 + ms) * 1000);
}

// A client that counts its calls, writes its name to a log if it has one, and then runs an action.
// The count and the log come first, so a call whose action throws is still recorded.
class CClient final : public IIdleable {
 public:
  explicit CClient(std::vector<std::string>* log = nullptr, std::string name = {})
      : fLog(log), fName(std::move(name)) {}
  ~CClient() override {
    // One Unregister takes only one entry per bucket, and some tests leave a client in the same
    // bucket twice. A second call clears that entry too, before the manager is left with a
    // dangling pointer.
    CIdleManager::GetInstance().Unregister(this);
    CIdleManager::GetInstance().Unregister(this);
  }
  void OnIdle() override {
    ++fCalls;
    if (fLog) fLog->push_back(fName);
    if (fAction) fAction();
  }
  std::vector<std::string>* fLog;
  std::string fName;
  int fCalls = 0;
  std::function<void()> fAction;
};

struct IdleManager : ::testing::Test {
  // Register wakes the shell, so one must be open before a test adds its first client.
  void SetUp() override { NSLumShellUtils::OpenLumShell(); }
  void TearDown() override { NSLumShellUtils::CloseLumShell(); }
  CIdleManager& fManager = CIdleManager::GetInstance();
};

TEST_F(IdleManager, RateClassesDecideTheNextInterval) {
  struct TCase {
    std::vector<std::uint32_t> kinds;
    std::int64_t interval;
  };
  // The shortest period among the filled buckets wins, so 29 with 21 gives 10 rather than 10000.
  // Kinds 0, 5 and 30 lie outside 21 to 29 and give 0, and no client at all gives 60000.
  const TCase cases[] = {
      {{}, 60000}, {{23}, 50},  {{29, 21}, 10}, {{24, 5}, 0}, {{0}, 0},     {{30}, 0},    {{21}, 10},
      {{22}, 20},  {{24}, 100}, {{25}, 200},    {{26}, 500},  {{27}, 1000}, {{28}, 2000}, {{29}, 10000},
  };
  for (const TCase& c : cases) {
    std::list<CClient> clients;
    for (std::uint32_t kind : c.kinds) {
      clients.emplace_back();
      fManager.Register(&clients.back(), kind);
    }
    EXPECT_EQ(fManager.GetNextIdleInterval(), c.interval) << testing::PrintToString(c.kinds);
  }
}

TEST_F(IdleManager, RegisteringWakesTheShell) {
  CClient client;
  const int before = NSLumShellFake::GetRecord().wakeUps;
  fManager.Register(&client, 24);
  EXPECT_EQ(NSLumShellFake::GetRecord().wakeUps, before + 1);
  NSLumShellFake::GetFailures().wakeUp = NSLumShell::kRuntimeError;
  CClient second;
  EXPECT_THROW(fManager.Register(&second, 24), std::runtime_error);

  // A refused registration leaves nothing behind: an idle client whose
  // constructor fails this way is freed without ever unregistering.
  struct TOwner {
    int calls = 0;
    void Tick() { ++calls; }
  } owner;
  NSLumShellFake::GetFailures().wakeUp = NSLumShell::kRuntimeError;
  EXPECT_THROW(std::make_unique<CIdleClient<TOwner>>(21, &owner, &TOwner::Tick, false), std::runtime_error);
  // The one entry left is the first client's, at 100 ms; a leftover of the refused kind 21 would
  // make this 10.
  EXPECT_EQ(fManager.GetNextIdleInterval(), 100);
  fManager.RunIdle(At(20000));
  EXPECT_EQ(owner.calls, 0);
  EXPECT_EQ(client.fCalls, 1);
}

TEST_F(IdleManager, BucketRunsOncePerPeriod) {
  CClient client;
  fManager.Register(&client, 24);
  std::vector<int> calledAt;
  client.fAction = [&] {};
  for (std::int64_t ms : {0, 60, 120, 190}) {
    const int before = client.fCalls;
    fManager.RunIdle(At(ms));
    if (client.fCalls > before) calledAt.push_back(static_cast<int>(ms));
  }
  // At 60 only 60 of the 100 ms have passed. The run at 120 starts a new period, so 190 is just 70
  // ms into it and is skipped.
  EXPECT_EQ(calledAt, (std::vector<int>{0, 120}));

  CClient everyTick;
  fManager.Register(&everyTick, 7);
  fManager.RunIdle(At(200));
  // The same time again is enough for the 0 ms bucket, which needs no time to pass between runs.
  fManager.RunIdle(At(200));
  EXPECT_EQ(everyTick.fCalls, 2);
}

TEST_F(IdleManager, SuspenderStopsEveryCall) {
  CClient client;
  fManager.Register(&client, 24);
  {
    CIdleSuspender outer;
    CIdleSuspender inner;
    fManager.RunIdle(At(1000));
  }
  // Two suspenders overlapped here, and calls may resume only after both are gone.
  EXPECT_EQ(client.fCalls, 0);
  // The suspended run changed no last-run time: a run 1 ms later is due.
  fManager.RunIdle(At(1001));
  EXPECT_EQ(client.fCalls, 1);
}

TEST_F(IdleManager, ClientsMayChangeTheListsWhileTheyRun) {
  std::vector<std::string> log;
  CClient a(&log, "a"), b(&log, "b"), c(&log, "c"), late(&log, "late");
  fManager.Register(&a, 23);
  fManager.Register(&b, 23);
  fManager.Register(&c, 23);
  // a removes b before its turn and adds a newcomer to its own bucket; c
  // removes itself and registers again.
  a.fAction = [&] {
    fManager.Unregister(&b);
    fManager.Register(&late, 23);
  };
  c.fAction = [&] {
    fManager.Unregister(&c);
    fManager.Register(&c, 23);
  };
  fManager.RunIdle(At(5000));
  // The newcomer is called in the run that added it, while c, back at the end of the list behind
  // it, is not called a second time.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "late"}));

  CClient twice;
  fManager.Register(&twice, 21);
  fManager.Register(&twice, 21);
  // The 50 ms bucket is due again as well, so a registers late once more and leaves it there
  // twice.
  fManager.RunIdle(At(6000));
  EXPECT_EQ(twice.fCalls, 1);  // never twice in one run
  fManager.Unregister(&twice);
  EXPECT_EQ(fManager.GetNextIdleInterval(), 10);  // one entry left
}

TEST_F(IdleManager, AFailingClientDoesNotStopTheOthers) {
  std::vector<std::string> log;
  CClient failing(&log, "failing"), sameBucket(&log, "same"), laterBucket(&log, "later");
  failing.fAction = [] { throw std::runtime_error("device gone"); };
  fManager.Register(&failing, 23);
  fManager.Register(&sameBucket, 23);
  fManager.Register(&laterBucket, 24);
  // The times lie 100 ms apart, so both the 50 ms and the 100 ms bucket are due in each run; a
  // bucket is due as soon as exactly its period has passed.
  for (std::int64_t ms : {10000, 10100}) {
    EXPECT_THROW(fManager.RunIdle(At(ms)), std::runtime_error);
  }
  EXPECT_EQ(sameBucket.fCalls, 2);
  EXPECT_EQ(laterBucket.fCalls, 2);
  // The failure does not make the bucket due at every tick.
  EXPECT_NO_THROW(fManager.RunIdle(At(10110)));
  EXPECT_EQ(sameBucket.fCalls, 2);
}

}  // namespace
