// What every dialog of the application shares. A dialog is a class on the
// glue's modal base and the widget handler interfaces it needs, built from
// its dialog in the nib "Snipora dialogs": the window takes the nib dialog's
// title and size, and each control is found by its id and made into a widget
// at its nib place. Values come in a plain record that lives as long as the
// run, and the answer goes out through the caller's handler or the record.
// Escape and the close box answer as the dialog's Cancel does; Return
// presses the default button.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/corvane/TextPackage.h"
#include "foundation/resources/ResourceID.h"
#include "gui/glue/DialogResource.h"
#include "gui/glue/WindowGlue.h"
#include "platform/lumcontrols/LumControls.h"

#include <cstdint>
#include <vector>

namespace NSSnipora {

class CSniporaModalDialog : public NSLumShellGlue::CABCModalDialog {
 public:
  // Raises what reading the nib dialog raised.
  CSniporaModalDialog(NSLumShell::IModalDialog* dialog, const NSCorvane::TResourceID& nibDialog);

  // The record of the control; XNotFound when the nib dialog has no such id.
  NSCorvane::TDialogControl GetControl(std::int32_t controlID) const;
  // The root view's origin, which every control's nib bounds are moved by.
  const NSCorvane::TPoint& GetControlOrigin() const noexcept { return fOrigin; }

  // Closing twice closes once. A closed dialog answers nothing more: the
  // press that Return delivers after the field's own Return is ignored.
  void Close() override;
  bool IsClosed() const noexcept { return fClosed; }

 protected:
  // Escape, the close box or a quit: the dialog's own Cancel. Without one,
  // the dialog just closes.
  virtual void CancelByUser() { Close(); }
  // OK clicked, or Return while OK is enabled. Without an override, the
  // dialog closes.
  virtual void OKByUser() { Close(); }
  // A push button's click, for Clicked to answer with: ok's reaches
  // OKByUser and cancel's CancelByUser (either may be null), once; other
  // buttons nothing.
  NSLumShell::TResult AnswerButtonClick(const NSLumControls::IPushButtonView* view,
                                        const NSLumControls::IPushButtonView* ok,
                                        const NSLumControls::IPushButtonView* cancel);

  bool KeyDown(const NSLumShell::TKeyEvent& event) override;
  void CloseRequested(std::int32_t reason) override;

 private:
  NSCorvane::CDialogResource fDescription;
  NSCorvane::TPoint fOrigin;
  bool fClosed = false;
};

// The answer of every QueryTrack: a press is tracked as a click.
NSLumShell::TResult AnswerTrackAsClick(std::int32_t* outTrack) noexcept;

// A sample rate as a popup item: the rate with the locale's grouping in
// place of "^0" of string 954 ("44,100 Hz").
TUTF16String FormatSampleRateItem(std::int32_t rate);
// Locale integers with grouping, no text around them.
std::vector<TUTF16String> FormatIntegerItems(const std::vector<std::int32_t>& values);
std::vector<TUTF16String> FormatSampleRateItems(const std::vector<std::int32_t>& rates);

// The first entry equal to value, else fallback (an index into the list, or
// 0 when the list is empty).
std::int16_t FindEntryOr(const std::vector<std::int32_t>& list, std::int32_t value, std::int16_t fallback);
// The first entry equal to value, else the entry nearest to it (the earlier
// one on equal distance); differences in 64 bits, so that any stored value
// is safe. 0 for an empty list.
std::int16_t FindNearestEntry(const std::vector<std::int32_t>& list, std::int32_t value);
// The entry at the popup's selected index; std::out_of_range outside the list.
std::int32_t GetSelectedEntry(NSLumControls::IPopupButtonView& popup, const std::vector<std::int32_t>& list);

}  // namespace NSSnipora
