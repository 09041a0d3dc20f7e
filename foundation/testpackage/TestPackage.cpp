/*
 * Keeps the process-wide state of the test framework: trace listeners, indentation and the suite
 * list. Debugger text passes through SendTrace to each listener, which is how a running test's log
 * receives it. Suites and listeners are held as plain pointers, so they must outlive their
 * entries.
 */
#include "foundation/testpackage/TestPackage.h"

#include <algorithm>

#include "foundation/vorlith/Vorlith.h"

namespace NSTestPackage {

namespace {

// Built on first use, like the two below, so static initialisers elsewhere can register before
// main in whatever order they run.
std::vector<ITraceListener*>& TraceListeners() {
  static std::vector<ITraceListener*> listeners;
  return listeners;
}

std::string& Indentation() {
  static std::string indentation;
  return indentation;
}

std::vector<CTestSuite*>& SuiteList() {
  static std::vector<CTestSuite*> suites;
  return suites;
}

const char kIndentStep[] = "!  ";
constexpr size_t kIndentStepLength = sizeof kIndentStep - 1;

}  // namespace

void AddTraceListener(ITraceListener* listener) { TraceListeners().push_back(listener); }

void RemoveTraceListener(ITraceListener* listener) {
  std::vector<ITraceListener*>& listeners = TraceListeners();
  auto found = std::find(listeners.begin(), listeners.end(), listener);
  if (found != listeners.end()) listeners.erase(found);
}

void SendTrace(const std::string& text) {
  for (ITraceListener* listener : TraceListeners()) listener->OnTrace(text);
}

void RegisterTestSuite(CTestSuite* suite) {
  std::vector<CTestSuite*>& suites = SuiteList();
  suites.push_back(suite);
  // Stable, so suites with equal names stay in registration order.
  std::stable_sort(suites.begin(), suites.end(),
                   [](const CTestSuite* a, const CTestSuite* b) { return a->GetName() < b->GetName(); });
}

const std::vector<CTestSuite*>& GetTestSuites() { return SuiteList(); }

void CMyDebugger::VerifyFailed(const char* file, unsigned line, const char* expression) {
  const std::string message =
      std::string(file) + "(" + std::to_string(line) + "): TEST_VERIFY failure (" + expression + ")";
  // Sent without indentation and before the raise, while the runner is still listening.
  SendTrace(message);
  NSVorlith::RaiseWithMessage<NSVorlith::XUnitTestFailure>(message);
}

void CMyDebugger::Trace(const char* text) { SendTrace(Indentation() + text); }

void CMyDebugger::Indent() { Indentation().insert(0, kIndentStep); }

void CMyDebugger::Outdent() {
  std::string& indentation = Indentation();
  // The minimum lets a surplus Outdent leave the string empty.
  indentation.erase(0, std::min(indentation.size(), kIndentStepLength));
}

}  // namespace NSTestPackage
