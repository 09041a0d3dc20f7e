// A dialog to hold widgets, and one handler of every widget kind that
// records what reaches it and, when told to, writes the new state as the
// program's handlers do.
#pragma once

#include "foundation/corvane/shell/LumShellUtils.h"
#include "gui/glue/WidgetEditing.h"
#include "gui/glue/WidgetGlue.h"
#include "platform/lumshell/LumShellTestDialog.h"

#include <map>
#include <string>
#include <vector>

namespace NSWidgetTests {

using namespace NSLumShell;
using namespace NSLumControls;

// The test dialog with its root view adopted by the glue.
struct TDialogHost {
  // Opens the dialog and gathers its parts in a host that the caller owns. The host has no
  // destructor of its own, so the caller must close the dialog before deleting it.
  static TDialogHost* Open(std::int32_t width, std::int32_t height, const std::u16string& title) {
    auto* host = new TDialogHost();
    host->fDialogBox = CTestDialog::Open(NSLumShellUtils::GetLumShell(), width, height, title);
    host->fDialog = host->fDialogBox->fDialog;
    host->fWindow = host->fDialogBox->fWindow;
    // From here on the root is held through the glue's reference, which lets tests pass it to the
    // create functions as a parent view.
    host->fRoot = NSLumShellGlue::AdoptIView(host->fDialogBox->fRoot);
    return host;
  }
  CTestDialog* fDialogBox = nullptr;
  // This pointer and the window below are copies of those in the dialog box object, not references
  // held by the host.
  IModalDialog* fDialog = nullptr;
  IWindow* fWindow = nullptr;
  NSLumShellGlue::TViewRef fRoot;
};

// Records "<event> <id> <value>" for every callback; with fConfirm set it
// writes the state the user asked for.
class CRecorder final : public IPushButtonViewHandler,
                        public ICheckButtonViewHandler,
                        public IRadioButtonGroupViewHandler,
                        public IPopupButtonViewHandler,
                        public IMenuButtonViewHandler,
                        public IButtonGroupViewHandler,
                        public ISliderViewHandler,
                        public IUpDownButtonViewHandler,
                        public IScrollBarViewHandler,
                        public ITextFieldViewHandler {
 public:
  // Keyed by bare address, so a view must be added through the same interface pointer that its
  // callbacks receive; a pointer to another base of the same object may differ and would not be
  // found.
  std::map<const void*, int> fIDs;
  std::vector<std::string> fEvents;
  // Read at the time of each callback, so a test can switch it between two clicks on the same
  // view.
  bool fConfirm = false;
  std::u16string fAllowed;  // text fields keep only these, when not empty

  void Add(const void* view, int id) { fIDs[view] = id; }
  // A view that was not added is logged with id -1 instead of failing. A thumb moved to 40 on a
  // view added as 10 gives "Thumb 10 40".
  void Record(const char* what, const void* view, std::int64_t value = 0) {
    const auto found = fIDs.find(view);
    fEvents.push_back(std::string(what) + " " + std::to_string(found == fIDs.end() ? -1 : found->second) +
                      " " + std::to_string(value));
  }
  // Gives an empty string when nothing has been recorded, so a test can compare without checking
  // first.
  std::string Last() const { return fEvents.empty() ? std::string() : fEvents.back(); }
  // Compares whole strings over the full history; the order and number of matches do not count.
  bool Saw(const std::string& event) const {
    for (const auto& e : fEvents)
      if (e == event) return true;
    return false;
  }

  // One class can serve all widget kinds because the overloads differ in the type of their view
  // pointer. Notifications are ignored here, while those of text fields are recorded.
  TResult Notify(IPushButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IPushButtonView*, std::int32_t* t) override { return Track(t); }
  TResult Clicked(IPushButtonView* v) override {
    Record("Clicked", v);
    return kOK;
  }
  TResult Notify(ICheckButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(ICheckButtonView*, std::int32_t* t) override { return Track(t); }
  TResult Toggled(ICheckButtonView* v) override {
    // Recorded before anything is written, so the event is there even if the write below fails.
    Record("Toggled", v);
    // Reading or writing the state may throw; the wrapper turns that into a result code for the
    // library.
    return NSLumControlsUtils::AnswerWidgetCallback([&] {
      if (!fConfirm) return;
      // The whole state is read, changed and written back, which keeps the title, frame and other
      // fields as they were.
      TCheckButtonState s = NSLumControlsUtils::GetCheckButtonViewState(*v);
      // Any nonzero state goes to 0, so only an unchecked box becomes checked.
      s.checkState = s.checkState ? 0 : 1;
      NSLumControlsUtils::SetCheckButtonViewState(*v, s);
    });
  }
  TResult Notify(IRadioButtonGroupView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IRadioButtonGroupView*, std::int32_t* t) override { return Track(t); }
  TResult SelectionChanged(IRadioButtonGroupView* v, std::int16_t index) override {
    Record("Selected", v, index);
    if (fConfirm) {
      // The group's state is reached through a pointer, unlike the check box's, so it is
      // dereferenced again for the write.
      auto s = NSLumControlsUtils::GetRadioButtonGroupViewState(*v);
      s->selected = index;
      NSLumControlsUtils::SetRadioButtonGroupViewState(*v, *s);
    }
    return kOK;
  }
  TResult Notify(IPopupButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IPopupButtonView*, std::int32_t* t) override { return Track(t); }
  TResult SelectionChanged(IPopupButtonView* v, std::int16_t index) override {
    Record("Chosen", v, index);
    if (fConfirm) NSLumControlsUtils::SetPopupButtonSelectedIndex(*v, index);
    return kOK;
  }
  TResult Notify(IMenuButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IMenuButtonView*, std::int32_t* t) override { return Track(t); }
  // Choosing a menu item is an event without lasting state, so there is nothing to confirm.
  TResult ItemChosen(IMenuButtonView* v, std::int32_t index) override {
    Record("Item", v, index);
    return kOK;
  }
  TResult Notify(IButtonGroupView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IButtonGroupView*, std::int32_t* t) override { return Track(t); }
  TResult ButtonToggled(IButtonGroupView* v, std::int32_t index, std::int32_t command) override {
    // The event carries the command, while the entry to flip is found by its index in the group.
    Record("Button", v, command);
    if (fConfirm) {
      auto s = NSLumControlsUtils::GetButtonGroupViewState(*v);
      s->entries[index].on = s->entries[index].on ? 0 : 1;
      NSLumControlsUtils::SetButtonGroupViewState(*v, *s, false);
    }
    return kOK;
  }
  TResult Notify(ISliderView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(ISliderView*, std::int32_t* t) override { return Track(t); }
  TResult TrackingStarted(ISliderView*) override { return kOK; }
  TResult TrackingEnded(ISliderView* v) override {
    Record("SliderEnded", v);
    return kOK;
  }
  TResult SliderAction(ISliderView* v, std::int32_t part, std::int32_t value) override {
    // For the thumb the event shows the new value, for any other part the part's code. The value
    // of such a part is available in fLastSliderValue.
    Record(part == kSliderThumb ? "Thumb" : "SliderPart", v, part == kSliderThumb ? value : part);
    fLastSliderValue = value;
    // Without confirmation the position is left alone, and a drag ends where the slider was
    // before.
    if (fConfirm) {
      TSliderState s = NSLumControlsUtils::GetSliderViewState(*v);
      s.position = value;
      NSLumControlsUtils::SetSliderViewState(*v, s);
    }
    return kOK;
  }
  TResult Notify(IUpDownButtonView*, std::int32_t) override { return kOK; }
  TResult QueryTrack(IUpDownButtonView*, std::int32_t* t) override { return Track(t); }
  TResult TrackingStarted(IUpDownButtonView*) override { return kOK; }
  TResult TrackingEnded(IUpDownButtonView*) override { return kOK; }
  TResult Stepped(IUpDownButtonView* v, std::int32_t direction) override {
    Record("Stepped", v, direction);
    return kOK;
  }
  TResult QueryTrack(IScrollBarView*, std::int32_t* t) override { return Track(t); }
  TResult TrackingStarted(IScrollBarView*) override { return kOK; }
  TResult TrackingEnded(IScrollBarView*) override { return kOK; }
  TResult ScrollAction(IScrollBarView* v, std::int32_t part, std::int32_t value) override {
    // The event names the part that was used; the value has to be read from fLastScrollValue.
    Record("Scroll", v, part);
    fLastScrollValue = value;
    return kOK;
  }
  TResult Notify(ITextFieldView* v, std::int32_t) override {
    // The notification code is dropped, so every such event ends in 0.
    Record("TextNotify", v);
    return kOK;
  }
  // Answers that the key was dealt with, whatever the field contains.
  TResult ReturnPressed(ITextFieldView* v, std::int32_t* handled) override {
    Record("Return", v);
    *handled = 1;
    return kOK;
  }
  // Claims no key, so each one goes on to the field.
  TResult KeyFilter(ITextFieldView*, const TKeyEvent&, std::int32_t* handled) override {
    *handled = 0;
    return kOK;
  }
  TResult FilterText(ITextFieldView*, char16_t* text, std::int32_t* start, std::int32_t* end) override {
    // Text and selection are changed in place. An empty set means no filtering, not that every
    // character is refused.
    if (!fAllowed.empty()) NSLumControlsUtils::FilterTextToCharacterSet(fAllowed, text, start, end);
    return kOK;
  }
  TResult TextChanged(ITextFieldView* v) override {
    Record("TextChanged", v);
    return kOK;
  }
  TResult EditingEnded(ITextFieldView* v) override {
    Record("EditingEnded", v);
    return kOK;
  }
  // Runs the glue's own update on the field and menu bar, so tests of the edit menu check that
  // code and not a copy of it.
  TResult UpdateEditCommands(ITextFieldView* v, IMenuBar* status) override {
    return NSLumControlsUtils::AnswerWidgetCallback(
        [&] { NSLumControlsUtils::UpdateTextFieldEditCommands(*v, *status); });
  }
  TResult EditCommand(ITextFieldView* v, const TCommandEvent& event, std::int32_t* handled) override {
    // The flag is written after the command has run. If the command throws, the flag keeps its old
    // value and the result code tells of the failure.
    return NSLumControlsUtils::AnswerWidgetCallback(
        [&] { *handled = NSLumControlsUtils::HandleTextFieldEditCommand(*v, event) ? 1 : 0; });
  }

  // Both start at -1 and keep the value of the latest action, whether or not it was confirmed.
  std::int32_t fLastSliderValue = -1;
  std::int32_t fLastScrollValue = -1;

 private:
  // Shared answer of all the QueryTrack overloads: every widget is tracked as a click.
  static TResult Track(std::int32_t* t) {
    *t = kTrackClick;
    return kOK;
  }
};

}  // namespace NSWidgetTests
