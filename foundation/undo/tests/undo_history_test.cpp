// The undo history against a small document: a set of applied change ids
// and a log of every call, with changes that fail on request.
#include "foundation/undo/UndoPackage.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

using namespace NSUndoPackage;

namespace {

// The set shows which changes are in effect; the log also shows order and repetition, which a set
// would hide.
struct TDocument {
  std::set<int> applied;
  std::vector<std::string> log;
};

// Derived from logic_error so that the handlers for runtime_error below cannot catch a change's
// own exception by mistake.
struct XChangeFailed : std::logic_error {
  using std::logic_error::logic_error;
};

// A change that throws on request. It throws before it touches the document or the log, which
// keeps the rule that a failed operation leaves the document as it was. The counters run down, so
// a later attempt succeeds.
class CTestChange : public CABCChange {
 public:
  CTestChange(TDocument& document, int id) : fDocument(document), fId(id) {}

  void ExecuteDo() override {
    if (failDo > 0) {
      --failDo;
      throw XChangeFailed("do " + std::to_string(fId));
    }
    fDocument.applied.insert(fId);
    fDocument.log.push_back("do" + std::to_string(fId));
  }
  void ExecuteUndo() override {
    if (failUndo > 0) {
      --failUndo;
      throw XChangeFailed("undo " + std::to_string(fId));
    }
    fDocument.applied.erase(fId);
    fDocument.log.push_back("undo" + std::to_string(fId));
  }

  int failDo = 0;  // the next calls that throw
  int failUndo = 0;

 private:
  TDocument& fDocument;
  int fId;
};

// Widens char by char, so it is right for ASCII text only.
TUTF16String Text(const char* ascii) {
  return TUTF16String(ascii, ascii + std::char_traits<char>::length(ascii));
}

class UndoHistory : public ::testing::Test {
 protected:
  // Executes one change in its own transaction and commits it.
  CTestChange* Edit(int id, const char* name, const char* key) {
    VTransaction transaction;
    auto* change = new CTestChange(doc, id);
    transaction.Execute(change);
    // Commit empties the transaction, so its destructor has nothing to roll back.
    history.Commit(transaction, Text(name), Text(key));
    // Borrowed: the history's step owns the change, and the pointer is good only while that step
    // is kept.
    return change;
  }

  std::vector<TUTF16String> Names(std::initializer_list<const char*> names) {
    std::vector<TUTF16String> result;
    for (const char* n : names) result.push_back(Text(n));
    return result;
  }

  static bool IsUndoFailure(const std::exception& e) {
    NSVorlith::CExceptionBodyRef ref(e);
    return ref.HasTargetObjectType(MakeUndoStepTargetType());
  }

  // Declared before the history, so the document outlives the changes that refer to it.
  TDocument doc;
  VUndoHistory history{10};
};

}  // namespace

TEST_F(UndoHistory, EmptyTransactionChangesNothingNotEvenTheKey) {
  Edit(1, "A", "k");
  VTransaction empty;
  // Commit returns on the empty list before it stores anything, so both "B" and "other" are
  // dropped.
  history.Commit(empty, Text("B"), Text("other"));
  EXPECT_EQ(history.GetStepNames(), Names({"A"}));
  EXPECT_EQ(history.GetPosition(), 1u);
  // The stored key is still "k", so this merges.
  Edit(2, "C", "k");
  EXPECT_EQ(history.GetStepNames(), Names({"C"}));
}

// Each case makes two edits and runs its own action between them; the step count then tells
// whether the second edit merged.
TEST_F(UndoHistory, MergeKeys) {
  struct TCase {
    const char* what;
    void (*between)(VUndoHistory&);
    const char* secondKey;
    std::size_t steps;
  };
  const TCase cases[] = {
      {"same key merges", [](VUndoHistory&) {}, "k", 1},
      {"other key starts a step", [](VUndoHistory&) {}, "j", 2},
      {"cleared key starts a step", [](VUndoHistory& h) { h.ClearMergeKey(); }, "k", 2},
      {"move to the same position keeps the key", [](VUndoHistory& h) { h.MoveTo(h.GetPosition()); }, "k", 1},
      {"undo and redo clear the key",
       [](VUndoHistory& h) {
         // Ends at the position it started from, but each successful move clears the stored key.
         h.MoveTo(h.GetPosition() - 1);
         h.MoveTo(h.GetPosition() + 1);
       },
       "k", 2},
      {"an empty key never merges", [](VUndoHistory&) {}, "", 2},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDocument document;
    VUndoHistory h(10);
    for (int id = 1; id <= 2; ++id) {
      if (id == 2) c.between(h);
      VTransaction t;
      t.Execute(new CTestChange(document, id));
      // In the empty-key case the first edit gets an empty key too. Stored and new key are then
      // equal, and only the emptiness check in Commit keeps the steps apart.
      h.Commit(t, Text(id == 1 ? "first" : "second"),
               Text(id == 1 ? (c.secondKey[0] ? "k" : "") : c.secondKey));
      EXPECT_TRUE(t.IsEmpty());
    }
    EXPECT_EQ(h.GetStepCount(), c.steps);
    // Merging replaces the last step without advancing the position, so the two numbers agree in
    // every case.
    EXPECT_EQ(h.GetPosition(), c.steps);
    EXPECT_EQ(h.GetStepNames().back(), Text("second"));
  }
}

TEST_F(UndoHistory, MergedStepUndoesBothEditsLastFirst) {
  Edit(1, "Sensitivity", "Sensitivity");
  Edit(2, "Sensitivity", "Sensitivity");
  ASSERT_EQ(history.GetStepCount(), 1u);
  // Drops the "do" entries of the edits, leaving only what the move does.
  doc.log.clear();
  history.MoveTo(0);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"undo2", "undo1"}));
  history.MoveTo(1);
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2}));
}

TEST_F(UndoHistory, MovesUndoAndRedoWholeStepsInOrder) {
  Edit(1, "A", "a");
  {
    VTransaction t;
    t.Execute(new CTestChange(doc, 2));
    t.Execute(new CTestChange(doc, 3));
    history.Commit(t, Text("B"), Text("b"));
  }
  Edit(4, "C", "c");
  doc.log.clear();
  history.MoveTo(0);
  // Steps are taken newest first and the changes within each step last first, so step B gives
  // undo3 before undo2.
  EXPECT_EQ(doc.log, (std::vector<std::string>{"undo4", "undo3", "undo2", "undo1"}));
  EXPECT_FALSE(history.CanUndo());
  doc.log.clear();
  // Position 2 means that steps 0 and 1 are done, so change 4 is not redone.
  history.MoveTo(2);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"do1", "do2", "do3"}));
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2, 3}));
  EXPECT_TRUE(history.CanRedo());
  // Three steps from number 0 allow positions 0 to 3. The range is checked before a change runs,
  // so nothing has moved.
  EXPECT_THROW(history.MoveTo(4), std::out_of_range);
  EXPECT_EQ(history.GetPosition(), 2u);
}

TEST_F(UndoHistory, CommitAfterUndoDropsTheRedoPart) {
  Edit(1, "A", "a");
  Edit(2, "B", "b");
  history.MoveTo(1);
  // Position 1 keeps one step; B is cut off before C is added as the second.
  Edit(3, "C", "c");
  EXPECT_EQ(history.GetStepNames(), Names({"A", "C"}));
  EXPECT_EQ(history.GetPosition(), 2u);
  EXPECT_FALSE(history.CanRedo());
}

TEST_F(UndoHistory, StepLimitDropsTheOldestStep) {
  // Counts living changes, to show that dropping a step also releases what it holds.
  struct CCounted : CTestChange {
    CCounted(TDocument& d, int id, int& alive) : CTestChange(d, id), fAlive(alive) { ++fAlive; }
    ~CCounted() override { --fAlive; }
    int& fAlive;
  };
  int alive = 0;
  for (int id = 1; id <= 11; ++id) {
    VTransaction t;
    t.Execute(new CCounted(doc, id, alive));
    // A different key for each edit, so none of them merge.
    history.Commit(t, Text(std::to_string(id).c_str()), Text(std::to_string(id).c_str()));
  }
  EXPECT_EQ(history.GetStepCount(), 10u);
  // The eleventh commit makes 11 steps, one over the limit. The oldest goes and the first number
  // rises to 1, while the position still counts all 11 commits.
  EXPECT_EQ(history.GetFirstStepNumber(), 1u);
  EXPECT_EQ(history.GetPosition(), 11u);
  EXPECT_EQ(history.GetStepNames().front(), Text("2"));
  EXPECT_EQ(alive, 10);  // the first change died with its step
  history.MoveTo(1);
  EXPECT_FALSE(history.CanUndo());
  // The change of the dropped step can no longer be undone and stays applied.
  EXPECT_EQ(doc.applied, (std::set<int>{1}));
  EXPECT_THROW(history.MoveTo(0), std::out_of_range);
  EXPECT_THROW(VUndoHistory(0), std::invalid_argument);
}

// Leaving the block without a commit is what triggers the rollback.
TEST_F(UndoHistory, TransactionRollsBackLastFirstOnDestruction) {
  {
    VTransaction t;
    for (int id = 1; id <= 3; ++id) t.Execute(new CTestChange(doc, id));
  }
  EXPECT_EQ(doc.log, (std::vector<std::string>{"do1", "do2", "do3", "undo3", "undo2", "undo1"}));
  EXPECT_TRUE(doc.applied.empty());

  // A cleared transaction leaves its changes applied.
  {
    VTransaction t;
    t.Execute(new CTestChange(doc, 7));
    t.Clear();
  }
  EXPECT_EQ(doc.applied, (std::set<int>{7}));
}

TEST_F(UndoHistory, ExecuteThatThrowsLeavesTheTransactionAndDestroysTheChange) {
  struct CFailing : CTestChange {
    CFailing(TDocument& d, bool& destroyed) : CTestChange(d, 9), fDestroyed(destroyed) { failDo = 1; }
    ~CFailing() override { fDestroyed = true; }
    bool& fDestroyed;
  };
  VTransaction t;
  t.Execute(new CTestChange(doc, 1));
  bool destroyed = false;
  // Execute takes ownership before it runs the change, so unwinding destroys it. The transaction's
  // list is replaced only after ExecuteDo has succeeded, so it still holds just the first change.
  EXPECT_THROW(t.Execute(new CFailing(doc, destroyed)), XChangeFailed);
  EXPECT_TRUE(destroyed);
  ASSERT_EQ(t.GetChanges().size(), 1u);
  EXPECT_THROW(t.Execute(nullptr), std::invalid_argument);
  EXPECT_EQ(t.GetChanges().size(), 1u);
}

TEST_F(UndoHistory, FailedRedoIsRolledBackAndPassesTheChangesException) {
  VTransaction t;
  t.Execute(new CTestChange(doc, 1));
  auto* second = new CTestChange(doc, 2);
  t.Execute(second);
  history.Commit(t, Text("AB"), Text("ab"));
  history.MoveTo(0);
  // Set only now, because the change had to succeed when first executed.
  second->failDo = 1;
  doc.log.clear();
  try {
    history.MoveTo(1);
    FAIL() << "redo should fail";
  } catch (const XChangeFailed& e) {
    EXPECT_STREQ(e.what(), "do 2");
  }
  // Change 1 was redone before change 2 threw, so it alone is put back.
  EXPECT_EQ(doc.log, (std::vector<std::string>{"do1", "undo1"}));
  EXPECT_TRUE(doc.applied.empty());
  // The position is taken over only after the whole move succeeds.
  EXPECT_EQ(history.GetPosition(), 0u);
  // History and document still agree: the redo works once the change does.
  history.MoveTo(1);
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2}));
}

TEST_F(UndoHistory, FailedUndoPutsTheDocumentBackWhereTheHistoryIs) {
  Edit(1, "A", "a");
  VTransaction t;
  auto* second = new CTestChange(doc, 2);
  t.Execute(second);
  t.Execute(new CTestChange(doc, 3));
  history.Commit(t, Text("B"), Text("b"));
  // Undo runs 3, 2, 1, so the failure comes after one change has been undone and before step A is
  // reached.
  second->failUndo = 1;
  doc.log.clear();
  try {
    history.MoveTo(0);
    FAIL() << "undo should fail";
  } catch (const std::runtime_error& e) {
    // Unlike a failed redo, a failed undo raises the history's own failure in place of the
    // change's exception.
    EXPECT_STREQ(e.what(), "Exception in ExecuteUndo()");
    EXPECT_TRUE(IsUndoFailure(e));
  }
  // Change 3 was undone in this move and is done again.
  EXPECT_EQ(doc.log, (std::vector<std::string>{"undo3", "do3"}));
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2, 3}));
  EXPECT_EQ(history.GetPosition(), 2u);
  // Undoing again starts from a document that matches: nothing undone twice.
  doc.log.clear();
  history.MoveTo(1);
  EXPECT_EQ(doc.log, (std::vector<std::string>{"undo3", "undo2"}));
  EXPECT_EQ(doc.applied, (std::set<int>{1}));
}

// Makes the move fail and then the putting back as well. The undo case goes from 3 to 1: change 3
// is undone, 2 refuses, and 3 cannot be redone. The redo case goes from 1 to 3: change 2 is
// redone, 3 refuses, and 2 cannot be undone.
TEST_F(UndoHistory, MoveWhoseRollbackFailsDropsTheSteps) {
  struct TCase {
    const char* what;
    bool redo;
    const char* message;
  };
  const TCase cases[] = {
      {"undo", false, "Rollback due to exception in ExecuteUndo() failed"},
      {"redo", true, "Rollback due to exception in ExecuteDo() failed"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TDocument document;
    VUndoHistory h(10);
    auto commit = [&](int id) {
      VTransaction t;
      auto* change = new CTestChange(document, id);
      t.Execute(change);
      h.Commit(t, Text("step"), Text(std::to_string(id).c_str()));
      return change;
    };
    commit(1);
    CTestChange* second = commit(2);
    CTestChange* third = commit(3);
    if (c.redo) {
      // Must come before the failures are set, since it undoes these same two changes.
      h.MoveTo(1);
      third->failDo = 1;     // fails the redo
      second->failUndo = 1;  // and its rollback
    } else {
      second->failUndo = 1;  // fails the undo
      third->failDo = 1;     // and its rollback
    }
    try {
      h.MoveTo(c.redo ? 3 : 1);
      FAIL() << "move should fail";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), c.message);
      EXPECT_TRUE(IsUndoFailure(e));
    }
    // The document matches no kept step, so none is offered any more.
    EXPECT_FALSE(h.CanUndo());
    EXPECT_FALSE(h.CanRedo());
    EXPECT_EQ(h.GetStepCount(), 0u);
    // Forgetting the steps keeps the position and raises the first number to it, 3 in the undo
    // case and 1 in the redo case.
    EXPECT_EQ(h.GetFirstStepNumber(), h.GetPosition());
    // The next edit starts a fresh step.
    commit(4);
    EXPECT_EQ(h.GetStepCount(), 1u);
    EXPECT_TRUE(h.CanUndo());
  }
}

TEST_F(UndoHistory, ExplicitRollbackThatFailsKeepsWhatIsStillApplied) {
  VTransaction t;
  t.Execute(new CTestChange(doc, 1));
  auto* second = new CTestChange(doc, 2);
  t.Execute(second);
  t.Execute(new CTestChange(doc, 3));
  second->failUndo = 1;
  try {
    t.Rollback();
    FAIL() << "rollback should fail";
  } catch (const std::runtime_error& e) {
    EXPECT_TRUE(IsUndoFailure(e));
  }
  // Change 3 was undone and left the list; change 2 threw, so the rollback stopped there without
  // trying change 1.
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2}));
  ASSERT_EQ(t.GetChanges().size(), 2u);
  // What is left can still become an undo step, so no edit is half
  // applied without one.
  history.Commit(t, Text("partial"), Text("partial"));
  // The single failure is used up, so this undoes both remaining changes.
  history.MoveTo(0);
  EXPECT_TRUE(doc.applied.empty());
}

namespace {

// Keeps a copy of each message, because the exception is gone by the time the test looks.
class CRecordingResponder : public NSVorlith::IExceptionResponder {
 public:
  void RespondToException(const std::exception& e) override { messages.push_back(e.what()); }
  void RespondToUnknownException() override { messages.push_back("unknown"); }
  std::vector<std::string> messages;
};

}  // namespace

TEST_F(UndoHistory, RollbackThatFailsInTheDestructorIsReported) {
  // The responder is process-wide, so the installed one is remembered and put back afterwards.
  NSVorlith::IExceptionResponder* const installed = NSVorlith::GetExceptionResponder();
  CRecordingResponder responder;
  NSVorlith::SetExceptionResponder(&responder);
  {
    VTransaction t;
    t.Execute(new CTestChange(doc, 1));
    auto* second = new CTestChange(doc, 2);
    t.Execute(second);
    // The destructor at the end of this block looks the responder up, so it has to be set before
    // then.
    second->failUndo = 1;
  }
  NSVorlith::SetExceptionResponder(installed);
  // The report carries the message of the rollback, not the change's own "undo 2".
  EXPECT_EQ(responder.messages, (std::vector<std::string>{"Rollback of the edit failed"}));
  // The rollback begins with change 2 and stops there, so both changes remain applied.
  EXPECT_EQ(doc.applied, (std::set<int>{1, 2}));

  // A rollback that works reports nothing.
  CRecordingResponder quiet;
  NSVorlith::SetExceptionResponder(&quiet);
  {
    VTransaction t;
    t.Execute(new CTestChange(doc, 5));
  }
  NSVorlith::SetExceptionResponder(installed);
  EXPECT_TRUE(quiet.messages.empty());
}
