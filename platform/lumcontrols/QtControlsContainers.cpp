// Containers of the Qt widget library: paged views, toolbars, button groups, the toolbar manager.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

namespace {

// Groups other views or buttons and places them from a stored state. The paged view gives its
// pages one common frame and shows the selected one, while the button group builds a row of tool
// buttons, measures them and derives its own size from the result. Clicks in a group first restore
// the state's look and then go to the handler. The toolbar manager works differently: Init must
// give it a view before Layout can place that view and its rows.
class CPagedView final : public CPagedViewOf<CWidgetBase> {
 public:
  TResult CreatePages(const char* name, std::int16_t count) {
    Make<QWidget>(name);
    return MakePages(gShell, count);
  }
  void Apply() override {
    Place(fState.frame, fState.enabled != 0, nullptr);
    // The pages lie on top of each other in the same frame and only visibility tells them apart. A
    // selectedPage outside the list hides them all.
    for (std::size_t i = 0; i < fPages.size(); ++i) {
      PlaceWidgetView(fPages[i], fState.frame);
      if (QWidget* widget = NSLumShellQt::GetViewWidget(fPages[i]))
        widget->setVisible(static_cast<int>(i) == fState.selectedPage);
    }
  }
};

class CToolbarView final : public CQtWidget<IToolbarView, TToolbarViewState> {
 public:
  void Create(const char* name) { Make<QWidget>(name); }
  void Apply() override { Place(fState.frame, fState.enabled != 0, nullptr); }
};

// A row of checkable tool buttons. The state gives only the origin; width and height come from the
// buttons, so a longer title makes the group wider.
class CButtonGroup final : public CQtWidget<IButtonGroupView, TButtonGroupState> {
 public:
  CButtonGroup(IButtonGroupViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t style) {
    Make<QWidget>(name);
    fStyle = style;
  }
  TResult SetStateNotify(const TButtonGroupState& state, std::int32_t notify) override {
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) CallHandler(fAlive, [this] { fHandler->Notify(this, 0); });
    });
  }
  void Apply() override {
    // Works from the back so that the index captured by each remaining button stays true.
    while (static_cast<int>(fButtons.size()) > fState.count) {
      delete fButtons.back().data();
      fButtons.pop_back();
    }
    while (static_cast<int>(fButtons.size()) < fState.count) {
      auto* button = new QToolButton(fControl);
      button->setCheckable(true);
      // The style is read only when a button is made, so Create must store it before the first
      // Apply.
      button->setAutoRaise(fStyle == kButtonGroupToolbarStyle);
      const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
      button->setIconSize(QSize(side, side));
      const auto index = static_cast<std::int32_t>(fButtons.size());
      QObject::connect(button, &QToolButton::clicked, [this, index, alive = fAlive] {
        if (!*alive) return;
        // Qt has already flipped the checkable button, and Apply sets it back to the entry's on
        // value until a new state is written.
        Apply();
        if (!fHandler) return;
        // Copied before the handler runs, so a state written during the call cannot change the
        // command reported.
        const std::int32_t command = fState.entries[index].commandID;
        CallHandler(alive, [this, index, command] {
          if (Tracks(fHandler, this)) fHandler->ButtonToggled(this, index, command);
        });
      });
      button->show();
      fButtons.emplace_back(button);
    }
    // Keeps one slot per button. New slots start at 0, meaning no icon taken yet, and slots of
    // deleted buttons are dropped, so a button made again later also takes its icon again.
    fShownIcons.resize(fButtons.size(), 0);
    int x = 0, height = 0;
    for (int i = 0; i < fState.count; ++i) {
      const TButtonGroupEntry& entry = fState.entries[i];
      QToolButton* button = fButtons[static_cast<std::size_t>(i)];
      // The picture is taken when the icon changes, never read again: the
      // caller may release the icon once the button shows it.
      std::uint64_t& shown = fShownIcons[static_cast<std::size_t>(i)];
      // Only the handle value is compared, so a changed picture has to come with a different
      // handle.
      if (entry.icon != shown) {
        shown = entry.icon;
        button->setIcon(ButtonIcon(entry.icon));
      }
      const QString title = ToQString(entry.title, kTitleUnits);
      // Icon and title together sit side by side, and an icon alone shows without text. With no
      // icon the button is text only, even if the title is empty.
      button->setToolButtonStyle(!button->icon().isNull() && !title.isEmpty() ? Qt::ToolButtonTextBesideIcon
                                 : button->icon().isNull()                    ? Qt::ToolButtonTextOnly
                                                                              : Qt::ToolButtonIconOnly);
      button->setText(title);
      button->setToolTip(ToQString(entry.tooltip, kTextUnits));
      button->setChecked(entry.on != 0);
      // The size hint depends on icon, style and text, so it is read after all three are set.
      const QSize size = button->sizeHint();
      button->setGeometry(x, 0, size.width(), size.height());
      // Buttons follow each other without gaps. Widths of 24, 30 and 28 give x positions 0, 24 and
      // 54 and a group width of 82.
      x += size.width();
      height = std::max(height, size.height());
    }
    Place(TFrame{fState.originX, fState.originY, fState.originX + x, fState.originY + height},
          fState.enabled != 0, nullptr);
  }
  // Turns a handle from the state into the icon for a button. Pictures not marked as masks keep
  // their own colours; masks get one coloured version per button state.
  QIcon ButtonIcon(std::uint64_t handle) const {
    auto* shellIcon = reinterpret_cast<NSLumShell::IIcon*>(static_cast<std::uintptr_t>(handle));
    const QIcon source = NSLumShellQt::GetIconImage(shellIcon);
    if (source.isNull() || !source.isMask()) return source;
    // A template picture is a shape: it is drawn in the text colour when
    // off, in the highlight colour when on, and dimmed when disabled.
    const int side = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
    const QSize size(side, side);
    // This format stores colour and alpha separately, so the loop can read the alpha and write the
    // ink colour without premultiplying.
    const QImage shape = source.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    const QPalette palette = QApplication::palette();
    // Keeps only the alpha of the shape and scales it by the ink's alpha: a pixel of alpha 100
    // with ink alpha 128 becomes 100 * 128 / 255 = 50.
    auto tinted = [&shape](const QColor& ink) {
      QImage image = shape;
      for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
          row[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(row[x]) * ink.alpha() / 255);
      }
      return QPixmap::fromImage(image);
    };
    QIcon icon;
    icon.addPixmap(tinted(palette.color(QPalette::Active, QPalette::ButtonText)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(tinted(palette.color(QPalette::Active, QPalette::Highlight)), QIcon::Normal, QIcon::On);
    QColor dimmed = palette.color(QPalette::Disabled, QPalette::ButtonText);
    dimmed.setAlpha(128);
    icon.addPixmap(tinted(dimmed), QIcon::Disabled, QIcon::Off);
    icon.addPixmap(tinted(dimmed), QIcon::Disabled, QIcon::On);
    // Hovered and selected buttons reuse the normal pictures. Without them Qt would work out its
    // own version for these modes.
    for (QIcon::Mode mode : {QIcon::Active, QIcon::Selected}) {
      icon.addPixmap(icon.pixmap(size, QIcon::Normal, QIcon::Off), mode, QIcon::Off);
      icon.addPixmap(icon.pixmap(size, QIcon::Normal, QIcon::On), mode, QIcon::On);
    }
    return icon;
  }

  IButtonGroupViewHandler* fHandler;
  std::int32_t fStyle = 0;
  std::vector<QPointer<QToolButton>> fButtons;
  // Handles used for comparison only, in the same order as fButtons.
  std::vector<std::uint64_t> fShownIcons;
};

class CToolbarManager final : public CToolbarManagerBase {
 public:
  // A view without a Qt widget counts as a failure here, since Layout takes the window's width
  // through that widget.
  TResult Init(IView* root) {
    const TResult result = CreateWidgetView(gShell, root, "toolbars", &fView);
    if (result != kOK) return result;
    return NSLumShellQt::GetViewWidget(fView) ? kOK : kIllegalCallSequence;
  }

 protected:
  // The rows are no wider than the window leaves them; the first failure
  // leaves the rest where they were.
  TResult Layout() override {
    const TToolbarManagerRecord& r = Record();
    QWidget* widget = NSLumShellQt::GetViewWidget(fView);
    // Without a parent widget the recorded width is used as the limit.
    const int available = widget && widget->parentWidget() ? widget->parentWidget()->width() : r.width;
    // With width 800, left 20 and a window 600 wide, the rows get min(800, 580) = 580. A left edge
    // beyond the window gives 0, not a negative width.
    const std::int32_t width = std::min(r.width, std::max(available - r.left, 0));
    const TResult result =
        PlaceWidgetView(fView, TFrame{r.left, r.top, r.left + width, r.top + ToolbarRowsHeight(r)});
    if (result != kOK) return result;
    return LayOutToolbarRows(r, width, true);
  }
};

}  // namespace

IPagedView* MakePagedView(IView* parent, std::int16_t pageCount, const TPagedViewState& state,
                          const char* name, TResult* outResult) {
  // Refused before any object is made. A count of 0 passes.
  if (pageCount < 0) {
    ResultOf(outResult) = kInvalidArgument;
    return nullptr;
  }
  return Build(new CPagedView(), parent, name, state, outResult,
               [&](CPagedView* w) { return w->CreatePages(name, pageCount); });
}

IToolbarView* MakeToolbarView(IView* parent, const TToolbarViewState& state, const char* name,
                              TResult* outResult) {
  return Build(new CToolbarView(), parent, name, state, outResult, [&](CToolbarView* w) {
    w->Create(name);
    return kOK;
  });
}

IButtonGroupView* MakeButtonGroupView(IView* parent, IButtonGroupViewHandler* handler,
                                      const TButtonGroupState& state, std::int32_t style, const char* name,
                                      TResult* outResult) {
  return Build(new CButtonGroup(handler), parent, name, state, outResult, [&](CButtonGroup* w) {
    w->Create(name, style);
    return kOK;
  });
}

// The manager is returned whatever Init reports, so the caller has to look at outResult to learn
// of a failure.
IToolbarManager* MakeToolbarManager(IView* root, TResult* outResult) {
  auto* manager = new CToolbarManager();
  ResultOf(outResult) = manager->Init(root);
  return manager;
}

}  // namespace NSLumControlsQt
