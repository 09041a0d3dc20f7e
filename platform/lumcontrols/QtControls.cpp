// The widget library over Qt 6 Widgets. Each widget is a Qt control inside a
// shell view of its own, so that its view can parent further views.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

// The shell that the library was opened over, shared by the code of this namespace.
// LumControls_Create sets it once its checks have passed and Release clears it, so it is null
// whenever no library is open.
NSLumShell::ILumShell* gShell = nullptr;

// Reads no more than limit units, so the caller passes the limit that fits the source: kTitleUnits
// for titles, kTextUnits for longer texts. The length is handed to Qt explicitly, so fromUtf16
// does not search for a closing zero.
QString ToQString(const char16_t* text, std::size_t limit) {
  const std::u16string copy = ReadText(text, limit);
  return QString::fromUtf16(copy.data(), static_cast<qsizetype>(copy.size()));
}

// Both codes scale the same base, and the font code is applied last, so it wins over the size
// code. Unknown codes change nothing and raise no error.
QFont FontFor(std::int32_t sizeCode, std::int32_t fontCode) {
  QFont font = QApplication::font();
  // Qt answers -1 for a font whose size was set in pixels. Scaling that would give an invalid
  // size, so 10 points stand in for it.
  const qreal base = font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
  if (sizeCode == kSizeSmall) font.setPointSizeF(base * 0.85);
  if (sizeCode == kSizeMini) font.setPointSizeF(base * 0.75);
  switch (fontCode) {
    case kFontSmallSystem: font.setPointSizeF(base * 0.85); break;
    case kFontSmallBold:
      font.setPointSizeF(base * 0.85);
      font.setBold(true);
      break;
    case kFontMini: font.setPointSizeF(base * 0.75); break;
    // Not the same as the default case: it undoes the scaling of a small or mini size code, while
    // an unknown font code leaves that scaling in place.
    case kFontSystem: font.setPointSizeF(base); break;
    default: break;
  }
  return font;
}

// Turns a Qt key press into the shell's key event. Escape and both Enter keys get fixed codes and
// leave the text empty; other keys also carry the text they produce.
NSLumShell::TKeyEvent ToKeyEvent(const QKeyEvent* event) {
  NSLumShell::TKeyEvent key{};
  key.kind = 50;
  key.modifiers = NSLumShellQt::ToModifierWord(event->modifiers());
  if (event->key() == Qt::Key_Escape) {
    key.keyCode = 27;
  } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    key.keyCode = 13;
  } else {
    const QString text = event->text();
    // Copies at most 15 units. The record was zeroed above, so the units after the copied ones
    // stay zero and end the text.
    for (qsizetype i = 0; i < text.size() && i < 15; ++i) key.text[i] = text.at(i).unicode();
    // A key that produces text is named by its first unit: a plain "a" gives 97, with Shift "A"
    // gives 65. Keys without text, such as the arrows, fall back to Qt's own key number.
    key.keyCode = key.text[0] ? key.text[0] : static_cast<std::uint32_t>(event->key());
  }
  return key;
}

// Runs a call into the program and answers whether the caller still exists afterwards. On false,
// the calling widget must return at once without touching its members.
bool CallHandler(const std::shared_ptr<bool>& alive, const std::function<void()>& call) {
  // The parameter is a reference and may refer to a member of the widget that is calling. If the
  // handler releases that widget, the member goes with it; this copy keeps the flag readable.
  std::shared_ptr<bool> keep = alive;
  {
    // The inner block ends the callback scope before the flag is read, so the scope covers the
    // handler's call and nothing after it.
    NSLumShellQt::CCallbackScope callback;
    call();
  }
  return *keep;
}

}  // namespace NSLumControlsQt

using namespace NSLumControlsQt;

namespace {

// Qt marks a missing size hint with -1 by -1; the clamp turns that into 0 by 0, so callers can add
// sizes without a negative part.
TMeasuredSize ToSize(const QSize& size) {
  return TMeasuredSize{std::max(0, size.width()), std::max(0, size.height())};
}

// Declared ahead of the class because Release, defined inside it, clears the pointer to the one
// open library.
class CQtControls;
CQtControls* gControls = nullptr;

// Has no data of its own: the Create calls pass their arguments to the Make functions, and the
// measuring calls build a Qt control, ask for its size hint and drop it. Parameters without a name
// are accepted for the interface and have no effect here. Release deletes the object, so it has to
// be made with new.
class CQtControls final : public ILumControls {
 public:
  IPushButtonView* CreatePushButtonView(IView* parent, IPushButtonViewHandler* handler,
                                        const TPushButtonState& state, std::int32_t role,
                                        std::int32_t sizeCode, std::int32_t, std::int32_t, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return MakePushButtonView(parent, handler, state, role, sizeCode, name, outResult);
  }
  ICheckButtonView* CreateCheckButtonView(IView* parent, ICheckButtonViewHandler* handler,
                                          const TCheckButtonState& state, std::int32_t sizeCode, std::int32_t,
                                          std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return MakeCheckButtonView(parent, handler, state, sizeCode, name, outResult);
  }
  IRadioButtonGroupView* CreateRadioButtonGroupView(IView* parent, IRadioButtonGroupViewHandler* handler,
                                                    const TRadioButtonGroupState& state,
                                                    std::int32_t sizeCode, std::int32_t, const char* name,
                                                    TResult* outResult) override {
    return MakeRadioButtonGroupView(parent, handler, state, sizeCode, name, outResult);
  }
  IPopupButtonView* CreatePopupButtonView(IView* parent, IPopupButtonViewHandler* handler,
                                          const TPopupButtonState& state, std::int16_t itemCount,
                                          const TPopupItemTitle* titles, std::int32_t sizeCode, std::int32_t,
                                          std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return MakePopupButtonView(parent, handler, state, itemCount, titles, sizeCode, name, outResult);
  }
  IMenuButtonView* CreateMenuButtonView(IView* parent, IMenuButtonViewHandler* handler,
                                        const TMenuButtonState& state, const NSLumShell::TMenuItem* items,
                                        std::int32_t count, std::int32_t value1, std::int32_t, std::int32_t,
                                        std::int32_t, const char* name, TResult* outResult) override {
    // Of the four values just the first is passed on. MeasureMenuButton reads its own value1 as a
    // size code, so give both calls the same value.
    return MakeMenuButtonView(parent, handler, state, items, count, value1, name, outResult);
  }
  IUpDownButtonView* CreateUpDownButtonView(IView* parent, IUpDownButtonViewHandler* handler,
                                            const TUpDownButtonState& state, std::int32_t, std::int32_t,
                                            const char* name, TResult* outResult) override {
    // The size code is dropped here, so a small or mini up-down button is made like a normal one.
    return MakeUpDownButtonView(parent, handler, state, name, outResult);
  }
  IScrollBarView* CreateScrollBarView(IView* parent, IScrollBarViewHandler* handler,
                                      const TScrollBarState& state, std::int32_t, std::int32_t,
                                      const char* name, TResult* outResult) override {
    return MakeScrollBarView(parent, handler, state, name, outResult);
  }
  ISliderView* CreateSliderView(IView* parent, ISliderViewHandler* handler, const TSliderState& state,
                                std::int32_t sizeCode, std::int32_t, const char* name,
                                TResult* outResult) override {
    return MakeSliderView(parent, handler, state, sizeCode, name, outResult);
  }
  IProgressView* CreateProgressView(IView* parent, const TProgressState& state, std::int32_t sizeCode,
                                    std::int32_t, const char* name, TResult* outResult) override {
    return MakeProgressView(parent, state, sizeCode, name, outResult);
  }
  IStaticTextView* CreateStaticTextView(IView* parent, const TStaticTextState& state, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return MakeStaticTextView(parent, state, name, outResult);
  }
  ITextFieldView* CreateTextFieldView(IView* parent, ITextFieldViewHandler* handler,
                                      const TTextFieldState& state, std::int32_t sizeCode,
                                      std::int32_t fontCode, std::int32_t, const char* name,
                                      TResult* outResult) override {
    return MakeTextFieldView(parent, handler, state, sizeCode, fontCode, name, outResult);
  }
  IStaticIconView* CreateStaticIconView(IView* parent, const TStaticIconState& state, std::int32_t,
                                        const char* name, TResult* outResult) override {
    return MakeStaticIconView(parent, state, name, outResult);
  }
  IGroupBoxView* CreateGroupBoxView(IView* parent, const TGroupBoxState& state, std::int32_t,
                                    const char* name, TResult* outResult) override {
    return MakeGroupBoxView(parent, state, name, outResult);
  }
  ISeparatorLineView* CreateSeparatorLineView(IView* parent, const TSeparatorLineState& state,
                                              std::int32_t orientation, std::int32_t, const char* name,
                                              TResult* outResult) override {
    return MakeSeparatorLineView(parent, state, orientation, name, outResult);
  }
  IPagedView* CreatePagedView(IView* parent, std::int16_t pageCount, const TPagedViewState& state,
                              const char* name, TResult* outResult) override {
    return MakePagedView(parent, pageCount, state, name, outResult);
  }
  IToolbarView* CreateToolbarView(IView* parent, const TToolbarViewState& state, std::int32_t, std::int32_t,
                                  const char* name, TResult* outResult) override {
    return MakeToolbarView(parent, state, name, outResult);
  }
  IButtonGroupView* CreateButtonGroupView(IView* parent, IButtonGroupViewHandler* handler,
                                          const TButtonGroupState& state, std::int32_t style, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, const char* name,
                                          TResult* outResult) override {
    return MakeButtonGroupView(parent, handler, state, style, name, outResult);
  }
  IToolbarManager* CreateToolbarManager(IView* root, std::int32_t, TResult* outResult) override {
    return MakeToolbarManager(root, outResult);
  }

  // Measures the text wrapped at widthLimit and adds a line edit's frame around it. The limit
  // holds for the text alone: with a limit of 100 and a frame of 8, the result can be 108 wide. If
  // the font is 16 pixels high and the line edit asks for 24, the frame is 24 - 16 = 8. An empty
  // text still counts as one line high.
  TResult MeasureTextField(const char16_t* text, std::int32_t widthLimit, std::int32_t sizeCode,
                           std::int32_t fontCode, TMeasuredSize* out) override {
    if (!text || !out) return kInvalidArgument;
    const QFontMetrics metrics(FontFor(sizeCode, fontCode));
    const QString content = ToQString(text, kTextUnits);
    // A limit of zero or less means no limit; 100000 pixels is wide enough that ordinary text does
    // not wrap.
    const int limit = widthLimit > 0 ? widthLimit : 100000;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, limit, 100000), Qt::TextWordWrap, content);
    QLineEdit probe;
    probe.setFont(FontFor(sizeCode, fontCode));
    // The line edit's own height has a floor of 14 pixels of text; what it
    // adds beyond the text is its frame.
    const int frame = std::max(0, probe.sizeHint().height() - std::max(metrics.height(), 14));
    *out = TMeasuredSize{bounds.width() + frame, std::max(bounds.height(), metrics.height()) + frame};
    return kOK;
  }
  TResult MeasureStaticText(const TStaticTextState& state, std::int32_t, TMeasuredSize* out) override {
    if (!out) return kInvalidArgument;
    QLabel probe;
    ApplyStaticText(&probe, state);
    // Comes after ApplyStaticText so that it overrides whatever wrapping the state brought. The
    // answer is the size of the text without wrapping, and the width of the state's frame does not
    // narrow it.
    probe.setWordWrap(false);
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  // The frame is ignored, so a long title is measured on its natural width and not fitted to the
  // space at hand.
  TResult MeasureCheckButton(const char16_t* title, const TFrame&, std::int32_t sizeCode,
                             TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    QCheckBox probe(ToQString(title, kTitleUnits));
    probe.setFont(FontFor(sizeCode));
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  TResult MeasureMenuButton(const char16_t* title, std::int32_t value1, std::int32_t, std::int32_t,
                            std::int32_t, TMeasuredSize* out) override {
    if (!title || !out) return kInvalidArgument;
    QToolButton probe;
    probe.setFont(FontFor(value1));
    probe.setText(ToQString(title, kTextUnits));
    probe.setPopupMode(QToolButton::InstantPopup);
    probe.setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button gets its menu before the size hint is read, so that the style measures a button
    // with a menu. QToolButton does not take ownership, so the menu can live on the stack.
    QMenu menu;
    probe.setMenu(&menu);
    *out = ToSize(probe.sizeHint());
    return kOK;
  }
  TResult GetSliderSize(std::int32_t orientation, std::int32_t sizeCode, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    // Shares its orientation codes with the separators: 423 is vertical, and any other value
    // counts as horizontal.
    QSlider probe(orientation == kSeparatorVertical ? Qt::Vertical : Qt::Horizontal);
    probe.setFont(FontFor(sizeCode));
    const QSize size = probe.sizeHint();
    *out = orientation == kSeparatorVertical ? size.width() : size.height();
    return kOK;
  }
  // Takes the extent from the current style, the same for both orientations and for each size
  // code. The floor of 2 keeps the line visible with styles that report less.
  TResult GetSeparatorLineSize(std::int32_t, std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = std::max(2, QApplication::style()->pixelMetric(QStyle::PM_ToolBarSeparatorExtent));
    return kOK;
  }
  TResult GetScrollBarWidth(std::int32_t, std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return kOK;
  }
  // Answers one height whatever value is asked for: the larger of a text button's height and the
  // style's icon size, so that a row fits either kind.
  TResult GetToolbarMetric(std::int32_t, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    QToolButton probe;
    probe.setText(QStringLiteral("Xg"));
    *out =
        std::max(probe.sizeHint().height(), QApplication::style()->pixelMetric(QStyle::PM_ToolBarIconSize));
    return kOK;
  }
  // Events reach the Qt controls through Qt's own loop, so the call succeeds without looking at
  // its argument.
  TResult HandleApplicationEvent(const void*) override { return kOK; }
  TResult Release() override {
    // The globals are cleared before the object goes, so that LumControls_Create finds no open
    // library and can make a new one. Code that reads gShell after this gets null, and the
    // caller's pointer is no longer valid.
    gControls = nullptr;
    gShell = nullptr;
    delete this;
    return kOK;
  }
};

}  // namespace

NSLumControls::ILumControls* LumControls_Create(const char* interfaceName, NSLumShell::ILumShell* shell,
                                                NSLumShell::TResult* outResult) {
  // The result is written on both paths, so a caller that gets null finds the reason in outResult.
  NSLumShell::TResult& result = ResultOf(outResult);
  result =
      CheckLibraryCreation(interfaceName, shell, QApplication::instance() != nullptr, gControls != nullptr);
  if (result != kOK) return nullptr;
  // Set after the checks have passed: a refused second call leaves the shell of the open library
  // as it was. The checks are also told whether a QApplication exists, since Qt cannot construct
  // widgets without one.
  gShell = shell;
  gControls = new CQtControls();
  return gControls;
}
