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
#include "gui/glue/DialogResource.h"
#include "gui/glue/WidgetGlue.h"
#include "gui/glue/WindowGlue.h"
#include "gui/resources/ResourceID.h"
#include "platform/lumcontrols/LumControls.h"

#include <cstdint>
#include <vector>

namespace NSSnipora {

// The dialog's OK and Cancel buttons are the base's: their clicks reach OK()
// and CancelByUser() once, and other push buttons OtherButtonClicked().
class CSniporaModalDialog : public NSLumShellGlue::CABCModalDialog,
                            public NSLumControls::IPushButtonViewHandler {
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

  NSLumShell::TResult Notify(NSLumControls::IPushButtonView*, std::int32_t) override;
  NSLumShell::TResult QueryTrack(NSLumControls::IPushButtonView*, std::int32_t* outTrack) override;
  NSLumShell::TResult Clicked(NSLumControls::IPushButtonView* view) override;

 protected:
  // OK of the default kind from control okID named "fOK" (or okName), and
  // Cancel of the cancel kind from control cancelID named "fCancel"; a
  // cancelID of 0 makes none.
  void CreateOKAndCancel(std::int32_t okID = 1, std::int32_t cancelID = 2, const char* okName = "fOK");
  NSLumControls::IPushButtonView& GetOKButton() const { return *fOK; }

  // OK, and Return while OK is enabled. Without an override, the dialog closes.
  virtual void OK() { Close(); }
  // Cancel, Escape, the close box or a quit. Without an override, the dialog closes.
  virtual void CancelByUser() { Close(); }
  virtual void OtherButtonClicked(NSLumControls::IPushButtonView*) {}

  bool KeyDown(const NSLumShell::TKeyEvent& event) override;
  void CloseRequested(std::int32_t reason) override;

 private:
  NSCorvane::CDialogResource fDescription;
  NSCorvane::TPoint fOrigin;
  bool fClosed = false;
  NSLumControlsUtils::TPushButtonViewRef fOK;
  NSLumControlsUtils::TPushButtonViewRef fCancel;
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
