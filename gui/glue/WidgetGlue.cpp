#include "gui/glue/WidgetGlue.h"

#include "foundation/vorlith/Vorlith.h"

#include <algorithm>
#include <cstring>

namespace NSLumControlsUtils {

using namespace NSLumControls;

namespace {

ILumControls* gControls = nullptr;

void Check(TResult result) {
  if (result != kLumControlsSuccess) ThrowLumControlsError(result, NSVorlith::TExceptionBody());
}

TFrame FrameOf(const NSCorvane::TDialogControl& control, const NSCorvane::TPoint& origin) {
  NSCorvane::TRect bounds = control.GetBounds();
  bounds.Offset(origin.x, origin.y);
  return TFrame{static_cast<std::int32_t>(bounds.left), static_cast<std::int32_t>(bounds.top),
                static_cast<std::int32_t>(bounds.right), static_cast<std::int32_t>(bounds.bottom)};
}

template <class TView>
std::shared_ptr<TView> Adopt(TView* view, TResult result) {
  // Wrapped before the result is tested, so a refused widget is still released.
  std::shared_ptr<TView> handle(view, [](TView* v) {
    if (v) v->Release();
  });
  Check(result);
  if (!handle) Check(NSLumShell::kLogicError);
  return handle;
}

}  // namespace

void CopyText(char16_t* field, std::size_t limit, const TUTF16String& text) {
  const std::size_t units = std::min(limit, text.size());
  if (units) std::memcpy(field, text.data(), units * sizeof(char16_t));
  field[units] = 0;
}

namespace NSLumControlsDetails {
void InstallLumControlsRoot(ILumControls* controls) noexcept { gControls = controls; }
}  // namespace NSLumControlsDetails

void CloseLumControls() {
  if (gControls) gControls->Release();
  gControls = nullptr;
}

ILumControls& GetLumControls() {
  if (!gControls)
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                  .SetException(NSVorlith::XIllegalCallSequence("")));
  return *gControls;
}

bool IsLumControlsOpen() noexcept { return gControls != nullptr; }

std::int32_t GetSizeCode(const NSCorvane::TDialogControl& control) {
  switch (control.GetControlSize()) {
    case 2: return kSizeSmall;
    case 3: return kSizeMini;
    default: return kSizeNormal;
  }
}

std::int32_t GetStaticTextAlignment(const NSCorvane::TDialogControl& control) {
  switch (control.GetJustification()) {
    case 1: return kAlignCenter;
    case 2: return kAlignRight;
    default: return kAlignLeft;
  }
}

std::int32_t GetStaticTextFont(const NSCorvane::TDialogControl& control) {
  switch (control.GetFontStyle()) {
    case 1: return kFontSystem;
    case 2:
    case 4: return kFontSmallBold;
    case 3: return kFontMini;
    case 0: {
      const std::int32_t size = control.GetControlSize();
      if (size == 0) return kFontSystem;
      if (size == 2 || size == 3) return kFontSmallBold;
      return kFontSmallSystem;
    }
    default: return kFontSmallSystem;
  }
}

TPushButtonViewRef CreatePushButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   IPushButtonViewHandler* handler,
                                                   const TUTF16String& tooltip, std::int32_t role,
                                                   std::int32_t layoutValue, const char* name) {
  auto state = std::make_unique<TPushButtonState>();
  std::memset(state.get(), 0, sizeof(TPushButtonState));
  state->frame = FrameOf(control, origin);
  CopyText(state->title, 255, control.GetTitle());
  state->userValue = 0;
  state->enabled = 1;
  CopyText(state->tooltip, 1023, tooltip);
  TResult result = NSLumShell::kLogicError;
  IPushButtonView* view = GetLumControls().CreatePushButtonView(
      parent.GetIView(), handler, *state, role, GetSizeCode(control), 96, layoutValue, 96, name, &result);
  return Adopt(view, result);
}

TStaticTextViewRef CreateStaticTextViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   const TUTF16String& tooltip, std::int32_t value,
                                                   const char* name) {
  auto state = std::make_unique<TStaticTextState>();
  std::memset(state.get(), 0, sizeof(TStaticTextState));
  state->frame = FrameOf(control, origin);
  CopyText(state->text, 1023, control.GetTitle());
  state->alignment = GetStaticTextAlignment(control);
  state->font = GetStaticTextFont(control);
  state->style = 97;
  state->enabled = 1;
  CopyText(state->tooltip, 1023, tooltip);
  TResult result = NSLumShell::kLogicError;
  IStaticTextView* view =
      GetLumControls().CreateStaticTextView(parent.GetIView(), *state, value, name, &result);
  return Adopt(view, result);
}

TProgressViewRef CreateProgressViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control,
                                               const TUTF16String& tooltip, std::int32_t value,
                                               const char* name) {
  auto state = std::make_unique<TProgressState>();
  std::memset(state.get(), 0, sizeof(TProgressState));
  state->frame = FrameOf(control, origin);
  state->value = 0;
  state->enabled = 1;
  CopyText(state->tooltip, 1023, tooltip);
  TResult result = NSLumShell::kLogicError;
  IProgressView* view = GetLumControls().CreateProgressView(parent.GetIView(), *state, GetSizeCode(control),
                                                            value, name, &result);
  return Adopt(view, result);
}

TPushButtonState GetPushButtonViewState(IPushButtonView& view) {
  TPushButtonState state{};
  Check(view.GetState(&state));
  return state;
}
void SetPushButtonViewState(IPushButtonView& view, const TPushButtonState& state) {
  Check(view.SetState(state));
}
TStaticTextState GetStaticTextViewState(IStaticTextView& view) {
  TStaticTextState state{};
  Check(view.GetState(&state));
  return state;
}
void SetStaticTextViewState(IStaticTextView& view, const TStaticTextState& state) {
  Check(view.SetState(state));
}
TProgressState GetProgressViewState(IProgressView& view) {
  TProgressState state{};
  Check(view.GetState(&state));
  return state;
}
void SetProgressViewState(IProgressView& view, const TProgressState& state) { Check(view.SetState(state)); }

}  // namespace NSLumControlsUtils
