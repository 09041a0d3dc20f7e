// The application's run from entry to exit: the failure machinery, the shell
// and the widget library, the description of the running bundle, the skin,
// the application object handed to the shell's run, and the releases on the
// way out in a fixed order. Failures that escape start-up or the run end in
// an alert that needs no shell.
#pragma once

#include <functional>
#include <string>

#include "foundation/corvane/TextPackage.h"
#include "foundation/corvane/files/CodeModule.h"

namespace NSCorvane {

// The running application as a code module; the first made is the main module.
class CApplicationTarget final : public CABCCodeModule {
 public:
  explicit CApplicationTarget(const TCodeModuleInfo& info) : CABCCodeModule(info) {}
};

}  // namespace NSCorvane

namespace NSSnipora {

// Shows an alert without the shell: always on standard error, and in a box
// where a person can answer it. An empty message shows none.
void ShowStartupFailureAlert(const char* header, const char* message);

// The description of the running application: the folder that holds its
// bundle, the bundle's name there, and the application's name (the bundle's
// name key, else its executable key).
NSCorvane::TCodeModuleInfo DescribeRunningApplication();

// Copies at most 255 units of the text and always a terminating zero.
void CopyRunParameterText(char16_t (&slot)[256], const TUTF16String& text);

// Runs the application; every step and release is named to the observer
// before it is done (tests follow the order with it).
using TStartUpObserver = std::function<void(const std::string& step)>;
void RunApplication(const TStartUpObserver& observer = {});

}  // namespace NSSnipora
