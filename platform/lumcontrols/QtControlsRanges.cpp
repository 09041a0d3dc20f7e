// Sliders and scroll bars of the Qt widget library.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

namespace {

// Sliders and scroll bars: a drag follows the pointer and reports its
// positions; steps and pages report at once; either way the control ends at
// the position its state holds, which only the handler changes.
template <class TInterface, class TState, class THandler>
class CRangeWidget : public CQtWidget<TInterface, TState> {
 public:
  explicit CRangeWidget(THandler* handler) : fHandler(handler) {}
  // Orientation is settled here, from the first frame: 16 wide and 200 high is vertical, while a
  // square of 20 by 20 counts as horizontal. Apply does not set it again, so a later frame of
  // another shape leaves it unchanged.
  template <class TControl>
  TControl* CreateRange(const char* name, const TFrame& frame) {
    auto* control = this->template Make<TControl>(name);
    control->setOrientation(frame.bottom - frame.top > frame.right - frame.left ? Qt::Vertical
                                                                                : Qt::Horizontal);
    QAbstractSlider* slider = control;
    // Qt emits this after it has moved the slider position but before it takes that position as
    // the value. The slot can therefore still replace the position, which the last step below
    // relies on.
    QObject::connect(slider, &QAbstractSlider::actionTriggered,
                     [this, slider, alive = this->fAlive](int action) {
                       if (!*alive || action == QAbstractSlider::SliderNoAction) return;
                       const bool drag = action == QAbstractSlider::SliderMove;
                       if (!fHandler) return;
                       // Read before the handler runs, since the handler may set a new state and
                       // so move the control.
                       const int position = slider->sliderPosition();
                       // A false answer means the handler released the widget, so neither this
                       // object nor the slider may be touched any more.
                       if (!CallHandler(alive, [this, action, position] { Report(action, position); }))
                         return;
                       // With the state at 5, a step moves the control to 6; if the state still
                       // says 5 after the report, the control goes back to 5. Drags are left out
                       // so that the thumb stays under the pointer.
                       if (!drag) slider->setSliderPosition(Position());
                     });
    QObject::connect(slider, &QAbstractSlider::sliderPressed, [this, alive = this->fAlive] {
      if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingStarted(this); });
    });
    // Apply does not move the thumb while it is held, so this is where the control catches up with
    // the state. If the thumb was dragged from 3 to 8 and the state still holds 3, it returns to
    // 3.
    QObject::connect(slider, &QAbstractSlider::sliderReleased, [this, slider, alive = this->fAlive] {
      if (!*alive) return;
      if (fHandler && !CallHandler(alive, [this] { fHandler->TrackingEnded(this); })) return;
      const QSignalBlocker block(slider);
      slider->setValue(Position());
    });
    return control;
  }
  // Runs inside CallHandler, and the handler may delete this object. Implementations call the
  // handler last and touch no member afterwards.
  virtual void Report(int action, int position) = 0;
  // The position held by the state, not the one the control shows at the moment.
  virtual int Position() const = 0;
  // Not owned and may be null; each connection checks it before use.
  THandler* fHandler;
};

// Steps and pages change the state here before the handler hears of them, whereas a drag only
// reports where the thumb is.
class CSlider final : public CRangeWidget<ISliderView, TSliderState, ISliderViewHandler> {
 public:
  using CRangeWidget::CRangeWidget;
  void Create(const char* name, std::int32_t sizeCode, const TFrame& frame) {
    CreateRange<QSlider>(name, frame)->setFont(FontFor(sizeCode));
  }
  void Report(int action, int position) override {
    std::int32_t part = 0;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: part = kSliderStepDown; break;
      case QAbstractSlider::SliderSingleStepAdd: part = kSliderStepUp; break;
      case QAbstractSlider::SliderPageStepSub: part = kSliderPageDown; break;
      case QAbstractSlider::SliderPageStepAdd: part = kSliderPageUp; break;
      // Jumps to either end have no part of their own and count as pages. Going to the minimum
      // reports kSliderPageDown together with the position reached.
      case QAbstractSlider::SliderToMinimum: part = kSliderPageDown; break;
      case QAbstractSlider::SliderToMaximum: part = kSliderPageUp; break;
      default: part = kSliderThumb;
    }
    // Stored before the call so that the handler finds the new position in the state, and so that
    // the slot which called Report does not move the control back. This happens even when Tracks
    // then withholds the report.
    if (part != kSliderThumb) fState.position = ClampSliderPosition(position, fState.maximum);
    if (Tracks(fHandler, this))
      fHandler->SliderAction(this, part, part == kSliderThumb ? position : fState.position);
  }
  int Position() const override { return fState.position; }
  void Apply() override {
    auto* slider = static_cast<QSlider*>(fControl.data());
    const QSignalBlocker block(slider);
    // The range comes before the value because Qt limits a value to the current range. Going from
    // a maximum of 10 to 50 with position 40, the other order would stop at 10. A negative maximum
    // counts as 0.
    slider->setRange(0, std::max(0, fState.maximum));
    slider->setPageStep(SliderPageStep(fState.maximum));
    // A new state that arrives during a drag must not pull the thumb from under the pointer; the
    // release handler sets the value then.
    if (!slider->isSliderDown()) slider->setValue(fState.position);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
};

// Never changes its own value in Report: the handler has to set a new state, otherwise the bar
// returns to the old value.
class CScrollBar final : public CRangeWidget<IScrollBarView, TScrollBarState, IScrollBarViewHandler> {
 public:
  using CRangeWidget::CRangeWidget;
  void Create(const char* name, const TFrame& frame) { CreateRange<QScrollBar>(name, frame); }
  void Report(int action, int position) override {
    // Steps and pages report a count of 1, not a position. Everything else, including jumps to the
    // minimum or maximum, is reported as the thumb with the position reached.
    std::int32_t part = kScrollThumb, value = position;
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: part = kScrollStepUp, value = 1; break;
      case QAbstractSlider::SliderSingleStepAdd: part = kScrollStepDown, value = 1; break;
      case QAbstractSlider::SliderPageStepSub: part = kScrollPageUp, value = 1; break;
      case QAbstractSlider::SliderPageStepAdd: part = kScrollPageDown, value = 1; break;
      default: break;
    }
    if (Tracks(fHandler, this)) fHandler->ScrollAction(this, part, value);
  }
  int Position() const override { return fState.value; }
  void Apply() override {
    auto* bar = static_cast<QScrollBar*>(fControl.data());
    const QSignalBlocker block(bar);
    // The last position is the one where the final page is in view: a range of 100 with a page of
    // 20 scrolls from 0 to 80. A page larger than the range leaves only position 0, and a negative
    // page counts as 0.
    bar->setRange(0, std::max(0, fState.range - std::max(0, fState.page)));
    bar->setPageStep(std::max(1, fState.page));
    if (!bar->isSliderDown()) bar->setValue(fState.value);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
};

}  // namespace

IScrollBarView* MakeScrollBarView(IView* parent, IScrollBarViewHandler* handler, const TScrollBarState& state,
                                  const char* name, TResult* outResult) {
  // The frame is passed to Create only to choose the orientation; Apply does the placing.
  return Build(new CScrollBar(handler), parent, name, state, outResult, [&](CScrollBar* w) {
    w->Create(name, state.frame);
    return kOK;
  });
}

ISliderView* MakeSliderView(IView* parent, ISliderViewHandler* handler, const TSliderState& state,
                            std::int32_t sizeCode, const char* name, TResult* outResult) {
  return Build(new CSlider(handler), parent, name, state, outResult, [&](CSlider* w) {
    w->Create(name, sizeCode, state.frame);
    return kOK;
  });
}

}  // namespace NSLumControlsQt
