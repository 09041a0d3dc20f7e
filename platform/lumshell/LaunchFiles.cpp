#include "platform/lumshell/LaunchFiles.h"

namespace NSLumShellLaunch {
namespace {
bool gLaunchEventDue = false;
std::vector<std::string> gLaunchPaths;
TOpenFileDialog gDialog;
std::vector<TOpenFileFilter> gFilters;
}  // namespace

void SetOpenFileFilters(std::vector<TOpenFileFilter> filters) { gFilters = std::move(filters); }
const std::vector<TOpenFileFilter>& GetOpenFileFilters() { return gFilters; }

void SetLaunchArguments(int argc, char** argv) {
  gLaunchPaths.clear();
  for (int i = 1; i < argc; ++i)
    if (argv[i] != nullptr && argv[i][0] != 0) gLaunchPaths.emplace_back(argv[i]);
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

void SetOpenFileDialog(TOpenFileDialog dialog) { gDialog = std::move(dialog); }

void ResetLaunch() {
  gLaunchEventDue = false;
  gLaunchPaths.clear();
}

}  // namespace NSLumShellLaunch
