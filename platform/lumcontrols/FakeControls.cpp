// The headless widget library.
#include "platform/lumcontrols/ControlsCommon.h"
#include "platform/lumcontrols/LumControlsFake.h"

#include <algorithm>
#include <map>
#include <memory>

using namespace NSLumControls;
using namespace NSLumControlsCommon;
using NSLumShell::IView;
using NSLumShell::kIllegalCallSequence;
using NSLumShell::kInvalidArgument;
using NSLumShell::kOK;

namespace {

// The shell that widget views and pages are created on. LumControls_Create sets it and Release
// clears it, so CFakeBase::Init, CreatePagedView and CreateToolbarManager count on running between
// the two.
NSLumShell::ILumShell* gShell = nullptr;
// One clipboard shared by every text field and by SetClipboardText and GetClipboardText. Release
// leaves it alone, so its text outlives a library instance.
std::u16string gClipboard;

class CFakeBase;
// Maps a widget's name to the live widget, which is how the test entry points at the end reach it.
// The pointers are not owned: Init adds an entry and the destructor takes it out. Being a
// function-local static, the map is built on first use.
std::map<std::string, CFakeBase*>& Registry() {
  static std::map<std::string, CFakeBase*> registry;
  return registry;
}

// Ties a widget to its name and its view, and gives the simulated user actions a default answer of
// false. A concrete widget overrides just the Do methods that make sense for it, so for example
// Click on a progress widget finds the default and reports false.
class CFakeBase : public ILayoutable {
 public:
  virtual ~CFakeBase() {
    // The entry is erased only if it still points at this widget. When two widgets are both called
    // "ok", the second takes over the entry; destroying the first must then leave the second
    // findable.
    auto found = Registry().find(fName);
    if (found != Registry().end() && found->second == this) Registry().erase(found);
    if (fView) fView->Destroy();
  }
  // Registers the widget before its view is created, so it can be found by name even if
  // CreateWidgetView fails. A null name is filed under the empty string, while CreateWidgetView
  // still receives the null itself. A repeated name replaces the earlier entry.
  TResult Init(IView* parent, const char* name) {
    fName = name ? name : "";
    Registry()[fName] = this;
    return CreateWidgetView(gShell, parent, name, &fView);
  }
  // Reports the same 80 by 20 size for each widget that doesn't override this, whatever its state
  // holds, which keeps layouts predictable.
  TResult GetLayoutInfo(TLayoutInfo* out) override {
    if (!out) return kInvalidArgument;
    *out = TLayoutInfo{};
    out->width = 80;
    out->height = 20;
    out->flag = 1;
    return kOK;
  }
  bool Alive() const { return true; }
  // Converts to the public interface pointer. The registry stores CFakeBase pointers, and this
  // base does not derive from IWidgetView, so FindWidget needs the concrete class to do the
  // conversion.
  virtual IWidgetView* Widget() = 0;
  virtual bool Enabled() const = 0;
  virtual bool DoClick(std::int32_t) { return false; }
  virtual bool DoDrag(const std::vector<std::int32_t>&) { return false; }
  virtual bool DoStep(std::int32_t) { return false; }
  virtual bool DoType(const std::u16string&) { return false; }
  virtual bool DoReturn() { return false; }
  virtual bool DoEndEditing() { return false; }

  std::string fName;
  // Filled in by Init and destroyed with the widget. It stays null until a view has been created,
  // hence the check in the destructor.
  IView* fView = nullptr;
};

// TCommon: the shared state side of the widget's kind.
template <class TInterface, class TState, class TCommon = CWidgetOf<TInterface, TState, CFakeBase>>
class CFakeWidget : public TCommon {
 public:
  IWidgetView* Widget() override { return this; }
  // Click, Drag, Step, Type and PressReturn ask this before they pass an action on.
  bool Enabled() const override { return this->fState.enabled != 0; }

 protected:
  void Apply() override {
    // Some state structs have no frame member. The requires test drops the placement call at
    // compile time for those, so one template serves both kinds.
    if constexpr (requires { this->fState.frame; }) PlaceWidgetView(this->fView, this->fState.frame);
  }
};

class CPush final : public CFakeWidget<IPushButtonView, TPushButtonState> {
 public:
  explicit CPush(IPushButtonViewHandler* h) : fHandler(h) {}
  // True means that the widget accepted the click, not that the handler heard of it: Clicked is
  // called only when Tracks agrees. The other widgets' Do methods follow the same convention.
  bool DoClick(std::int32_t) override {
    if (Tracks(fHandler, this)) fHandler->Clicked(this);
    return true;
  }
  IPushButtonViewHandler* fHandler;
};

class CCheck final : public CFakeWidget<ICheckButtonView, TCheckButtonState> {
 public:
  explicit CCheck(ICheckButtonViewHandler* h) : fHandler(h) {}
  // The click itself doesn't change fState. The handler hears of the toggle, and a new value has
  // to arrive through the widget's state.
  bool DoClick(std::int32_t) override {
    if (Tracks(fHandler, this)) fHandler->Toggled(this);
    return true;
  }
  ICheckButtonViewHandler* fHandler;
};

class CRadio final : public CFakeWidget<IRadioButtonGroupView, TRadioButtonGroupState> {
 public:
  explicit CRadio(IRadioButtonGroupViewHandler* h) : fHandler(h) {}
  // The index is checked against the count in the current state, so with a count of 3 the choices
  // 0 to 2 are accepted and 3 gives false. The selection is only reported to the handler, not
  // written to fState here.
  bool DoClick(std::int32_t index) override {
    if (index < 0 || index >= fState.count) return false;
    if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, static_cast<std::int16_t>(index));
    return true;
  }
  IRadioButtonGroupViewHandler* fHandler;
};

class CPopup final : public CFakeWidget<IPopupButtonView, TPopupButtonState> {
 public:
  explicit CPopup(IPopupButtonViewHandler* h) : fHandler(h) {}
  // Only the number of items is kept, since clicks are checked against it and nothing here
  // displays the titles. A rejected list leaves the earlier count in force.
  TResult SetItems(std::int16_t count, const TPopupItemTitle* titles) override {
    if (!IsValidItemList(count, titles)) return kInvalidArgument;
    fCount = count;
    return kOK;
  }
  TResult GetItemCount(std::int16_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fCount;
    return kOK;
  }
  bool DoClick(std::int32_t index) override {
    if (index < 0 || index >= fCount) return false;
    if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, static_cast<std::int16_t>(index));
    return true;
  }
  IPopupButtonViewHandler* fHandler;
  // Zero until SetItems succeeds, so a popup without items refuses every click.
  std::int16_t fCount = 0;
};

class CMenuButton final : public CFakeWidget<IMenuButtonView, TMenuButtonState> {
 public:
  explicit CMenuButton(IMenuButtonViewHandler* h) : fHandler(h) {}
  // Keeps its own array of the item structs, because DoClick reads their flags later. A rejected
  // list leaves the previous items in place.
  TResult SetItems(const NSLumShell::TMenuItem* items, std::int32_t count) override {
    if (!IsValidItemList(count, items)) return kInvalidArgument;
    fItems.assign(items, items + count);
    return kOK;
  }
  bool DoClick(std::int32_t index) override {
    // The negative test must come before the cast, which would turn -1 into a huge index, and both
    // bounds tests must come before the flags are read. An item without kMenuItemEnabled refuses
    // the click, and the handler isn't told.
    if (index < 0 || static_cast<std::size_t>(index) >= fItems.size() ||
        !(fItems[static_cast<std::size_t>(index)].flags & NSLumShell::kMenuItemEnabled))
      return false;
    if (Tracks(fHandler, this)) fHandler->ItemChosen(this, index);
    return true;
  }
  IMenuButtonViewHandler* fHandler;
  std::vector<NSLumShell::TMenuItem> fItems;
};

class CUpDown final : public CFakeWidget<IUpDownButtonView, TUpDownButtonState> {
 public:
  explicit CUpDown(IUpDownButtonViewHandler* h) : fHandler(h) {}
  bool DoClick(std::int32_t direction) override {
    // Here the click's index is a direction: 1 or -1, and nothing else. An index of 0 is therefore
    // refused, unlike on the other clickable widgets.
    if (direction != 1 && direction != -1) return false;
    // TrackingStarted and TrackingEnded are called directly on the handler, so a null one has to
    // leave here. The click still counts as accepted.
    if (!fHandler) return true;
    fHandler->TrackingStarted(this);
    // Tracks guards just the step. The start and end calls around it are made in either case, so
    // the handler sees them paired.
    if (Tracks(fHandler, this)) fHandler->Stepped(this, direction);
    fHandler->TrackingEnded(this);
    return true;
  }
  IUpDownButtonViewHandler* fHandler;
};

class CSlider final : public CFakeWidget<ISliderView, TSliderState> {
 public:
  explicit CSlider(ISliderViewHandler* h) : fHandler(h) {}
  // Plays a whole drag: one start, a thumb action for each position, one end. An empty list still
  // gives the start and the end. The positions go to the handler and are not stored in fState,
  // whereas DoStep does store its result.
  bool DoDrag(const std::vector<std::int32_t>& positions) override {
    if (!fHandler) return true;
    fHandler->TrackingStarted(this);
    // Tracks is asked again for each position, so its answer may change partway through the drag.
    // Each position is clamped against the maximum held at that moment, which takes in a change
    // the handler makes on the way.
    for (std::int32_t p : positions)
      if (Tracks(fHandler, this))
        fHandler->SliderAction(this, kSliderThumb, ClampSliderPosition(p, fState.maximum));
    fHandler->TrackingEnded(this);
    return true;
  }
  // Turns a part into a move from the current position. With position 5, kSliderStepDown hands 4
  // to the clamp; with a page step of 10, kSliderPageUp hands it 15. An unknown part returns false
  // before anything is stored.
  bool DoStep(std::int32_t part) override {
    const std::int32_t page = SliderPageStep(fState.maximum);
    std::int32_t p = fState.position;
    switch (part) {
      case kSliderStepDown: p -= 1; break;
      case kSliderStepUp: p += 1; break;
      case kSliderPageDown: p -= page; break;
      case kSliderPageUp: p += page; break;
      default: return false;
    }
    // Stored before the handler is called, so a handler that reads the state sees the new
    // position. The move also stands when Tracks declines the call.
    fState.position = ClampSliderPosition(p, fState.maximum);
    if (Tracks(fHandler, this)) fHandler->SliderAction(this, part, fState.position);
    return true;
  }
  ISliderViewHandler* fHandler;
};

class CScroll final : public CFakeWidget<IScrollBarView, TScrollBarState> {
 public:
  explicit CScroll(IScrollBarViewHandler* h) : fHandler(h) {}
  bool DoDrag(const std::vector<std::int32_t>& positions) override {
    if (!fHandler) return true;
    fHandler->TrackingStarted(this);
    // Positions are passed on as given, without the clamping that the slider does, so a test can
    // send the handler a value outside the bar's range.
    for (std::int32_t p : positions)
      if (Tracks(fHandler, this)) fHandler->ScrollAction(this, kScrollThumb, p);
    fHandler->TrackingEnded(this);
    return true;
  }
  bool DoStep(std::int32_t part) override {
    // The range test relies on the scroll part constants being consecutive from kScrollPageUp to
    // kScrollStepDown. The thumb is driven through DoDrag instead.
    if (part < kScrollPageUp || part > kScrollStepDown) return false;
    // The last argument is a fixed 1 for each part, not a position. The bar's own state isn't
    // moved here; working out the new position is left to the handler.
    if (Tracks(fHandler, this)) fHandler->ScrollAction(this, part, 1);
    return true;
  }
  IScrollBarViewHandler* fHandler;
};

class CProgress final : public CFakeWidget<IProgressView, TProgressState> {};
class CStaticText final : public CFakeWidget<IStaticTextView, TStaticTextState> {};
class CIcon final : public CFakeWidget<IStaticIconView, TStaticIconState> {};
class CGroup final : public CFakeWidget<IGroupBoxView, TGroupBoxState> {};
class CSeparator final : public CFakeWidget<ISeparatorLineView, TSeparatorLineState> {};
class CToolbar final : public CFakeWidget<IToolbarView, TToolbarViewState> {};

// A text field whose content and selection live in fState. Cut, Paste and Clear build the new text
// in Replace, which ends in Take; typing goes straight to Take. Take is thus the one place where a
// simulated edit is filtered, stored and announced.
class CText final : public CFakeWidget<ITextFieldView, TTextFieldState, CTextFieldOf<CFakeBase>> {
 public:
  explicit CText(ITextFieldViewHandler* h) : fHandler(h) {}
  TResult SetStateNotify(const TTextFieldState& state, std::int32_t notify) override {
    // The lambda is the notification that SetStateAndNotify may run, depending on notify. It
    // checks the handler itself, since a field may have none.
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) fHandler->Notify(this, 0);
    });
  }
  TResult CanPaste(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = !gClipboard.empty() && fState.enabled ? 1 : 0;
    return kOK;
  }
  std::u16string Text() const { return ReadText(fState.text, kTextUnits); }
  // The stored selection may not fit the text, for instance after a state with shorter text was
  // set, so it is clamped to the present length on each use. Replace and Copy depend on that: an
  // out-of-range start would make the string calls throw.
  void Selected(std::int32_t* s, std::int32_t* e) const {
    const TSelection selection =
        ClampSelection(fState.selectionStart, fState.selectionEnd, static_cast<std::int32_t>(Text().size()));
    *s = selection.start;
    *e = selection.end;
  }
  // The edit as the user makes it: the handler filters, then it is taken.
  void Take(const std::u16string& text, std::int32_t start, std::int32_t end) {
    // The order matters: the handler filters the text and selection first, the result is written
    // to fState, and only then is TextChanged called, so a handler that reads the field there gets
    // the accepted text. Without a handler the filter stays empty and TextChanged is skipped.
    TFilteredEdit edit;
    TEditFilter filter;
    if (fHandler)
      filter = [this](char16_t* buffer, std::int32_t* s, std::int32_t* e) {
        fHandler->FilterText(this, buffer, s, e);
        return true;
      };
    FilterEdit(text, start, end, filter, &edit);
    WriteText(fState.text, kTextUnits, edit.text);
    fState.selectionStart = edit.selection.start;
    fState.selectionEnd = edit.selection.end;
    if (fHandler) fHandler->TextChanged(this);
  }
  // Puts the inserted text in place of the selection and sets the caret just behind it. With
  // "hello", selection 1 to 3 and "XY" inserted, the text becomes "hXYlo" and the caret is 1 + 2 =
  // 3. An empty string deletes the selection; an empty selection makes it a plain insertion.
  void Replace(const std::u16string& inserted) {
    std::int32_t s = 0, e = 0;
    Selected(&s, &e);
    std::u16string text = Text();
    text.replace(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s), inserted);
    const auto caret = static_cast<std::int32_t>(std::min(text.size(), s + inserted.size()));
    Take(text, caret, caret);
  }
  TResult Cut() override {
    // Copy has to run first, as Replace removes the selected text from the state.
    Copy();
    Replace(u"");
    return kOK;
  }
  TResult Copy() override {
    std::int32_t s = 0, e = 0;
    Selected(&s, &e);
    // With nothing selected the clipboard keeps what it had.
    if (e > s) gClipboard = Text().substr(static_cast<std::size_t>(s), static_cast<std::size_t>(e - s));
    return kOK;
  }
  TResult Paste() override {
    // An empty clipboard is skipped, so pasting it doesn't delete the selection or call the
    // handler.
    if (!gClipboard.empty()) Replace(gClipboard);
    return kOK;
  }
  TResult Clear() override {
    std::int32_t s = 0, e = 0;
    Selected(&s, &e);
    // With nothing selected there is no edit, so the filter and TextChanged are not called.
    if (e > s) Replace(u"");
    return kOK;
  }
  TResult SetFocus() override { return kOK; }
  // The given text replaces the whole content rather than being inserted at the caret. The caret
  // goes to its end, held to kTextUnits because the field stores no more than that.
  bool DoType(const std::u16string& text) override {
    const auto n = static_cast<std::int32_t>(std::min(text.size(), kTextUnits));
    Take(text, n, n);
    return true;
  }
  bool DoReturn() override {
    // ReturnPressed needs somewhere to write its answer, but the value isn't used: the key press
    // counts as accepted either way.
    std::int32_t handled = 0;
    if (fHandler) fHandler->ReturnPressed(this, &handled);
    return true;
  }
  bool DoEndEditing() override {
    if (fHandler) fHandler->EditingEnded(this);
    return true;
  }
  ITextFieldViewHandler* fHandler;
};

class CPaged final : public CFakeWidget<IPagedView, TPagedViewState, CPagedViewOf<CFakeBase>> {};

class CButtons final : public CFakeWidget<IButtonGroupView, TButtonGroupState> {
 public:
  explicit CButtons(IButtonGroupViewHandler* h) : fHandler(h) {}
  TResult SetStateNotify(const TButtonGroupState& state, std::int32_t notify) override {
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) fHandler->Notify(this, 0);
    });
  }
  bool DoClick(std::int32_t index) override {
    // Must come before the handler call, which reads entries at this index. The handler gets the
    // index together with the command ID of that entry.
    if (index < 0 || index >= fState.count) return false;
    if (Tracks(fHandler, this)) fHandler->ButtonToggled(this, index, fState.entries[index].commandID);
    return true;
  }
  IButtonGroupViewHandler* fHandler;
};

class CManager final : public CToolbarManagerBase {
 protected:
  // Every row and item is placed, whatever one of them answers.
  TResult Layout() override {
    LayOutToolbarRows(Record(), Record().width, false);
    return kOK;
  }
};

class CFakeControls;
// The one live library instance, or null. LumControls_Create reads it to learn whether a library
// already exists.
CFakeControls* gControls = nullptr;

// Creates the widgets and answers size questions with fixed arithmetic. The Create methods for
// widgets pair a new widget with its handler and leave the rest to Build; their unnamed parameters
// have no effect here. The instance must come from new, because Release deletes it.
class CFakeControls final : public ILumControls {
 public:
  IPushButtonView* CreatePushButtonView(IView* p, IPushButtonViewHandler* h, const TPushButtonState& s,
                                        std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                        const char* n, TResult* r) override {
    return Build(new CPush(h), p, n, s, r);
  }
  ICheckButtonView* CreateCheckButtonView(IView* p, ICheckButtonViewHandler* h, const TCheckButtonState& s,
                                          std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          const char* n, TResult* r) override {
    return Build(new CCheck(h), p, n, s, r);
  }
  IRadioButtonGroupView* CreateRadioButtonGroupView(IView* p, IRadioButtonGroupViewHandler* h,
                                                    const TRadioButtonGroupState& s, std::int32_t,
                                                    std::int32_t, const char* n, TResult* r) override {
    return Build(new CRadio(h), p, n, s, r);
  }
  IPopupButtonView* CreatePopupButtonView(IView* p, IPopupButtonViewHandler* h, const TPopupButtonState& s,
                                          std::int16_t count, const TPopupItemTitle* titles, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, const char* n,
                                          TResult* r) override {
    // The initial items go through the same SetItems that callers use later, so they meet the same
    // check, and its result is handed back to Build.
    return Build(new CPopup(h), p, n, s, r, [&](CPopup* w) { return w->SetItems(count, titles); });
  }
  IMenuButtonView* CreateMenuButtonView(IView* p, IMenuButtonViewHandler* h, const TMenuButtonState& s,
                                        const NSLumShell::TMenuItem* items, std::int32_t count, std::int32_t,
                                        std::int32_t, std::int32_t, std::int32_t, const char* n,
                                        TResult* r) override {
    return Build(new CMenuButton(h), p, n, s, r, [&](CMenuButton* w) { return w->SetItems(items, count); });
  }
  IUpDownButtonView* CreateUpDownButtonView(IView* p, IUpDownButtonViewHandler* h,
                                            const TUpDownButtonState& s, std::int32_t, std::int32_t,
                                            const char* n, TResult* r) override {
    return Build(new CUpDown(h), p, n, s, r);
  }
  IScrollBarView* CreateScrollBarView(IView* p, IScrollBarViewHandler* h, const TScrollBarState& s,
                                      std::int32_t, std::int32_t, const char* n, TResult* r) override {
    return Build(new CScroll(h), p, n, s, r);
  }
  ISliderView* CreateSliderView(IView* p, ISliderViewHandler* h, const TSliderState& s, std::int32_t,
                                std::int32_t, const char* n, TResult* r) override {
    return Build(new CSlider(h), p, n, s, r);
  }
  IProgressView* CreateProgressView(IView* p, const TProgressState& s, std::int32_t, std::int32_t,
                                    const char* n, TResult* r) override {
    return Build(new CProgress(), p, n, s, r);
  }
  IStaticTextView* CreateStaticTextView(IView* p, const TStaticTextState& s, std::int32_t, const char* n,
                                        TResult* r) override {
    return Build(new CStaticText(), p, n, s, r);
  }
  ITextFieldView* CreateTextFieldView(IView* p, ITextFieldViewHandler* h, const TTextFieldState& s,
                                      std::int32_t, std::int32_t, std::int32_t, const char* n,
                                      TResult* r) override {
    return Build(new CText(h), p, n, s, r);
  }
  IStaticIconView* CreateStaticIconView(IView* p, const TStaticIconState& s, std::int32_t, const char* n,
                                        TResult* r) override {
    return Build(new CIcon(), p, n, s, r);
  }
  IGroupBoxView* CreateGroupBoxView(IView* p, const TGroupBoxState& s, std::int32_t, const char* n,
                                    TResult* r) override {
    return Build(new CGroup(), p, n, s, r);
  }
  ISeparatorLineView* CreateSeparatorLineView(IView* p, const TSeparatorLineState& s, std::int32_t,
                                              std::int32_t, const char* n, TResult* r) override {
    return Build(new CSeparator(), p, n, s, r);
  }
  IPagedView* CreatePagedView(IView* p, std::int16_t count, const TPagedViewState& s, const char* n,
                              TResult* r) override {
    // Refused before a widget is allocated, so there is nothing to clean up on this path.
    if (count < 0) {
      ResultOf(r) = kInvalidArgument;
      return nullptr;
    }
    // The pages are made on the shell by this extra step, whose result is handed back to Build.
    return Build(new CPaged(), p, n, s, r, [&](CPaged* w) { return w->MakePages(gShell, count); });
  }
  IToolbarView* CreateToolbarView(IView* p, const TToolbarViewState& s, std::int32_t, std::int32_t,
                                  const char* n, TResult* r) override {
    return Build(new CToolbar(), p, n, s, r);
  }
  IButtonGroupView* CreateButtonGroupView(IView* p, IButtonGroupViewHandler* h, const TButtonGroupState& s,
                                          std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, const char* n, TResult* r) override {
    return Build(new CButtons(h), p, n, s, r);
  }
  IToolbarManager* CreateToolbarManager(IView* root, std::int32_t, TResult* r) override {
    auto* manager = new CManager();
    ResultOf(r) = CreateWidgetView(gShell, root, "toolbars", &manager->fView);
    return manager;
  }
  // Sizes of a fixed system font: 7 pixels a unit, 16 a line.
  TResult MeasureTextField(const char16_t* text, std::int32_t, std::int32_t, std::int32_t,
                           TMeasuredSize* out) override {
    if (!text || !out) return kInvalidArgument;
    std::int32_t lines = 1, widest = 0, current = 0;
    // The limit is tested before the character is read, so a text without a terminator is read for
    // at most kTextUnits units.
    for (std::size_t i = 0; i < kTextUnits && text[i]; ++i) {
      if (text[i] == u'\n') {
        ++lines;
        current = 0;
      } else {
        widest = std::max(widest, ++current);
      }
    }
    *out = TMeasuredSize{widest * 7 + 6, lines * 16 + 6};
    return kOK;
  }
  // Treats the text as a single line, with no margin: "abcd" gives 28 by 16, and a newline counts
  // as one more unit of width.
  TResult MeasureStaticText(const TStaticTextState& s, std::int32_t, TMeasuredSize* out) override {
    if (!out) return kInvalidArgument;
    *out = TMeasuredSize{static_cast<std::int32_t>(ReadText(s.text, kTextUnits).size()) * 7, 16};
    return kOK;
  }
  // Adds 22 to the width of the title, so "Save" gives 4 * 7 + 22 = 50 by 18. Title units beyond
  // kTitleUnits don't add to the width.
  TResult MeasureCheckButton(const char16_t* title, const TFrame&, std::int32_t,
                             TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    *out = TMeasuredSize{static_cast<std::int32_t>(ReadText(title, kTitleUnits).size()) * 7 + 22, 18};
    return kOK;
  }
  // Works like the check button with 24 added, so "File" gives 4 * 7 + 24 = 52 by 22, but the
  // title is read up to kTextUnits.
  TResult MeasureMenuButton(const char16_t* title, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                            TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    *out = TMeasuredSize{static_cast<std::int32_t>(ReadText(title, kTextUnits).size()) * 7 + 24, 22};
    return kOK;
  }
  TResult GetSliderSize(std::int32_t, std::int32_t, std::int32_t* out) override { return Answer(out, 16); }
  TResult GetSeparatorLineSize(std::int32_t, std::int32_t, std::int32_t* out) override {
    return Answer(out, 6);
  }
  TResult GetScrollBarWidth(std::int32_t, std::int32_t, std::int32_t* out) override {
    return Answer(out, 15);
  }
  TResult GetToolbarMetric(std::int32_t, std::int32_t* out) override { return Answer(out, 24); }
  TResult HandleApplicationEvent(const void*) override { return kOK; }
  // Clears both globals so that LumControls_Create no longer sees an existing library, then
  // deletes the object; no member may be touched after that. The registry isn't emptied: widgets
  // still alive stay in it until their own destructors run.
  TResult Release() override {
    gControls = nullptr;
    gShell = nullptr;
    delete this;
    return kOK;
  }

 private:
  // Shared by the size getters that return one number: a null out pointer gives kInvalidArgument,
  // otherwise the fixed value is stored.
  static TResult Answer(std::int32_t* out, std::int32_t value) {
    if (!out) return kInvalidArgument;
    *out = value;
    return kOK;
  }
};

// Returns the widget registered last under the name, or null. The pointer is valid only as long as
// that widget lives.
CFakeBase* Find(const std::string& name) {
  const auto found = Registry().find(name);
  return found == Registry().end() ? nullptr : found->second;
}

}  // namespace

NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult) {
  TResult& result = ResultOf(outResult);
  // Passes on whether an instance already exists. The globals are set only after this check
  // succeeds, so a refused call leaves a running library and its shell as they were.
  result = CheckLibraryCreation(interfaceName, shell, true, gControls != nullptr);
  if (result != kOK) return nullptr;
  gShell = shell;
  gControls = new CFakeControls();
  return gControls;
}

namespace NSLumControlsFake {

// Returns null for an unknown name. Unlike the action functions below, it also finds disabled
// widgets.
IWidgetView* FindWidget(const std::string& name) {
  CFakeBase* widget = Find(name);
  return widget ? widget->Widget() : nullptr;
}

// The names come out sorted, because the registry is an ordered map, and not in order of creation.
// Widgets that share a name appear once.
std::vector<std::string> GetWidgetNames() {
  std::vector<std::string> names;
  for (const auto& [name, widget] : Registry()) names.push_back(name);
  return names;
}

// False covers three cases: no such widget, a disabled one, or one that refuses this action or
// index. Drag, Step, Type and PressReturn work the same way. The tests run left to right, so a
// missing widget is never dereferenced.
bool Click(const std::string& name, std::int32_t index) {
  CFakeBase* widget = Find(name);
  return widget && widget->Enabled() && widget->DoClick(index);
}
bool Drag(const std::string& name, const std::vector<std::int32_t>& positions) {
  CFakeBase* widget = Find(name);
  return widget && widget->Enabled() && widget->DoDrag(positions);
}
bool Step(const std::string& name, std::int32_t part) {
  CFakeBase* widget = Find(name);
  return widget && widget->Enabled() && widget->DoStep(part);
}
bool Type(const std::string& name, const std::u16string& text) {
  CFakeBase* widget = Find(name);
  return widget && widget->Enabled() && widget->DoType(text);
}
bool PressReturn(const std::string& name) {
  CFakeBase* widget = Find(name);
  return widget && widget->Enabled() && widget->DoReturn();
}
bool EndEditing(const std::string& name) {
  CFakeBase* widget = Find(name);
  // Enabled isn't asked here, so a field that was disabled while being edited can still report the
  // end of editing.
  return widget && widget->DoEndEditing();
}
// Replaces what Cut and Copy stored. Setting an empty string makes CanPaste answer 0 and Paste do
// nothing.
void SetClipboardText(const std::u16string& text) { gClipboard = text; }
std::u16string GetClipboardText() { return gClipboard; }

}  // namespace NSLumControlsFake
