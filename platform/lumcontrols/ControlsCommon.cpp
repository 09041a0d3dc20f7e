/*
 * Holds the checks, frame arithmetic and layout steps that widget code runs on caller-supplied
 * state before and while showing it. The checks come first because the later loops index a
 * record's entries by its own counts and don't test them again. A toolbar record, for instance,
 * passes IsValidToolbarRecord in SetToolbars, is stored, and is then placed by the backend's
 * Layout. Text edits take a similar path through a bounded buffer, the handler's filter and a
 * final clamp of the selection.
 */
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
  // With text of limit units or more the 0 lands at field[limit], so the field needs limit + 1
  // units.
  field[n] = 0;
}

// An empty group succeeds with a frame of zeros; on false outFrame is left untouched.
bool GetRadioGroupFrame(const TRadioButtonGroupState& state, TFrame* outFrame) {
  if (state.count < 0 || static_cast<std::size_t>(state.count) > kRadioGroupCapacity) return false;
  TFrame frame{0, 0, 0, 0};
  for (int i = 0; i < state.count; ++i) {
    const TFrame& f = state.entries[i].frame;
    if (!IsOrdered(f)) return false;
    // The first entry seeds the union. Starting from the zero frame would stretch it to the
    // origin: lefts of 10 and 30 must give 10, not 0.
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

// Needs a state that GetRadioGroupFrame accepts, since its answer isn't looked at here. Only the
// new left and top count, so entries keep their sizes and spacing: a group at left 10 sent to left
// 25 shifts each entry by 15.
void MoveRadioGroup(TRadioButtonGroupState& state, const TFrame& frame) {
  TFrame old;
  GetRadioGroupFrame(state, &old);
  for (int i = 0; i < state.count; ++i) {
    TFrame& f = state.entries[i].frame;
    f.left += frame.left - old.left;
    f.right += frame.left - old.left;
    f.top += frame.top - old.top;
    f.bottom += frame.top - old.top;
  }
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

bool IsValidItemList(std::int32_t count, const void* items) noexcept {
  return count >= 0 && (count == 0 || items);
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
  // Read first, so that the record's fields other than the frame go back unchanged.
  TViewRecord record{};
  TResult result = view->GetViewRecord(&record);
  if (result != kOK) return result;
  record.left = frame.left;
  record.top = frame.top;
  record.right = frame.right;
  record.bottom = frame.bottom;
  return view->SetViewRecord(record);
}

TResult& ResultOf(TResult* out) {
  // One per thread, so calls without a result word don't write to the same memory from different
  // threads.
  static thread_local TResult ignored;
  return out ? *out : ignored;
}

TResult CheckLibraryCreation(const char* interfaceName, const ILumShell* shell, bool platformReady,
                             bool alreadyOpen) {
  // The null test must precede the std::string, which can't be built from a null pointer.
  if (!interfaceName || std::string(interfaceName) != "ILumControls") return kUnsupported;
  if (!shell || !platformReady || alreadyOpen) return kIllegalCallSequence;
  return kOK;
}

std::int32_t ClampSliderPosition(std::int32_t position, std::int32_t maximum) {
  // Raising a negative maximum to 0 keeps the bounds in order, as std::clamp requires; a maximum
  // of -5 gives position 0.
  return std::clamp(position, 0, std::max(0, maximum));
}

// The division rounds down, so a maximum of 5 would give a step of 0; the floor of 1 keeps paging
// moving.
std::int32_t SliderPageStep(std::int32_t maximum) { return std::max(1, maximum / 10); }

TSelection ClampSelection(std::int32_t start, std::int32_t end, std::int32_t length) {
  const std::int32_t s = std::clamp(start, 0, length);
  // The end is clamped from the new start, so a reversed selection collapses: 5 to 2 in a text of
  // 10 becomes 5 to 5.
  return TSelection{s, std::clamp(end, s, length)};
}

bool FilterEdit(std::u16string_view text, std::int32_t start, std::int32_t end,
                const TEditFilter& filterOrNone, TFilteredEdit* out) {
  char16_t buffer[kTextUnits + 1] = {};
  WriteText(buffer, kTextUnits, text);
  const auto capacity = static_cast<std::int32_t>(kTextUnits);
  std::int32_t s = std::min(start, capacity), e = std::min(end, capacity);
  // Returns before out is written, so a field that is gone gets no new content.
  if (filterOrNone && !filterOrNone(buffer, &s, &e)) return false;
  // The filter may have written up to the last unit.
  buffer[kTextUnits] = 0;
  out->text = ReadText(buffer, kTextUnits);
  // Measured against the filtered text: if the filter leaves 3 units, a selection of 5 to 7
  // becomes 3 to 3.
  out->selection = ClampSelection(s, e, static_cast<std::int32_t>(out->text.size()));
  return true;
}

TResult LayOutToolbarRows(const TToolbarManagerRecord& record, std::int32_t width, bool stopAtFailure) {
  TResult first = kOK;
  // Keeps the first failure only. The callers below test it ahead of stopAtFailure, so a failure
  // is recorded even when layout goes on.
  const auto failed = [&first](TResult result) {
    if (result != kOK && first == kOK) first = result;
    return result != kOK;
  };
  std::int32_t y = record.top;
  for (int i = 0; i < record.count; ++i) {
    const TToolbarLayoutEntry& entry = record.entries[i];
    if (entry.toolbar) {
      TToolbarViewState state{};
      // The current state is fetched so that setting the frame leaves the toolbar's other settings
      // alone.
      entry.toolbar->GetState(&state);
      state.frame = TFrame{record.left, y, record.left + width, y + entry.height};
      if (failed(entry.toolbar->SetState(state)) && stopAtFailure) return first;
    }
    std::int32_t x = record.left + 4;
    for (int j = 0; j < entry.count; ++j) {
      const TToolbarLayoutItem& item = entry.items[j];
      // A 20-high item in a 30-high row starts 5 below the row's top; a taller item overhangs at
      // both ends.
      const std::int32_t top = y + (entry.height - item.height) / 2;
      if (item.item && failed(item.item->SetFrame(TFrame{x, top, x + item.width, top + item.height})) &&
          stopAtFailure)
        return first;
      // Advances for a null item too, so its width leaves a gap.
      x += item.width;
    }
    y += entry.height;
  }
  return first;
}

std::int32_t ToolbarRowsHeight(const TToolbarManagerRecord& record) {
  std::int32_t height = 0;
  for (int i = 0; i < record.count; ++i) height += record.entries[i].height;
  return height;
}

CToolbarManagerBase::~CToolbarManagerBase() {
  if (fView) fView->Destroy();
}

TResult CToolbarManagerBase::GetIView(IView** out) {
  if (!out) return kInvalidArgument;
  *out = fView;
  return kOK;
}

TResult CToolbarManagerBase::GetToolbars(TToolbarManagerRecord* out) {
  if (!out) return kInvalidArgument;
  *out = *fRecord;
  return kOK;
}

// The record is stored before layout, so it stays in place even when Layout answers a failure.
TResult CToolbarManagerBase::SetToolbars(const TToolbarManagerRecord& record) {
  if (!IsValidToolbarRecord(record)) return kInvalidArgument;
  *fRecord = record;
  return Layout();
}

TResult CToolbarManagerBase::GetHeight(std::int32_t* out) {
  if (!out) return kInvalidArgument;
  *out = ToolbarRowsHeight(*fRecord);
  return kOK;
}

TResult CToolbarManagerBase::Release() {
  // The destructor also destroys the view, so neither may be used after this call.
  delete this;
  return kOK;
}

}  // namespace NSLumControlsCommon
