// The program's side of the widget library: opening it, and widgets made
// from the controls of dialog descriptions so that every dialog is laid out
// as its nib describes. Handles release their widget when the last
// reference goes.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "gui/glue/DialogResource.h"
#include "gui/glue/ViewGlue.h"
#include "platform/lumcontrols/LumControls.h"

#include <memory>

namespace NSLumControlsUtils {

using TPushButtonViewRef = std::shared_ptr<NSLumControls::IPushButtonView>;
using TStaticTextViewRef = std::shared_ptr<NSLumControls::IStaticTextView>;
using TProgressViewRef = std::shared_ptr<NSLumControls::IProgressView>;

// A failure shows the fatal alert once per process and raises XSilentAbort.
void OpenLumControls(NSLumShell::ILumShell& shell);
void CloseLumControls();
NSLumControls::ILumControls& GetLumControls();
bool IsLumControlsOpen() noexcept;
namespace NSLumControlsDetails {
void InstallLumControlsRoot(NSLumControls::ILumControls* controls) noexcept;
}

// Codes the widget glue derives from a dialog control.
std::int32_t GetSizeCode(const NSCorvane::TDialogControl& control);
std::int32_t GetStaticTextAlignment(const NSCorvane::TDialogControl& control);
std::int32_t GetStaticTextFont(const NSCorvane::TDialogControl& control);

TPushButtonViewRef CreatePushButtonViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   NSLumControls::IPushButtonViewHandler* handler,
                                                   const TUTF16String& tooltip, std::int32_t role,
                                                   std::int32_t layoutValue, const char* name);
TStaticTextViewRef CreateStaticTextViewFromControl(NSLumShellGlue::CABCView& parent,
                                                   const NSCorvane::TPoint& origin,
                                                   const NSCorvane::TDialogControl& control,
                                                   const TUTF16String& tooltip, std::int32_t value,
                                                   const char* name);
TProgressViewRef CreateProgressViewFromControl(NSLumShellGlue::CABCView& parent,
                                               const NSCorvane::TPoint& origin,
                                               const NSCorvane::TDialogControl& control,
                                               const TUTF16String& tooltip, std::int32_t value,
                                               const char* name);

NSLumControls::TPushButtonState GetPushButtonViewState(NSLumControls::IPushButtonView& view);
void SetPushButtonViewState(NSLumControls::IPushButtonView& view,
                            const NSLumControls::TPushButtonState& state);
NSLumControls::TStaticTextState GetStaticTextViewState(NSLumControls::IStaticTextView& view);
void SetStaticTextViewState(NSLumControls::IStaticTextView& view,
                            const NSLumControls::TStaticTextState& state);
NSLumControls::TProgressState GetProgressViewState(NSLumControls::IProgressView& view);
void SetProgressViewState(NSLumControls::IProgressView& view, const NSLumControls::TProgressState& state);

// Copies at most limit units and a terminating 0 into a field of limit + 1 units.
void CopyText(char16_t* field, std::size_t limit, const TUTF16String& text);

}  // namespace NSLumControlsUtils
