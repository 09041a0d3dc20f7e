// Code shared by both widget libraries: the shell view that holds each
// widget, the checks of records that come in from callers, and the rules of
// widget state, layout and notification that both backends follow.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumcontrols/LumControls.h"

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace NSLumControlsCommon {

bool IsOrdered(const NSLumControls::TFrame& frame) noexcept;
// A text field of limit + 1 units read up to its terminating 0 or its limit.
std::u16string ReadText(const char16_t* field, std::size_t limit);
// Copies at most limit units and a terminating 0.
void WriteText(char16_t* field, std::size_t limit, std::u16string_view text);

// The frame that holds all of a radio group's entries; false when the count
// is outside 0 to 64 or an entry's frame is not ordered.
bool GetRadioGroupFrame(const NSLumControls::TRadioButtonGroupState& state, NSLumControls::TFrame* outFrame);
bool IsValidButtonGroup(const NSLumControls::TButtonGroupState& state);
bool IsValidToolbarRecord(const NSLumControls::TToolbarManagerRecord& record);
// A radio group's frame is that of its entries: moving it moves them all.
void MoveRadioGroup(NSLumControls::TRadioButtonGroupState& state, const NSLumControls::TFrame& frame);
// A list handed in as a count and its first item: no negative count, and
// items wherever the count asks for some.
bool IsValidItemList(std::int32_t count, const void* items) noexcept;

// A shell view made through the shell for a widget; it has no behaviour of
// its own and answers no callbacks.
NSLumShell::TResult CreateWidgetView(NSLumShell::ILumShell* shell, NSLumShell::IView* parent,
                                     const char* name, NSLumShell::IView** outView);
// Moves the view to the frame (window-content coordinates).
NSLumShell::TResult PlaceWidgetView(NSLumShell::IView* view, const NSLumControls::TFrame& frame);

// The result word of a call that may be handed none.
NSLumShell::TResult& ResultOf(NSLumShell::TResult* out);

// Whether LumControls_Create may open the library: kUnsupported for another
// interface, kIllegalCallSequence without a shell, without the platform or
// while a library is open.
NSLumShell::TResult CheckLibraryCreation(const char* interfaceName, const NSLumShell::ILumShell* shell,
                                         bool platformReady, bool alreadyOpen);

// A press is tracked as a click only when the handler answers so.
template <class THandler, class TView>
bool Tracks(THandler* handler, TView* view) {
  std::int32_t track = NSLumControls::kTrackClick;
  return handler && handler->QueryTrack(view, &track) == NSLumShell::kOK &&
         track == NSLumControls::kTrackClick;
}

// A slider's range is 0 to its maximum (none below 0); a page is a tenth of it.
std::int32_t ClampSliderPosition(std::int32_t position, std::int32_t maximum);
std::int32_t SliderPageStep(std::int32_t maximum);

// A text field's selection kept inside its text and in order.
struct TSelection {
  std::int32_t start, end;
};
TSelection ClampSelection(std::int32_t start, std::int32_t end, std::int32_t length);

// An edit the user made to a text field, as the field takes it: the text and
// selection are offered to the handler's filter, and what it leaves (cut to
// the field's capacity, the selection inside it) is the field's new content.
struct TFilteredEdit {
  std::u16string text;
  TSelection selection;
};
// The handler's filter; it answers false when its call ended the field (the
// handler released it).
using TEditFilter = std::function<bool(char16_t* text, std::int32_t* start, std::int32_t* end)>;
// False when the field went away while its handler filtered.
bool FilterEdit(std::u16string_view text, std::int32_t start, std::int32_t end,
                const TEditFilter& filterOrNone, TFilteredEdit* out);

// The state side of every widget, over the backend's widget base TBase
// (which holds the widget's shell view fView and answers Alive()): states
// are checked before they are taken, a frame moves the widget, and every
// change is applied to what the backend shows.
template <class TInterface, class TState, class TBase>
class CWidgetOf : public TInterface, public TBase {
 public:
  NSLumShell::TResult GetState(TState* out) override {
    if (!out) return NSLumShell::kInvalidArgument;
    Sync();
    *out = fState;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult SetState(const TState& state) override {
    if (!Valid(state)) return NSLumShell::kInvalidArgument;
    if (!this->Alive()) return NSLumShell::kIllegalCallSequence;
    fState = state;
    Apply();
    return NSLumShell::kOK;
  }
  NSLumShell::TResult GetIView(NSLumShell::IView** out) override {
    if (!out) return NSLumShell::kInvalidArgument;
    *out = this->fView;
    return this->Alive() ? NSLumShell::kOK : NSLumShell::kIllegalCallSequence;
  }
  NSLumShell::TResult GetLayoutable(NSLumControls::ILayoutable** out) override {
    if (!out) return NSLumShell::kInvalidArgument;
    *out = this;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult Release() override {
    delete this;
    return NSLumShell::kOK;
  }
  NSLumShell::TResult SetFrame(const NSLumControls::TFrame& frame) override {
    if (!IsOrdered(frame)) return NSLumShell::kInvalidArgument;
    if (!this->Alive()) return NSLumShell::kIllegalCallSequence;
    MoveTo(frame);
    Apply();
    return NSLumShell::kOK;
  }
  // Creation: the initial state, shown.
  NSLumShell::TResult Start(const TState& state) {
    if (!Valid(state)) return NSLumShell::kInvalidArgument;
    fState = state;
    Apply();
    return NSLumShell::kOK;
  }

 protected:
  virtual bool Valid(const TState& state) const {
    if constexpr (std::is_same_v<TState, NSLumControls::TRadioButtonGroupState>) {
      NSLumControls::TFrame frame;
      return GetRadioGroupFrame(state, &frame);
    } else if constexpr (std::is_same_v<TState, NSLumControls::TButtonGroupState>) {
      return IsValidButtonGroup(state);
    } else {
      return IsOrdered(state.frame);
    }
  }
  // A radio group's frame is that of its entries, a button group's only its
  // origin (its size is that of its buttons).
  virtual void MoveTo(const NSLumControls::TFrame& frame) {
    if constexpr (std::is_same_v<TState, NSLumControls::TRadioButtonGroupState>) {
      MoveRadioGroup(fState, frame);
    } else if constexpr (std::is_same_v<TState, NSLumControls::TButtonGroupState>) {
      fState.originX = frame.left;
      fState.originY = frame.top;
    } else {
      fState.frame = frame;
    }
  }
  // Shows the state; the frame is the backend's to place.
  virtual void Apply() = 0;
  // Reads back what the user changed in the control (texts as typed).
  virtual void Sync() {}
  // A state set with a request to notify tells the handler once it is taken.
  template <class TTell>
  NSLumShell::TResult SetStateAndNotify(const TState& state, std::int32_t notify, TTell tell) {
    const NSLumShell::TResult result = SetState(state);
    if (result == NSLumShell::kOK && notify) tell();
    return result;
  }

  TState fState{};
};

// The text field's side of the shared state: what the user typed is read
// back first, so that Select All covers the text as the field shows it.
template <class TBase>
class CTextFieldOf : public CWidgetOf<NSLumControls::ITextFieldView, NSLumControls::TTextFieldState, TBase> {
 public:
  NSLumShell::TResult SelectAll() override {
    if (!this->Alive()) return NSLumShell::kIllegalCallSequence;
    this->Sync();
    this->fState.selectionStart = 0;
    this->fState.selectionEnd =
        static_cast<std::int32_t>(ReadText(this->fState.text, NSLumControls::kTextUnits).size());
    this->Apply();
    return NSLumShell::kOK;
  }
};

// Pages of a paged view: one shell view each, laid over the view's frame.
template <class TBase>
class CPagedViewOf : public CWidgetOf<NSLumControls::IPagedView, NSLumControls::TPagedViewState, TBase> {
 public:
  ~CPagedViewOf() override {
    for (NSLumShell::IView* page : fPages) page->Destroy();
  }
  NSLumShell::TResult GetPageContentView(std::int16_t page, NSLumShell::IView** out) override {
    if (!out || page < 0 || static_cast<std::size_t>(page) >= fPages.size())
      return NSLumShell::kInvalidArgument;
    *out = fPages[static_cast<std::size_t>(page)];
    return NSLumShell::kOK;
  }
  NSLumShell::TResult GetPageContentRect(std::int16_t page, NSLumControls::TFrame* out) override {
    if (!out || page < 0 || static_cast<std::size_t>(page) >= fPages.size())
      return NSLumShell::kInvalidArgument;
    *out = this->fState.frame;
    return NSLumShell::kOK;
  }
  // Makes the pages in the widget's view; stops at the first failure.
  NSLumShell::TResult MakePages(NSLumShell::ILumShell* shell, std::int16_t count) {
    for (int i = 0; i < count; ++i) {
      NSLumShell::IView* page = nullptr;
      const NSLumShell::TResult result = CreateWidgetView(shell, this->fView, "page", &page);
      if (page) fPages.push_back(page);
      if (result != NSLumShell::kOK) return result;
    }
    return NSLumShell::kOK;
  }

  std::vector<NSLumShell::IView*> fPages;
};

// Rows of toolbars, one under the other from the record's top, each as wide
// as the width given; a row's items from 4 pixels in, centred in its height.
// Answers the first failure of a toolbar or item; stopAtFailure leaves the
// rest unplaced after it.
NSLumShell::TResult LayOutToolbarRows(const NSLumControls::TToolbarManagerRecord& record, std::int32_t width,
                                      bool stopAtFailure);
// The rows' heights together.
std::int32_t ToolbarRowsHeight(const NSLumControls::TToolbarManagerRecord& record);

// The toolbar manager's record and its view; the backend lays the rows out.
class CToolbarManagerBase : public NSLumControls::IToolbarManager {
 public:
  virtual ~CToolbarManagerBase();
  NSLumShell::TResult GetIView(NSLumShell::IView** out) override;
  NSLumShell::TResult GetToolbars(NSLumControls::TToolbarManagerRecord* out) override;
  NSLumShell::TResult SetToolbars(const NSLumControls::TToolbarManagerRecord& record) override;
  NSLumShell::TResult GetHeight(std::int32_t* out) override;
  NSLumShell::TResult Release() override;

  NSLumShell::IView* fView = nullptr;

 protected:
  // Places the stored record's rows.
  virtual NSLumShell::TResult Layout() = 0;
  const NSLumControls::TToolbarManagerRecord& Record() const { return *fRecord; }

 private:
  std::unique_ptr<NSLumControls::TToolbarManagerRecord> fRecord =
      std::make_unique<NSLumControls::TToolbarManagerRecord>();
};

// Makes the widget in its view, runs the backend's creation step, applies the
// initial state; on failure the widget is handed back anyway so the caller
// can release it.
template <class TWidget, class TState, class TCreate>
TWidget* Build(TWidget* widget, NSLumShell::IView* parent, const char* name, const TState& state,
               NSLumShell::TResult* outResult, TCreate create) {
  NSLumShell::TResult& result = ResultOf(outResult);
  result = widget->Init(parent, name);
  if (result != NSLumShell::kOK) return widget;
  result = create(widget);
  if (result != NSLumShell::kOK) return widget;
  result = widget->Start(state);
  return widget;
}
template <class TWidget, class TState>
TWidget* Build(TWidget* widget, NSLumShell::IView* parent, const char* name, const TState& state,
               NSLumShell::TResult* outResult) {
  return Build(widget, parent, name, state, outResult, [](TWidget*) { return NSLumShell::kOK; });
}

}  // namespace NSLumControlsCommon
