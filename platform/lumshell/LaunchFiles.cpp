#include "platform/lumshell/LaunchFiles.h"

#include <filesystem>
#include <system_error>

namespace NSLumShellLaunch {
namespace {
bool gLaunchEventDue = false;
std::vector<std::string> gLaunchPaths;
TOpenFileDialog gDialog;
std::function<void()> gCancel;
std::vector<TOpenFileFilter> gFilters;
}  // namespace

void SetOpenFileFilters(std::vector<TOpenFileFilter> filters) { gFilters = std::move(filters); }
const std::vector<TOpenFileFilter>& GetOpenFileFilters() { return gFilters; }

void SetLaunchArguments(int argc, char** argv) {
  gLaunchPaths.clear();
  for (int i = 1; i < argc; ++i) {
    if (argv[i] == nullptr || argv[i][0] == 0) continue;
    // The files below take only whole paths; a desktop's launch and a
    // terminal's both mean the working directory. Without one the path stays
    // as it was and its opening reports it.
    std::error_code error;
    const std::filesystem::path whole = std::filesystem::absolute(argv[i], error);
    gLaunchPaths.push_back(error ? std::string(argv[i]) : whole.string());
  }
  gLaunchEventDue = true;
}

bool TakeLaunchEvent() {
  const bool due = gLaunchEventDue;
  gLaunchEventDue = false;
  return due;
}

bool RunOpenFileDialog(std::vector<std::string>* outPaths) {
  outPaths->clear();
  if (!gLaunchPaths.empty()) {
    outPaths->swap(gLaunchPaths);
    return true;
  }
  return gDialog ? gDialog(outPaths) && !outPaths->empty() : false;
}

void SetOpenFileDialog(TOpenFileDialog dialog, std::function<void()> cancel) {
  gDialog = std::move(dialog);
  gCancel = std::move(cancel);
}

void CancelOpenFileDialog() {
  if (gCancel) gCancel();
}

void ResetLaunch() {
  gLaunchEventDue = false;
  gLaunchPaths.clear();
}

}  // namespace NSLumShellLaunch
