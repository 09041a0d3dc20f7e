#include "platform/lumcontrols/ControlsCommon.h"

#include <algorithm>

using namespace NSLumControls;
using namespace NSLumShell;

namespace NSLumControlsCommon {

bool IsOrdered(const TFrame& frame) noexcept {
  return frame.right >= frame.left && frame.bottom >= frame.top;
}

std::u16string ReadText(const char16_t* field, std::size_t limit) {
  std::size_t n = 0;
  while (n < limit && field[n]) ++n;
  return std::u16string(field, n);
}

void WriteText(char16_t* field, std::size_t limit, std::u16string_view text) {
  const std::size_t n = std::min(limit, text.size());
  std::copy_n(text.data(), n, field);
  field[n] = 0;
}

bool GetRadioGroupFrame(const TRadioButtonGroupState& state, TFrame* outFrame) {
  if (state.count < 0 || static_cast<std::size_t>(state.count) > kRadioGroupCapacity) return false;
  TFrame frame{0, 0, 0, 0};
  for (int i = 0; i < state.count; ++i) {
    const TFrame& f = state.entries[i].frame;
    if (!IsOrdered(f)) return false;
    if (i == 0) {
      frame = f;
    } else {
      frame.left = std::min(frame.left, f.left);
      frame.top = std::min(frame.top, f.top);
      frame.right = std::max(frame.right, f.right);
      frame.bottom = std::max(frame.bottom, f.bottom);
    }
  }
  *outFrame = frame;
  return true;
}

bool IsValidButtonGroup(const TButtonGroupState& state) {
  return state.count >= 0 && static_cast<std::size_t>(state.count) <= kButtonGroupCapacity;
}

bool IsValidToolbarRecord(const TToolbarManagerRecord& record) {
  if (record.count < 0 || static_cast<std::size_t>(record.count) > kToolbarRowCapacity || record.width < 0)
    return false;
  for (int i = 0; i < record.count; ++i) {
    const TToolbarLayoutEntry& entry = record.entries[i];
    if (entry.count < 0 || static_cast<std::size_t>(entry.count) > kToolbarItemCapacity || entry.height < 0)
      return false;
  }
  return true;
}

namespace {
class CNoBehaviorCreator final : public IViewCreator {
 public:
  TResult CreateBehavior(IView*, IViewBehavior** outBehavior) override {
    *outBehavior = nullptr;
    return kOK;
  }
};
}  // namespace

TResult CreateWidgetView(ILumShell* shell, IView* parent, const char* name, IView** outView) {
  if (!shell || !parent || !outView) return kInvalidArgument;
  CNoBehaviorCreator creator;
  return shell->CreateView(&creator, parent, name, outView);
}

TResult PlaceWidgetView(IView* view, const TFrame& frame) {
  TViewRecord record{};
  TResult result = view->GetViewRecord(&record);
  if (result != kOK) return result;
  record.left = frame.left;
  record.top = frame.top;
  record.right = frame.right;
  record.bottom = frame.bottom;
  return view->SetViewRecord(record);
}

}  // namespace NSLumControlsCommon
