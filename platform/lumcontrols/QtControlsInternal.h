// Private declarations of the Qt widget library, shared by its files only:
// the helpers every widget uses, the widget base and the makers of each kind.
// Backend-private: nothing outside platform/ includes this.
#pragma once

#include "platform/lumcontrols/ControlsCommon.h"
#include "platform/lumcontrols/LumControls.h"
#include "platform/lumshell/QtShellAccess.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTextBlock>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace NSLumControls;
using namespace NSLumControlsCommon;
using NSLumShell::IView;
using NSLumShell::kIllegalCallSequence;
using NSLumShell::kInvalidArgument;
using NSLumShell::kOK;

namespace NSLumControlsQt {

// CWidgetBase::Init hands this to CreateWidgetView to get the view behind each widget. It is only
// declared here, so the library must define it exactly once.
extern NSLumShell::ILumShell* gShell;

QString ToQString(const char16_t* text, std::size_t limit);
// Sliders pass only the size code; text fields pass both codes.
QFont FontFor(std::int32_t sizeCode, std::int32_t fontCode = 0);
NSLumShell::TKeyEvent ToKeyEvent(const QKeyEvent* event);
// Runs a handler call as a callback of the program; answers whether the
// widget still exists afterwards (a handler may release it).
bool CallHandler(const std::shared_ptr<bool>& alive, const std::function<void()>& call);

// The shell view of a widget and the Qt control inside it.
class CWidgetBase : public ILayoutable {
 public:
  // The flag goes false first because hiding a focused control can make it signal, for instance
  // that editing finished. Connected lambdas hold their own copy of the shared flag, so they can
  // still read it and return without touching this object. The view is destroyed last.
  virtual ~CWidgetBase() {
    *fAlive = false;
    if (fControl) fControl->hide();
    if (fView) fView->Destroy();
  }
  // Must succeed before Make, which parents the control to the view's Qt widget. A control named
  // "ok" gets a view named "ok.view", and a null name gives ".view". When the view exists but has
  // no Qt widget the result is kIllegalCallSequence; fView stays set then and the destructor
  // destroys it.
  TResult Init(IView* parent, const char* name) {
    // The control itself carries the name; its view is told apart from it.
    const std::string viewName = std::string(name ? name : "") + ".view";
    const TResult result = CreateWidgetView(gShell, parent, viewName.c_str(), &fView);
    if (result != kOK) return result;
    return NSLumShellQt::GetViewWidget(fView) ? kOK : kIllegalCallSequence;
  }
  // Null before Init has made a view, and also when the shell has no Qt widget for the view.
  QWidget* Container() const { return fView ? NSLumShellQt::GetViewWidget(fView) : nullptr; }
  // Tells whether the view still has its Qt widget. That is a different question from fAlive,
  // which tells whether this C++ object still exists; callbacks need fAlive, since they cannot
  // call a method on a deleted object.
  bool Alive() const { return Container() != nullptr; }
  // Creates the one control that fControl tracks. The parent widget owns it, so nothing here
  // deletes it. Without a container the control would have no parent and would appear as a window
  // of its own.
  template <class TWidget>
  TWidget* Make(const char* name) {
    auto* widget = new TWidget(Container());
    if (name) widget->setObjectName(QString::fromUtf8(name));
    fControl = widget;
    // Qt keeps a child hidden when it is added to a parent that is already visible, until it is
    // shown explicitly.
    widget->show();
    return widget;
  }
  // The view takes the frame in its parent's coordinates, while the control fills the view from
  // its own origin. A frame with left 10, top 20, right 110 and bottom 44 gives a control at 0, 0
  // that is 100 wide and 24 high. A null tooltip leaves the present one as it is.
  void Place(const TFrame& frame, bool enabled, const char16_t* tooltip) {
    PlaceWidgetView(fView, frame);
    if (!fControl) return;
    fControl->setGeometry(0, 0, frame.right - frame.left, frame.bottom - frame.top);
    fControl->setEnabled(enabled);
    if (tooltip) fControl->setToolTip(ToQString(tooltip, kTextUnits));
  }
  // Reports the size the control would like, not the frame it has. With no control the size is 0
  // by 0, and the call still answers kOK.
  TResult GetLayoutInfo(TLayoutInfo* out) override {
    if (!out) return kInvalidArgument;
    *out = TLayoutInfo{};
    QSize size = fControl ? fControl->sizeHint() : QSize(0, 0);
    // Widgets made of several controls prefer the size they laid them out in.
    if (fControl && !size.isValid()) size = fControl->size();
    // An invalid QSize holds negative numbers, so the clamp keeps them from reaching the layout.
    out->width = std::max(0, size.width());
    out->height = std::max(0, size.height());
    out->flag = 1;
    return kOK;
  }

  // Set by Init and given back through Destroy in the destructor.
  IView* fView = nullptr;
  // A QPointer because the parent widget owns the control and may delete it first; it then reads
  // as null, which is why users test it.
  QPointer<QWidget> fControl;
  // Copy this into each connected lambda by value. The copy keeps the bool in existence after the
  // widget is gone, so a late signal can find out that it must do nothing.
  std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

// Puts CWidgetBase beneath the shared widget template. CWidgetBase declares no state of its own;
// the fState that the kinds read in Apply comes with this combination.
template <class TInterface, class TState>
using CQtWidget = CWidgetOf<TInterface, TState, CWidgetBase>;

// The widgets of each kind, made in their views (see ILumControls).
IPushButtonView* MakePushButtonView(IView* parent, IPushButtonViewHandler* handler,
                                    const TPushButtonState& state, std::int32_t role, std::int32_t sizeCode,
                                    const char* name, TResult* outResult);
ICheckButtonView* MakeCheckButtonView(IView* parent, ICheckButtonViewHandler* handler,
                                      const TCheckButtonState& state, std::int32_t sizeCode, const char* name,
                                      TResult* outResult);
IRadioButtonGroupView* MakeRadioButtonGroupView(IView* parent, IRadioButtonGroupViewHandler* handler,
                                                const TRadioButtonGroupState& state, std::int32_t sizeCode,
                                                const char* name, TResult* outResult);
IPopupButtonView* MakePopupButtonView(IView* parent, IPopupButtonViewHandler* handler,
                                      const TPopupButtonState& state, std::int16_t itemCount,
                                      const TPopupItemTitle* titles, std::int32_t sizeCode, const char* name,
                                      TResult* outResult);
IMenuButtonView* MakeMenuButtonView(IView* parent, IMenuButtonViewHandler* handler,
                                    const TMenuButtonState& state, const NSLumShell::TMenuItem* items,
                                    std::int32_t count, std::int32_t value1, const char* name,
                                    TResult* outResult);
IUpDownButtonView* MakeUpDownButtonView(IView* parent, IUpDownButtonViewHandler* handler,
                                        const TUpDownButtonState& state, const char* name,
                                        TResult* outResult);
// The frame in the state also decides the orientation when the bar is made: taller than wide means
// vertical.
IScrollBarView* MakeScrollBarView(IView* parent, IScrollBarViewHandler* handler, const TScrollBarState& state,
                                  const char* name, TResult* outResult);
// Orientation follows the frame in the state, as for scroll bars.
ISliderView* MakeSliderView(IView* parent, ISliderViewHandler* handler, const TSliderState& state,
                            std::int32_t sizeCode, const char* name, TResult* outResult);
IProgressView* MakeProgressView(IView* parent, const TProgressState& state, std::int32_t sizeCode,
                                const char* name, TResult* outResult);
IStaticTextView* MakeStaticTextView(IView* parent, const TStaticTextState& state, const char* name,
                                    TResult* outResult);
// The lineMode of the state chooses between a single-line and a multi-line control when the field
// is made.
ITextFieldView* MakeTextFieldView(IView* parent, ITextFieldViewHandler* handler, const TTextFieldState& state,
                                  std::int32_t sizeCode, std::int32_t fontCode, const char* name,
                                  TResult* outResult);
IStaticIconView* MakeStaticIconView(IView* parent, const TStaticIconState& state, const char* name,
                                    TResult* outResult);
IGroupBoxView* MakeGroupBoxView(IView* parent, const TGroupBoxState& state, const char* name,
                                TResult* outResult);
ISeparatorLineView* MakeSeparatorLineView(IView* parent, const TSeparatorLineState& state,
                                          std::int32_t orientation, const char* name, TResult* outResult);
IPagedView* MakePagedView(IView* parent, std::int16_t pageCount, const TPagedViewState& state,
                          const char* name, TResult* outResult);
IToolbarView* MakeToolbarView(IView* parent, const TToolbarViewState& state, const char* name,
                              TResult* outResult);
IButtonGroupView* MakeButtonGroupView(IView* parent, IButtonGroupViewHandler* handler,
                                      const TButtonGroupState& state, std::int32_t style, const char* name,
                                      TResult* outResult);
IToolbarManager* MakeToolbarManager(IView* root, TResult* outResult);
void ApplyStaticText(QLabel* label, const TStaticTextState& s);

}  // namespace NSLumControlsQt
