// The row height comes from the widget library; this file alone meets its
// glue, whose dialog records and the drawing library's share names.
#include "gui/glue/WidgetGlue.h"
#include "mainwindow/toolbars/Toolbar.h"

namespace NSSnipora {
namespace {

constexpr std::int32_t kToolbarMetricValue = 87;
// Without the widget library (headless tests) a row is as high as on the desktop.
constexpr float kDefaultToolbarMetric = 32.0f;

}  // namespace

float GetToolbarHeight() {
  float metric = kDefaultToolbarMetric;
  if (NSLumControlsUtils::IsLumControlsOpen()) {
    std::int32_t value = 0;
    if (NSLumControlsUtils::GetLumControls().GetToolbarMetric(kToolbarMetricValue, &value) == NSLumShell::kOK)
      metric = static_cast<float>(value);
  }
  return metric + 8.0f;
}

}  // namespace NSSnipora
