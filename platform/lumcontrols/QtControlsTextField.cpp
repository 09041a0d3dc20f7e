// Text fields of the Qt widget library.
#include "platform/lumcontrols/QtControlsInternal.h"

namespace NSLumControlsQt {

namespace {

// A QObject only so that it can filter the control's events. The connections have no receiver
// object that would end them, so each lambda checks the shared flag before it uses this object.
class CTextField final : public CTextFieldOf<CWidgetBase>, public QObject {
 public:
  CTextField(ITextFieldViewHandler* handler) : fHandler(handler) {}
  void Create(const char* name, std::int32_t sizeCode, std::int32_t fontCode, bool lineMode) {
    if (lineMode) {
      auto* line = Make<QLineEdit>(name);
      line->setMaxLength(static_cast<int>(kTextUnits));
      // Signalled for the user's edits but not for setText, so this branch needs no check of
      // fApplying.
      QObject::connect(line, &QLineEdit::textEdited, [this, alive = fAlive] {
        if (*alive) Edited(alive);
      });
      QObject::connect(line, &QLineEdit::returnPressed, [this, alive = fAlive] {
        if (!*alive || !fHandler) return;
        std::int32_t handled = 0;
        CallHandler(alive, [this, &handled] { fHandler->ReturnPressed(this, &handled); });
      });
      // Qt signals this on Return as well as on loss of focus, so Return leads to ReturnPressed
      // and then EditingEnded. The flag is checked again because the first handler may have
      // released the field.
      QObject::connect(line, &QLineEdit::editingFinished, [this, alive = fAlive] {
        if (*alive && fHandler) CallHandler(alive, [this] { fHandler->EditingEnded(this); });
      });
    } else {
      auto* edit = Make<QPlainTextEdit>(name);
      // Signalled for any change, including those Show makes; without fApplying the field would
      // filter its own updates as if they were typed.
      QObject::connect(edit, &QPlainTextEdit::textChanged, [this, alive = fAlive] {
        if (*alive && !fApplying) Edited(alive);
      });
    }
    fControl->setFont(FontFor(sizeCode, fontCode));
    fControl->installEventFilter(this);
  }
  // While the control exists, exactly one of this and Multi is non-null. Once Qt has deleted it
  // both are null, and Text and Selection give empty results.
  QLineEdit* Line() const { return qobject_cast<QLineEdit*>(fControl.data()); }
  QPlainTextEdit* Multi() const { return qobject_cast<QPlainTextEdit*>(fControl.data()); }

  QString Text() const {
    if (QLineEdit* line = Line()) return line->text();
    if (QPlainTextEdit* edit = Multi()) return edit->toPlainText();
    return {};
  }
  // Without a selection both ends are the cursor position; a line edit has no valid start to give
  // in that case.
  void Selection(int* start, int* end) const {
    if (QLineEdit* line = Line()) {
      if (line->hasSelectedText()) {
        *start = line->selectionStart();
        *end = line->selectionEnd();
      } else {
        *start = *end = line->cursorPosition();
      }
    } else if (QPlainTextEdit* edit = Multi()) {
      const QTextCursor cursor = edit->textCursor();
      *start = cursor.selectionStart();
      *end = cursor.selectionEnd();
    } else {
      *start = *end = 0;
    }
  }
  void Show(const QString& text, int start, int end) {
    fApplying = true;
    if (QLineEdit* line = Line()) {
      const QSignalBlocker block(line);
      // Left alone when equal, because setting the text would throw away the undo history.
      if (line->text() != text) line->setText(text);
      // Takes a length, not an end: 2 to 5 becomes start 2, length 3. An empty selection needs the
      // cursor placed separately.
      line->setSelection(start, end - start);
      if (start == end) line->setCursorPosition(start);
    } else if (QPlainTextEdit* edit = Multi()) {
      if (edit->toPlainText() != text) edit->setPlainText(text);
      QTextCursor cursor = edit->textCursor();
      // The first call sets the anchor and the second moves only the cursor, so the caret ends up
      // at the end of the selection.
      cursor.setPosition(start);
      cursor.setPosition(end, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
    }
    fApplying = false;
  }

  // An edit the user made: the handler filters it before it is taken.
  void Edited(const std::shared_ptr<bool>& alive) {
    // The control already shows the edit at this point; the filter sees it together with the
    // selection, and its result is written back only if it differs.
    const std::u16string text = Text().toStdU16String();
    int start = 0, end = 0;
    Selection(&start, &end);
    TEditFilter filter;
    if (fHandler)
      filter = [this, &alive](char16_t* buffer, std::int32_t* s, std::int32_t* e) {
        return CallHandler(alive, [&] { fHandler->FilterText(this, buffer, s, e); });
      };
    TFilteredEdit edit;
    // Nothing of this object may be used after a false answer, as the handler may have released
    // the field during the filter call.
    if (!FilterEdit(text, start, end, filter, &edit)) return;
    const auto [s, e] = edit.selection;
    // If the filter drops an "a" typed after "1", the text goes back to "1" with the cursor at 1.
    // An edit left as it was skips Show, which keeps the cursor and the undo history.
    if (edit.text != text || s != start || e != end) Show(QString::fromStdU16String(edit.text), s, e);
    if (fHandler) CallHandler(alive, [this] { fHandler->TextChanged(this); });
  }

  // Offers each key press to the handler before the control sees it. Returning true swallows the
  // key; that is also the answer when the handler released the field, so the key goes no further.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != fControl.data() || event->type() != QEvent::KeyPress || !fHandler) return false;
    const auto* keyEvent = static_cast<QKeyEvent*>(event);
    const NSLumShell::TKeyEvent key = ToKeyEvent(keyEvent);
    std::int32_t handled = 0;
    if (!CallHandler(fAlive, [&] { fHandler->KeyFilter(this, key, &handled); })) return true;
    if (handled) return true;
    // A multi-line control has no signal for Return, so it is caught here, while line fields
    // report it through returnPressed. If the handler leaves handled at 0, the control gets the
    // key and breaks the line.
    if (Multi() && key.keyCode == 13) {
      handled = 0;
      if (!CallHandler(fAlive, [&] { fHandler->ReturnPressed(this, &handled); })) return true;
      return handled != 0;
    }
    return false;
  }

  // Brings what the user typed into the state. The stored text is limited to kTextUnits, so the
  // selection is limited to the length that was really stored. Once the view is gone the last
  // state is kept.
  void Sync() override {
    if (!Alive()) return;
    WriteText(fState.text, kTextUnits, Text().toStdU16String());
    int start = 0, end = 0;
    Selection(&start, &end);
    const auto length = static_cast<std::int32_t>(ReadText(fState.text, kTextUnits).size());
    fState.selectionStart = std::min(start, length);
    fState.selectionEnd = std::min(end, length);
  }
  void Apply() override {
    const QString text = ToQString(fState.text, kTextUnits);
    // Limited to the text that is really there, so Show is not given positions beyond its end.
    const TSelection selection =
        ClampSelection(fState.selectionStart, fState.selectionEnd, static_cast<std::int32_t>(text.size()));
    Show(text, selection.start, selection.end);
    Place(fState.frame, fState.enabled != 0, fState.tooltip);
  }
  TResult SetStateNotify(const TTextFieldState& state, std::int32_t notify) override {
    return SetStateAndNotify(state, notify, [this] {
      if (fHandler) CallHandler(fAlive, [this] { fHandler->Notify(this, 0); });
    });
  }
  TResult CanPaste(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    *out = Alive() && fState.enabled && clipboard && !clipboard->text().isEmpty() ? 1 : 0;
    return kOK;
  }
  // Runs the one callback that fits the control. Changes made this way are signalled like typed
  // ones, so they pass through Edited and the handler's filter.
  template <class TLine, class TMulti>
  TResult Edit(TLine line, TMulti multi) {
    if (!Alive()) return kIllegalCallSequence;
    if (QLineEdit* l = Line()) line(l);
    if (QPlainTextEdit* m = Multi()) multi(m);
    return kOK;
  }
  TResult Cut() override {
    return Edit([](QLineEdit* l) { l->cut(); }, [](QPlainTextEdit* m) { m->cut(); });
  }
  TResult Copy() override {
    return Edit([](QLineEdit* l) { l->copy(); }, [](QPlainTextEdit* m) { m->copy(); });
  }
  TResult Paste() override {
    return Edit([](QLineEdit* l) { l->paste(); }, [](QPlainTextEdit* m) { m->paste(); });
  }
  TResult Clear() override {
    return Edit(
        [](QLineEdit* l) {
          // Without a selection del would remove the character after the cursor, so it is skipped.
          // The multi-line call does nothing in that case by itself.
          if (l->hasSelectedText()) l->del();
        },
        [](QPlainTextEdit* m) { m->textCursor().removeSelectedText(); });
  }
  TResult SetFocus() override {
    if (!Alive()) return kIllegalCallSequence;
    fControl->setFocus(Qt::OtherFocusReason);
    return kOK;
  }

  ITextFieldViewHandler* fHandler;
  // True only while Show writes to the control.
  bool fApplying = false;
};

}  // namespace

ITextFieldView* MakeTextFieldView(IView* parent, ITextFieldViewHandler* handler, const TTextFieldState& state,
                                  std::int32_t sizeCode, std::int32_t fontCode, const char* name,
                                  TResult* outResult) {
  return Build(new CTextField(handler), parent, name, state, outResult, [&](CTextField* w) {
    // The kind of control is fixed here; Apply never swaps it, so a later state with another
    // lineMode does not change it.
    w->Create(name, sizeCode, fontCode, state.lineMode != 0);
    return kOK;
  });
}

}  // namespace NSLumControlsQt
