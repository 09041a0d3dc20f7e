#include "gui/glue/ViewGlue.h"

#include "foundation/corvane/shell/LumShellUtils.h"
#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <map>

namespace NSLumShellGlue {

namespace {
std::map<NSLumShell::IView*, CABCView*>& Registry() {
  static std::map<NSLumShell::IView*, CABCView*> registry;
  return registry;
}
}  // namespace

CABCView::CABCView(NSLumShell::IView* adopted) : fIView(adopted) { Registry()[adopted] = this; }

CABCView::~CABCView() {
  auto& registry = Registry();
  const auto found = registry.find(fIView);
  if (found != registry.end() && found->second == this) registry.erase(found);
}

NSCorvane::TRect CABCView::GetBounds() const {
  NSLumShell::TViewRecord record{};
  NSLumShellUtils::CheckLumShellResult(fIView->GetViewRecord(&record));
  return NSCorvane::TRect(static_cast<float>(record.left), static_cast<float>(record.top),
                          static_cast<float>(record.right), static_cast<float>(record.bottom));
}

void CABCView::SetBounds(const NSCorvane::TRect& bounds) {
  auto left = static_cast<std::int32_t>(bounds.left), top = static_cast<std::int32_t>(bounds.top);
  auto right = std::max(left, static_cast<std::int32_t>(bounds.right));
  auto bottom = std::max(top, static_cast<std::int32_t>(bounds.bottom));
  NSLumShell::TViewRecord record{};
  NSLumShellUtils::CheckLumShellResult(fIView->GetViewRecord(&record));
  if (record.left == left && record.top == top && record.right == right && record.bottom == bottom) return;
  record.left = left;
  record.top = top;
  record.right = right;
  record.bottom = bottom;
  NSLumShellUtils::CheckLumShellResult(fIView->SetViewRecord(record));
}

TViewRef AdoptIView(NSLumShell::IView* view) {
  auto* adopted = new CABCView(view);
  try {
    return TViewRef(adopted, CABCView_Releaser());
  } catch (...) {
    delete adopted;
    throw;
  }
}

CABCView* LookupView(NSLumShell::IView* view) {
  if (view == nullptr) return nullptr;
  const auto found = Registry().find(view);
  return found == Registry().end() ? nullptr : found->second;
}

CABCView& LookupViewOrThrow(NSLumShell::IView* view) {
  CABCView* found = LookupView(view);
  if (found == nullptr)
    NSVorlith::RaiseException(
        NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
            .SetException(NSVorlith::NSVorlithDetails::XStdRangeError("Unknown IView instance")));
  return *found;
}

}  // namespace NSLumShellGlue
