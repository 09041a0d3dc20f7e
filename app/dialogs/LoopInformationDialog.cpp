/*
 * Builds a one-button modal dialog and fills it from a document once, while it is being
 * constructed. The constructor creates the widgets, then SetStaticTextParameters puts the values
 * in the placeholders of their texts. Duration and size both come from a single count of sample
 * values, through two pure functions that also work without a dialog. The document is not kept, so
 * a later change to the loop does not show in an open dialog.
 */
#include "app/dialogs/LoopInformationDialog.h"

#include "app/ValueFormatters.h"
#include "document/SniporaDocument.h"
#include "gui/glue/WidgetEditing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace NSSnipora {

using namespace NSLumControlsUtils;

// The id is made on the first call and kept, so the returned reference stays valid while the
// program runs.
const NSCorvane::TResourceID& GetLoopInformationDialogID() {
  static const NSCorvane::TResourceID id =
      NSCorvane::MakeDialogResourceID(u"Snipora dialogs", u"Loop Information");
  return id;
}

std::int64_t GetExportDurationMilliseconds(std::int64_t sampleValues, std::int32_t channels,
                                           std::uint32_t sampleRate) {
  // Covers the empty export as well as a divisor of zero in the two divisions below.
  if (channels <= 0 || sampleRate == 0 || sampleValues <= 0) return 0;
  // A frame holds one value for each channel. 88200 values in 2 channels are 44100 frames, which
  // at 44100 Hz give 1000 ms.
  const double frames = static_cast<double>(sampleValues) / channels;
  // Rounds down: 100 mono values at 44100 Hz last about 2.27 ms and give 2.
  return static_cast<std::int64_t>(std::floor(frames / sampleRate * 1000.0));
}

std::int64_t GetExportByteSize(std::int64_t sampleValues, std::uint32_t bitDepth) {
  if (sampleValues <= 0) return 0;
  // A partly used byte counts as whole: 12 bits take (12 + 7) / 8 = 2 bytes, 24 bits take 3, so
  // 1000 values of 24 bits are 3000 bytes.
  return sampleValues * static_cast<std::int64_t>((bitDepth + 7) / 8);
}

void SetStaticTextParameters(NSLumControls::IStaticTextView& view, const TUTF16String& p0,
                             const TUTF16String& p1, const TUTF16String& p2) {
  // The shown text is the template and is overwritten with the result, so the placeholders are
  // there for the first call on a widget only.
  const NSLumControls::TStaticTextState state = GetStaticTextViewState(view);
  // An empty parameter drops its placeholder and keeps the others in place.
  SetStaticTextViewText(view,
                        NSTextPackageUtils::ReplacePlaceholders(TUTF16String(state.text), {p0, p1, p2}));
}

CLoopInformationDialog::CLoopInformationDialog(NSLumShell::IModalDialog* dialog,
                                               const CLoopInformationDialogData& data)
    : CSniporaModalDialog(dialog, GetLoopInformationDialogID()) {
  NSLumShellGlue::CABCView& root = GetRootView();
  const NSCorvane::TPoint& origin = GetControlOrigin();
  fHeadingStaticText =
      CreateStaticTextViewFromControl(root, origin, GetControl(1), u"", 0, "fHeadingStaticText");
  fSampleFormatStaticText =
      CreateStaticTextViewFromControl(root, origin, GetControl(2), u"", 0, "fSampleFormatStaticText");
  fLoopLengthStaticText =
      CreateStaticTextViewFromControl(root, origin, GetControl(3), u"", 0, "fLoopLengthStaticText");
  fOKButton = CreatePushButtonViewFromControl(root, origin, GetControl(4), this, u"", NSLumControls::kRoleOK,
                                              0, "fOKButton");
  // Without a document the texts stay as they were created, but the button already exists and the
  // dialog can be closed.
  if (data.fDocument == nullptr) return;
  CSniporaDocument& document = *data.fDocument;
  const CABCWaveSample& sample = document.GetWaveSample();
  SetStaticTextParameters(*fHeadingStaticText, document.GetName());
  SetStaticTextParameters(*fSampleFormatStaticText, sample.IsStereo() ? u"Stereo" : u"Mono",
                          FormatSampleRate(sample.GetSampleRate()), FormatSampleWidth(sample.GetBitDepth()));
  const std::int32_t slices = document.GetCachedExportSliceCount();
  const std::int64_t values = document.GetExportDataSize();
  const TUTF16String count =
      NSTextPackageUtils::FormatLocalizedInt64(slices, NSTextPackageUtils::kUseGroupingSeparators) +
      (slices == 1 ? u" slice" : u" slices");
  // The count covers both channels of a stereo loop, so the channel count passed here must match
  // it, or the duration would be off by a factor of two.
  const std::int64_t milliseconds =
      GetExportDurationMilliseconds(values, sample.IsStereo() ? 2 : 1, sample.GetSampleRate());
  // The formatter is given 32 bits, so the duration is capped at 2147483647 ms, about 24.8 days,
  // before the cast instead of wrapping round.
  SetStaticTextParameters(*fLoopLengthStaticText, count,
                          FormatMillisecondValue(static_cast<std::int32_t>(std::min<std::int64_t>(
                              milliseconds, std::numeric_limits<std::int32_t>::max()))),
                          FormatByteSize(GetExportByteSize(values, sample.GetBitDepth())));
}

NSLumShell::TResult CLoopInformationDialog::Notify(NSLumControls::IPushButtonView*, std::int32_t) {
  return NSLumShell::kOK;
}
NSLumShell::TResult CLoopInformationDialog::QueryTrack(NSLumControls::IPushButtonView*,
                                                       std::int32_t* outTrack) {
  return AnswerTrackAsClick(outTrack);
}
NSLumShell::TResult CLoopInformationDialog::Clicked(NSLumControls::IPushButtonView* view) {
  // The dialog has no cancel button, hence the null pointer in its place.
  return AnswerButtonClick(view, fOKButton.get(), nullptr);
}

void RunLoopInformationDialog(NSLumShell::IWindow* parent, CSniporaDocument& document) {
  const CLoopInformationDialogData data{&document};
  NSLumShellGlue::RunModalDialog<CLoopInformationDialog>(parent, NSLumShell::kModalReturnAtOnce, 0, data);
}

}  // namespace NSSnipora
