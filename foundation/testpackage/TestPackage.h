// A small unit-test framework compiled into the program: suites of named
// tests registered at start-up in one process-wide list, runners that collect
// the trace lines of their test, and the debugger hooks through which a check
// reports its failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/corvane/Mutex.h"

namespace NSTestPackage {

// Test cases are deleted through their concrete type: the shared pointer that
// holds one was made from it.
class ITestCase {
 public:
  virtual bool Run() = 0;
  virtual const std::string& GetName() const = 0;
  virtual const std::vector<std::string>& GetLog() const = 0;
  virtual bool GetFlag() const = 0;

 protected:
  ~ITestCase() = default;
};

class ITraceListener {
 public:
  virtual void OnTrace(const std::string& text) = 0;

 protected:
  ~ITraceListener() = default;
};

void AddTraceListener(ITraceListener* listener);
// Removes the first occurrence.
void RemoveTraceListener(ITraceListener* listener);
// Hands the text to every listener, in the order they were added.
void SendTrace(const std::string& text);

// Runs one test: a member function of the fixture F, which is made from the
// test's name for each run.
template <class F>
class CTestRunner final : public ITestCase, public ITraceListener {
 public:
  using TTest = void (F::*)();

  CTestRunner(TTest test, const std::string& name, bool flag) : fTest(test), fName(name), fFlag(flag) {}
  CTestRunner(const CTestRunner&) = delete;
  CTestRunner& operator=(const CTestRunner&) = delete;

  bool Run() override {
    fLog.clear();
    bool result = false;
    try {
      CListening listening(this);
      {
        F fixture{std::string(fName)};
        (fixture.*fTest)();
      }
      result = true;
    } catch (...) {
      try {
        OnTrace("Test '" + fName + "' FAILED");
      } catch (...) {
      }
    }
    return result;
  }

  const std::string& GetName() const override { return fName; }
  const std::vector<std::string>& GetLog() const override { return fLog; }
  bool GetFlag() const override { return fFlag; }

  // Trace lines may come from any thread while the test runs.
  void OnTrace(const std::string& text) override {
    try {
      NSCorvane::CMutexLock lock(fMutex);
      fLog.push_back(text);
    } catch (...) {
    }
  }

 private:
  class CListening {
   public:
    explicit CListening(ITraceListener* listener) : fListener(listener) { AddTraceListener(listener); }
    ~CListening() { RemoveTraceListener(fListener); }
    CListening(const CListening&) = delete;
    CListening& operator=(const CListening&) = delete;

   private:
    ITraceListener* fListener;
  };

  TTest fTest;
  std::string fName;
  std::vector<std::string> fLog;
  bool fFlag;
  NSCorvane::CMutex fMutex;
};

class CTestSuite {
 public:
  explicit CTestSuite(const std::string& name) : fName(name) {}
  CTestSuite(const CTestSuite&) = delete;
  CTestSuite& operator=(const CTestSuite&) = delete;

  template <class F>
  void AddTest(const std::string& name, void (F::*test)(), bool flag) {
    fTests.push_back(std::make_shared<CTestRunner<F>>(test, name, flag));
  }

  const std::string& GetName() const { return fName; }
  const std::vector<std::shared_ptr<ITestCase>>& GetTests() const { return fTests; }
  const std::vector<std::string>& GetLog() const { return fLog; }

 private:
  std::string fName;
  std::vector<std::shared_ptr<ITestCase>> fTests;
  std::vector<std::string> fLog;
};

// The suite list, ordered by name; suites stay owned by whoever registered them.
void RegisterTestSuite(CTestSuite* suite);
const std::vector<CTestSuite*>& GetTestSuites();

class IDebugger {
 public:
  virtual void VerifyFailed(const char* file, unsigned line, const char* expression) = 0;
  virtual void Trace(const char* text) = 0;
  virtual void Indent() = 0;
  virtual void Outdent() = 0;

 protected:
  ~IDebugger() = default;
};

// The process-wide debugger; its indentation and listeners are globals of the
// package, so every instance shares them.
class CMyDebugger final : public IDebugger {
 public:
  // Traces "file(line): TEST_VERIFY failure (expression)" and raises
  // XUnitTestFailure with it.
  [[noreturn]] void VerifyFailed(const char* file, unsigned line, const char* expression) override;
  void Trace(const char* text) override;
  void Indent() override;
  void Outdent() override;
};

}  // namespace NSTestPackage
