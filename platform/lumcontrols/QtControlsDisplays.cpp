// Displays of the Qt widget library: progress bars, static texts and icons, group boxes, separators.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

// Shows read-only content through Qt labels, bars, boxes and lines. A Make function gives Build a
// new object and a callback that creates its widget; Apply then copies fState to that widget and
// places it. Nothing here reports back to a handler, so data flows one way, from state to screen.
// The label settings for static text stand in a free function of their own, which the static text
// class calls from its Apply.
void ApplyStaticText(QLabel* label, const TStaticTextState& s) {
  // Stops Qt from guessing rich text, so a string such as <b>x</b> appears as typed.
  label->setTextFormat(Qt::PlainText);
  label->setText(ToQString(s.text, kTextUnits));
  label->setWordWrap(true);
  // An alignment other than centre or right falls back to left.
  const Qt::Alignment horizontal = s.alignment == kAlignCenter  ? Qt::AlignHCenter
                                   : s.alignment == kAlignRight ? Qt::AlignRight
                                                                : Qt::AlignLeft;
  // The vertical part is given too, because a QLabel centres its text vertically by default.
  label->setAlignment(horizontal | Qt::AlignTop);
  label->setFont(FontFor(0, s.font));
}

namespace {

class CProgress final : public CQtWidget<IProgressView, TProgressState> {
 public:
  void Create(const char* name, std::int32_t sizeCode) {
    auto* bar = Make<QProgressBar>(name);
    // Values are thousandths, so 250 fills a quarter of the bar.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFont(FontFor(sizeCode));
  }
  void Apply() override {
    // QProgressBar ignores a value outside its range and would keep the old one. Clamping turns
    // 1200 into a full bar and -5 into an empty one.
    static_cast<QProgressBar*>(fControl.data())->setValue(std::clamp(fState.value, 0, 1000));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
};

class CStaticText final : public CQtWidget<IStaticTextView, TStaticTextState> {
 public:
  void Create(const char* name) { Make<QLabel>(name); }
  void Apply() override {
    ApplyStaticText(static_cast<QLabel*>(fControl.data()), fState);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  // A text is laid out at the size it was made with (a value text is made
  // as wide as the widest value it will show), not at what it shows now.
  TResult GetLayoutInfo(TLayoutInfo* out) override {
    const TFrame& f = fState.frame;
    // A null out or an empty frame goes to the base class. Otherwise the frame decides: from 10 to
    // 110 across and 5 to 25 down, it reports 100 by 20.
    if (!out || f.right <= f.left || f.bottom <= f.top) return CWidgetBase::GetLayoutInfo(out);
    *out = TLayoutInfo{};
    out->width = f.right - f.left;
    out->height = f.bottom - f.top;
    out->flag = 1;
    return kOK;
  }
};

class CStaticIcon final : public CQtWidget<IStaticIconView, TStaticIconState> {
 public:
  void Create(const char* name) {
    Make<QLabel>(name);
    static_cast<QLabel*>(fControl.data())->setAlignment(Qt::AlignCenter);
  }
  void Apply() override {
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
    // The caller may release the icon once the widget shows it: its picture
    // is taken when it changes, never read again.
    if (fState.icon != fShownIcon) {
      // Stored before the picture is fetched, so a handle that yields no picture is not tried
      // again on each Apply.
      fShownIcon = fState.icon;
      auto* icon = reinterpret_cast<NSLumShell::IIcon*>(static_cast<std::uintptr_t>(fState.icon));
      // The picture is a square of the shorter side, so a frame of 32 by 20 asks for 20 by 20. The
      // size is taken only when the icon changes; a later frame change alone does not scale it
      // again.
      const int side =
          std::min(fState.frame.right - fState.frame.left, fState.frame.bottom - fState.frame.top);
      auto* label = static_cast<QLabel*>(fControl.data());
      if (icon != nullptr && side > 0)
        label->setPixmap(NSLumShellQt::GetIconImage(icon).pixmap(QSize(side, side)));
      else
        label->clear();
    }
  }

 private:
  // Starts at 0 to match a label without a picture, so a first state with no icon needs no work.
  std::uint64_t fShownIcon = 0;
};

class CGroupBox final : public CQtWidget<IGroupBoxView, TGroupBoxState> {
 public:
  void Create(const char* name) {
    Make<QGroupBox>(name);
    // Widgets in the box are its siblings, made after it: the box stays below them.
    fControl->lower();
    Container()->lower();
  }
  void Apply() override {
    static_cast<QGroupBox*>(fControl.data())->setTitle(ToQString(fState.title, kTitleUnits));
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
};

// A line whose direction is either fixed at creation or taken from its frame.
class CSeparator final : public CQtWidget<ISeparatorLineView, TSeparatorLineState> {
 public:
  void Create(const char* name, std::int32_t orientation) {
    auto* line = Make<QFrame>(name);
    fOrientation = orientation;
    line->setFrameShadow(QFrame::Sunken);
  }
  void Apply() override {
    // With neither constant given, the longer side decides: 2 wide and 100 high is vertical. A
    // square frame counts as horizontal because the comparison is strict. This is worked out on
    // each Apply, so a new frame can turn the line.
    const bool vertical = fOrientation == kSeparatorVertical ||
                          (fOrientation != kSeparatorHorizontal &&
                           fState.frame.bottom - fState.frame.top > fState.frame.right - fState.frame.left);
    static_cast<QFrame*>(fControl.data())->setFrameShape(vertical ? QFrame::VLine : QFrame::HLine);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
  std::int32_t fOrientation = 0;
};

}  // namespace

// The size code affects only the bar's font; its size on screen comes from the state's frame.
IProgressView* MakeProgressView(IView* parent, const TProgressState& state, std::int32_t sizeCode,
                                const char* name, TResult* outResult) {
  return Build(new CProgress(), parent, name, state, outResult, [&](CProgress* w) {
    w->Create(name, sizeCode);
    return kOK;
  });
}

IStaticTextView* MakeStaticTextView(IView* parent, const TStaticTextState& state, const char* name,
                                    TResult* outResult) {
  return Build(new CStaticText(), parent, name, state, outResult, [&](CStaticText* w) {
    w->Create(name);
    return kOK;
  });
}

IStaticIconView* MakeStaticIconView(IView* parent, const TStaticIconState& state, const char* name,
                                    TResult* outResult) {
  return Build(new CStaticIcon(), parent, name, state, outResult, [&](CStaticIcon* w) {
    w->Create(name);
    return kOK;
  });
}

IGroupBoxView* MakeGroupBoxView(IView* parent, const TGroupBoxState& state, const char* name,
                                TResult* outResult) {
  return Build(new CGroupBox(), parent, name, state, outResult, [&](CGroupBox* w) {
    w->Create(name);
    return kOK;
  });
}

// Pass an orientation other than the two separator constants to let the frame's shape choose the
// direction.
ISeparatorLineView* MakeSeparatorLineView(IView* parent, const TSeparatorLineState& state,
                                          std::int32_t orientation, const char* name, TResult* outResult) {
  return Build(new CSeparator(), parent, name, state, outResult, [&](CSeparator* w) {
    w->Create(name, orientation);
    return kOK;
  });
}

}  // namespace NSLumControlsQt
