// What the loop is and what an export of it would make: its name, its
// sample format, and the slices with their duration and size. One button.
#pragma once

#include "app/dialogs/SniporaDialog.h"
#include "gui/glue/WidgetGlue.h"

#include <cstdint>

namespace NSSnipora {

class CSniporaDocument;

struct CLoopInformationDialogData {
  CSniporaDocument* fDocument = nullptr;
};

const NSCorvane::TResourceID& GetLoopInformationDialogID();

// The export's duration in milliseconds and size in bytes, from the count of
// sample values the export holds (both channels of a stereo loop).
std::int64_t GetExportDurationMilliseconds(std::int64_t sampleValues, std::int32_t channels,
                                           std::uint32_t sampleRate);
std::int64_t GetExportByteSize(std::int64_t sampleValues, std::uint32_t bitDepth);

class CLoopInformationDialog final : public CSniporaModalDialog,
                                     public NSLumControls::IPushButtonViewHandler {
 public:
  CLoopInformationDialog(NSLumShell::IModalDialog* dialog, const CLoopInformationDialogData& data);

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;

 private:
  NSLumControlsUtils::TStaticTextViewRef fHeadingStaticText;
  NSLumControlsUtils::TStaticTextViewRef fSampleFormatStaticText;
  NSLumControlsUtils::TStaticTextViewRef fLoopLengthStaticText;
  NSLumControlsUtils::TPushButtonViewRef fOKButton;
};

// Puts p0 to p2 in place of ^0 to ^2 of the text the widget shows (the nib
// text); an empty parameter, or one the text has no placeholder for, goes.
void SetStaticTextParameters(NSLumControls::IStaticTextView& view, const TUTF16String& p0,
                             const TUTF16String& p1 = {}, const TUTF16String& p2 = {});

// Shows the dialog over the document window; it stays open until OK.
void RunLoopInformationDialog(NSLumShell::IWindow* parent, CSniporaDocument& document);

}  // namespace NSSnipora
