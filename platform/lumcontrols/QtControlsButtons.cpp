// Buttons of the Qt widget library: push, check, radio, pop-up, menu and up-down buttons.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

namespace {

// Puts Qt button widgets behind the library's view interfaces. A Make function hands a new object
// to Build with a callback that creates the Qt widget and, for pop-ups and menus, fills in the
// items. After that fState is the truth: Apply copies it to the widget, and a click travels back
// through a Qt signal, the fAlive test and CallHandler to the handler. The check, radio and pop-up
// classes run Apply before they tell the handler, so a click alone changes nothing lasting; a new
// state has to be written for that.
class CPushButton final : public CQtWidget<IPushButtonView, TPushButtonState> {
 public:
  CPushButton(IPushButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t role, std::int32_t sizeCode) {
    auto* button = Make<QPushButton>(name);
    button->setFont(FontFor(sizeCode));
    // Inside a dialog Qt makes push buttons auto-default, so whichever has the focus would take
    // the Enter key. Turning this off leaves Enter to the button with the OK role.
    button->setAutoDefault(false);
    if (role == kRoleOK) button->setDefault(true);
    // The lambda holds a bare this, so its own copy of fAlive is tested before any member is read.
    QObject::connect(button, &QPushButton::clicked, [this, alive = fAlive] {
      if (!*alive || !fHandler) return;
      CallHandler(alive, [this] {
        if (Tracks(fHandler, this)) fHandler->Clicked(this);
      });
    });
  }
  void Apply() override {
    static_cast<QPushButton*>(fControl.data())->setText(ToQString(fState.title, kTitleUnits));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IPushButtonViewHandler* fHandler;
};

class CCheckButton final : public CQtWidget<ICheckButtonView, TCheckButtonState> {
 public:
  CCheckButton(ICheckButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* box = Make<QCheckBox>(name);
    box->setFont(FontFor(sizeCode));
    // Qt emits clicked for user clicks but not for setCheckState, so the Apply call inside the
    // lambda cannot set off the lambda again.
    QObject::connect(box, &QCheckBox::clicked, [this, alive = fAlive] {
      if (!*alive) return;
      Apply();  // the box shows what its state says until the handler writes another
      if (!fHandler) return;
      CallHandler(alive, [this] {
        if (Tracks(fHandler, this)) fHandler->Toggled(this);
      });
    });
  }
  void Apply() override {
    auto* box = static_cast<QCheckBox*>(fControl.data());
    box->setText(ToQString(fState.title, kTitleUnits));
    // The third state is open only while the state itself is mixed. A checkState of 2 shows as
    // partial, 0 as off and any other value, such as 1, as on.
    box->setTristate(fState.checkState == 2);
    box->setCheckState(fState.checkState == 2   ? Qt::PartiallyChecked
                       : fState.checkState != 0 ? Qt::Checked
                                                : Qt::Unchecked);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  ICheckButtonViewHandler* fHandler;
};

// A plain widget that holds one radio button per state entry. Apply makes and deletes buttons to
// match the count, so the group can grow or shrink with a state change.
class CRadioGroup final : public CQtWidget<IRadioButtonGroupView, TRadioButtonGroupState> {
 public:
  CRadioGroup(IRadioButtonGroupViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    Make<QWidget>(name);
    fSizeCode = sizeCode;
  }
  void Apply() override {
    TFrame frame;
    GetRadioGroupFrame(fState, &frame);
    // Buttons leave and join at the back only, so the index each click lambda captured stays equal
    // to the button's place in fButtons.
    while (static_cast<int>(fButtons.size()) > fState.count) {
      delete fButtons.back().data();
      fButtons.pop_back();
    }
    while (static_cast<int>(fButtons.size()) < fState.count) {
      auto* button = new QRadioButton(fControl);
      // Qt would otherwise treat radio buttons with the same parent as exclusive and refuse to
      // uncheck the checked one. Then a state with no selection could not be shown.
      button->setAutoExclusive(false);
      button->setFont(FontFor(fSizeCode));
      const auto index = static_cast<std::int16_t>(fButtons.size());
      QObject::connect(button, &QRadioButton::clicked, [this, index, alive = fAlive] {
        if (!*alive) return;
        // Without exclusivity a click on the selected button switches it off. Apply checks it
        // again, and the captured index still tells the handler which button was hit.
        Apply();
        if (!fHandler) return;
        CallHandler(alive, [this, index] {
          if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, index);
        });
      });
      // A child added to a parent that is already visible stays hidden until it is shown
      // explicitly.
      button->show();
      fButtons.emplace_back(button);
    }
    for (int i = 0; i < fState.count; ++i) {
      const TRadioButtonEntry& entry = fState.entries[i];
      QRadioButton* button = fButtons[static_cast<std::size_t>(i)];
      button->setText(ToQString(entry.title, kTitleUnits));
      // A selected value that matches no index, such as -1, leaves all buttons unchecked.
      button->setChecked(fState.selected == i);
      // Entry frames share the coordinates of the group frame, while Qt wants positions relative
      // to the parent. With a group left of 100, an entry from 110 to 170 lands at x 10 with width
      // 60.
      button->setGeometry(entry.frame.left - frame.left, entry.frame.top - frame.top,
                          entry.frame.right - entry.frame.left, entry.frame.bottom - entry.frame.top);
    }
    Place(frame, fState.enabled != 0, nullptr);
  }
  IRadioButtonGroupViewHandler* fHandler;
  // Kept from Create because the buttons are made later, in Apply, and need the font size then.
  std::int32_t fSizeCode = kSizeNormal;
  std::vector<QPointer<QRadioButton>> fButtons;
};

class CPopupButton final : public CQtWidget<IPopupButtonView, TPopupButtonState> {
 public:
  CPopupButton(IPopupButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* box = Make<QComboBox>(name);
    box->setFont(FontFor(sizeCode));
    // The activated signal comes from user choices only, and also when the same item is picked
    // again.
    QObject::connect(box, &QComboBox::activated, [this, alive = fAlive](int index) {
      if (!*alive) return;
      // Puts the old selection back while index keeps the user's choice. With selected 0 and a
      // pick of item 2, the box returns to 0 and the handler is told 2.
      Apply();
      if (!fHandler) return;
      CallHandler(alive, [this, index] {
        if (Tracks(fHandler, this)) fHandler->SelectionChanged(this, static_cast<std::int16_t>(index));
      });
    });
  }
  // Replaces the whole list. Both checks come before clear, so a refused call leaves the old items
  // and fCount as they were.
  TResult SetItems(std::int16_t count, const TPopupItemTitle* titles) override {
    if (!IsValidItemList(count, titles)) return kInvalidArgument;
    if (!Alive()) return kIllegalCallSequence;
    auto* box = static_cast<QComboBox*>(fControl.data());
    // Clearing and filling the box moves its current index, and the blocker keeps those steps from
    // being signalled as changes.
    const QSignalBlocker block(box);
    box->clear();
    for (int i = 0; i < count; ++i) box->addItem(ToQString(titles[i].text, kTitleUnits));
    // Must be set before Apply, which checks the selection against fCount.
    fCount = count;
    // Qt selects the first item added to an empty box, so the selection has to be written again
    // from the state.
    Apply();
    return kOK;
  }
  // Answers from the stored count and does not touch the widget.
  TResult GetItemCount(std::int16_t* out) override {
    if (!out) return kInvalidArgument;
    *out = fCount;
    return kOK;
  }
  void Apply() override {
    auto* box = static_cast<QComboBox*>(fControl.data());
    const QSignalBlocker block(box);
    // An index outside the list becomes -1, which shows no item: with fCount 3, a selected of 2 is
    // kept and 3 becomes -1. The state keeps its value, so a longer list set later can bring the
    // selection back.
    box->setCurrentIndex(fState.selected >= 0 && fState.selected < fCount ? fState.selected : -1);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IPopupButtonViewHandler* fHandler;
  std::int16_t fCount = 0;
};

class CMenuButton final : public CQtWidget<IMenuButtonView, TMenuButtonState> {
 public:
  CMenuButton(IMenuButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode) {
    auto* button = Make<QToolButton>(name);
    button->setFont(FontFor(sizeCode));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button is the menu's parent and deletes it; setMenu alone does not take ownership. The
    // QPointer turns null at that point, which SetItems tests.
    fMenu = new QMenu(button);
    button->setMenu(fMenu);
  }
  TResult SetItems(const NSLumShell::TMenuItem* items, std::int32_t count) override {
    if (!IsValidItemList(count, items)) return kInvalidArgument;
    if (!Alive() || !fMenu) return kIllegalCallSequence;
    // Deletes the actions the menu owns, and their connections with them, so no old lambda reports
    // an index into the new list.
    fMenu->clear();
    for (std::int32_t i = 0; i < count; ++i) {
      const NSLumShell::TMenuItem& item = items[i];
      // Only an entry with neither title nor command is a separator. It still uses up an index: in
      // the list A, separator, B, choosing B reports 2.
      if (item.title[0] == 0 && item.commandID == 0) {
        fMenu->addSeparator();
        continue;
      }
      QAction* action = fMenu->addAction(ToQString(item.title, kTitleUnits));
      action->setEnabled((item.flags & NSLumShell::kMenuItemEnabled) != 0);
      // A tick shows only on a checkable action, so the checked flag drives both calls.
      action->setCheckable((item.flags & NSLumShell::kMenuItemChecked) != 0);
      action->setChecked((item.flags & NSLumShell::kMenuItemChecked) != 0);
      QObject::connect(action, &QAction::triggered, [this, i, alive = fAlive] {
        if (!*alive || !fHandler) return;
        CallHandler(alive, [this, i] {
          if (Tracks(fHandler, this)) fHandler->ItemChosen(this, i);
        });
      });
    }
    return kOK;
  }
  void Apply() override {
    static_cast<QToolButton*>(fControl.data())->setText(ToQString(fState.title, kTextUnits));
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  IMenuButtonViewHandler* fHandler;
  QPointer<QMenu> fMenu;
};

// Two arrow buttons in a plain widget. It holds no number of its own: each click is reported as a
// step of +1 or -1 and the handler decides what that means.
class CUpDownButton final : public CQtWidget<IUpDownButtonView, TUpDownButtonState> {
 public:
  CUpDownButton(IUpDownButtonViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name) {
    QWidget* box = Make<QWidget>(name);
    for (int i = 0; i < 2; ++i) {
      auto* arrow = new QToolButton(box);
      arrow->setObjectName(i == 0 ? QStringLiteral("up") : QStringLiteral("down"));
      arrow->setArrowType(i == 0 ? Qt::UpArrow : Qt::DownArrow);
      // While an arrow is held down Qt repeats its signals, so one long press brings many Stepped
      // calls.
      arrow->setAutoRepeat(true);
      const std::int32_t direction = i == 0 ? 1 : -1;
      QObject::connect(arrow, &QToolButton::clicked, [this, direction, alive = fAlive] {
        if (!*alive || !fHandler) return;
        CallHandler(alive, [this, direction] {
          if (Tracks(fHandler, this)) fHandler->Stepped(this, direction);
        });
      });
      // The two tracking calls do not go through the Tracks test that guards Stepped.
      QObject::connect(arrow, &QToolButton::pressed, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingStarted(this); });
      });
      // Qt emits released before clicked, so TrackingEnded arrives ahead of the Stepped call of
      // the same click.
      QObject::connect(arrow, &QToolButton::released, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->TrackingEnded(this); });
      });
      arrow->show();
      fArrows[i] = arrow;
    }
  }
  void Apply() override {
    const int w = fState.frame.right - fState.frame.left, h = fState.frame.bottom - fState.frame.top;
    if (fArrows[0]) fArrows[0]->setGeometry(0, 0, w, h / 2);
    // The lower arrow takes what the division leaves, so no gap shows at odd heights: with h 21
    // the upper gets 10 and the lower 11.
    if (fArrows[1]) fArrows[1]->setGeometry(0, h / 2, w, h - h / 2);
    Place(fState.frame, fState.enabled != 0, nullptr);
  }
  IUpDownButtonViewHandler* fHandler;
  QPointer<QToolButton> fArrows[2];
};

}  // namespace

// The role matters only for kRoleOK, which makes this the dialog's default button.
IPushButtonView* MakePushButtonView(IView* parent, IPushButtonViewHandler* handler,
                                    const TPushButtonState& state, std::int32_t role, std::int32_t sizeCode,
                                    const char* name, TResult* outResult) {
  return Build(new CPushButton(handler), parent, name, state, outResult, [&](CPushButton* w) {
    w->Create(name, role, sizeCode);
    return kOK;
  });
}

ICheckButtonView* MakeCheckButtonView(IView* parent, ICheckButtonViewHandler* handler,
                                      const TCheckButtonState& state, std::int32_t sizeCode, const char* name,
                                      TResult* outResult) {
  return Build(new CCheckButton(handler), parent, name, state, outResult, [&](CCheckButton* w) {
    w->Create(name, sizeCode);
    return kOK;
  });
}

IRadioButtonGroupView* MakeRadioButtonGroupView(IView* parent, IRadioButtonGroupViewHandler* handler,
                                                const TRadioButtonGroupState& state, std::int32_t sizeCode,
                                                const char* name, TResult* outResult) {
  return Build(new CRadioGroup(handler), parent, name, state, outResult, [&](CRadioGroup* w) {
    w->Create(name, sizeCode);
    return kOK;
  });
}

IPopupButtonView* MakePopupButtonView(IView* parent, IPopupButtonViewHandler* handler,
                                      const TPopupButtonState& state, std::int16_t itemCount,
                                      const TPopupItemTitle* titles, std::int32_t sizeCode, const char* name,
                                      TResult* outResult) {
  // Create has to come first because SetItems works on the widget it makes. The result of SetItems
  // goes back to Build, so an invalid item list is reported as a failed build step.
  return Build(new CPopupButton(handler), parent, name, state, outResult, [&](CPopupButton* w) {
    w->Create(name, sizeCode);
    return w->SetItems(itemCount, titles);
  });
}

// The argument value1 is passed to Create as the size code for the button's font.
IMenuButtonView* MakeMenuButtonView(IView* parent, IMenuButtonViewHandler* handler,
                                    const TMenuButtonState& state, const NSLumShell::TMenuItem* items,
                                    std::int32_t count, std::int32_t value1, const char* name,
                                    TResult* outResult) {
  return Build(new CMenuButton(handler), parent, name, state, outResult, [&](CMenuButton* w) {
    w->Create(name, value1);
    return w->SetItems(items, count);
  });
}

IUpDownButtonView* MakeUpDownButtonView(IView* parent, IUpDownButtonViewHandler* handler,
                                        const TUpDownButtonState& state, const char* name,
                                        TResult* outResult) {
  return Build(new CUpDownButton(handler), parent, name, state, outResult, [&](CUpDownButton* w) {
    w->Create(name);
    return kOK;
  });
}

}  // namespace NSLumControlsQt
