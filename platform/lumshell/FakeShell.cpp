// The headless shell behind LumShell_Create for tests without Qt.
#include "platform/lumshell/LumShellFake.h"
#include "platform/lumshell/LumShellTesting.h"
#include "platform/lumshell/ShellCommon.h"

#include <memory>

using namespace NSLumShell;

namespace {

class CFakeView;
class CFakeDialog;

class CFakeCursor final : public ICursor {
 public:
  TResult Release() override {
    delete this;
    return kOK;
  }
};

class CFakeView final : public IView {
 public:
  explicit CFakeView(IWindow* window, bool adopted) : fWindow(window), fAdopted(adopted) {
    fRecord.flags = 1;
    fRecord.drawMode = 4701;
  }
  TResult GetViewRecord(TViewRecord* out) override {
    if (!out) return kInvalidArgument;
    *out = fRecord;
    return kOK;
  }
  TResult SetViewRecord(const TViewRecord& r) override {
    if (r.right < r.left || r.bottom < r.top) return kInvalidArgument;
    fRecord = r;
    return kOK;
  }
  TResult MoveBy(std::int32_t dx, std::int32_t dy) override {
    fRecord.left += dx;
    fRecord.right += dx;
    fRecord.top += dy;
    fRecord.bottom += dy;
    return kOK;
  }
  TResult SetHelpText(const char16_t* text) override {
    fHelp = NSLumShellCommon::CopyText(text, 1023);
    return kOK;
  }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = fWindow;
    return kOK;
  }
  TResult IsWindowActive(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = 1;
    return kOK;
  }
  TResult Detach() override {
    fBehavior = nullptr;
    return kOK;
  }
  TResult Destroy() override;
  IWindow* fWindow;
  bool fAdopted;
  TViewRecord fRecord{};
  std::u16string fHelp;
  IViewBehavior* fBehavior = nullptr;
};

class CFakeShell;
CFakeShell* gShell = nullptr;

class CFakeDialog final : public IModalDialog, public IWindow {
 public:
  CFakeDialog() : fRoot(this, true) {}
  ~CFakeDialog() { delete fBehavior; }
  TResult GetWindow(IWindow** out) override {
    if (!out) return kInvalidArgument;
    *out = this;
    return kOK;
  }
  TResult GetProperties(TModalDialogProperties* out) override {
    if (!out) return kInvalidArgument;
    *out = fProperties;
    return kOK;
  }
  TResult SetProperties(const TModalDialogProperties& p) override {
    if (p.width < 0 || p.height < 0 || (p.windowKind != 2200 && p.windowKind != 2201))
      return kInvalidArgument;
    fProperties = p;
    return kOK;
  }
  TResult Close() override;
  TResult GetRootView(IView** out) override {
    if (!out) return kInvalidArgument;
    *out = &fRoot;
    return kOK;
  }
  TResult IsActive(std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = 1;
    return kOK;
  }
  TResult ContentToFrameRect(const TIntRect& c, TIntRect* out) override {
    if (!out) return kInvalidArgument;
    *out = c;
    return kOK;
  }
  TResult FrameToContentRect(const TIntRect& f, TIntRect* out) override {
    if (!out) return kInvalidArgument;
    *out = f;
    return kOK;
  }
  CFakeView fRoot;
  IModalDialogBehavior* fBehavior = nullptr;
  TModalDialogProperties fProperties{};
  bool fClosed = false;
};

NSLumShellFake::TFakeRecord gRecord;
NSLumShellFake::TFailures gFailures;
std::function<void()> gEventHook;

TResult TakeFailure(TResult& slot) {
  const TResult result = slot;
  slot = 0;
  return result == 0 ? kOK : result;
}

class CFakeShell final : public ILumShell {
 public:
  ~CFakeShell() {
    FlushDeletes(true);
    for (CFakeDialog* d : fOpen) delete d;
  }
  TResult Release() override {
    gShell = nullptr;
    delete this;
    return kOK;
  }
  TResult Run(ILumShellRunBehavior* behavior) override {
    if (!behavior) return kInvalidArgument;
    // Headless: start, one idle tick, shut down.
    TResult r = behavior->OnStart();
    if (r != kOK) return r;
    std::int64_t next = 0;
    r = behavior->OnIdle(&next);
    if (r != kOK) return r;
    return behavior->OnShutdown();
  }
  TResult Quit() override { return kOK; }
  TResult ProcessEvents() override {
    ++gRecord.processEvents;
    const TResult r = TakeFailure(gFailures.processEvents);
    if (r != kOK) return r;
    FlushDeletes();
    if (gEventHook) gEventHook();
    FlushDeletes();
    return kOK;
  }
  TResult WakeUp() override {
    ++gRecord.wakeUps;
    return TakeFailure(gFailures.wakeUp);
  }
  TResult SetResourceFolder(const char* path) override {
    if (!path) return kInvalidArgument;
    fFolder = path;
    return kOK;
  }
  TResult GetResourceText(const char* path, ITextGetter* getter) override {
    if (!getter) return kInvalidArgument;
    gRecord.textPaths.emplace_back(path ? path : "");
    std::u16string text;
    const TResult r = NSLumShellCommon::ReadResourceText(fFolder, path, &text);
    if (r != kOK) return r;
    return getter->SetText(text.c_str());
  }
  TResult ShowAlert(std::int32_t, std::int32_t, const TAlertRequest& request,
                    IAlertListener* listener) override {
    if (!listener) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.showAlert);
    if (failure != kOK) return failure;
    const int buttons = NSLumShellCommon::GetAlertButtonCount(request.form);
    if (buttons == 0) return kInvalidArgument;
    if (request.kind < kAlertKindNone || request.kind > kAlertKindWarn) return kInvalidArgument;
    NSLumShellFake::TShownAlert shown{request.form,
                                      request.kind,
                                      NSLumShellCommon::CopyText(request.title, 1023),
                                      NSLumShellCommon::CopyText(request.body, 1023),
                                      NSLumShellCommon::CopyText(request.button1, 1023),
                                      NSLumShellCommon::CopyText(request.button2, 1023),
                                      NSLumShellCommon::CopyText(request.button3, 1023),
                                      0};
    const std::u16string* captions[3] = {&shown.button1, &shown.button2, &shown.button3};
    int cancel = -1;
    for (int i = 0; i < buttons; ++i)
      if (*captions[i] == u"Cancel" && cancel < 0) cancel = i;
    int chosen = -1;
    for (int attempt = 0; chosen < 0; ++attempt) {
      // Without a responder nobody answers: the first button, as a person
      // pressing Return would.
      if (!fResponder) {
        chosen = 0;
        break;
      }
      if (attempt > 16) return kIllegalCallSequence;
      const TScriptStep step = fResponder->AnswerAlert(request, attempt);
      switch (step.action) {
        case TScriptStep::kPressButton:
          if (step.buttonIndex >= 0 && step.buttonIndex < buttons) chosen = step.buttonIndex;
          break;
        case TScriptStep::kPressTitled:
          for (int i = 0; i < buttons; ++i)
            if (*captions[i] == step.buttonTitle) {
              chosen = i;
              break;
            }
          break;
        case TScriptStep::kPressEscape:
        case TScriptStep::kCloseWindow:
          chosen = cancel;  // only a "Cancel" button answers these
          break;
        default: break;
      }
    }
    shown.answer = chosen == 0 ? kAlertAnswerFirst : chosen == 1 ? kAlertAnswerSecond : kAlertAnswerThird;
    gRecord.alerts.push_back(shown);
    return listener->SetResult(shown.answer);
  }
  TResult PlayAlertSound() override {
    ++gRecord.alertSounds;
    return kOK;
  }
  TResult GetCursor(std::int32_t id, ICursor** out) override {
    if (!out) return kInvalidArgument;
    if (id != kCursorBusy && id != kCursorGrip) return kInvalidArgument;
    *out = new CFakeCursor();
    return kOK;
  }
  TResult SetCursor(ICursor* cursor) override {
    const TResult r = TakeFailure(gFailures.setCursor);
    if (r != kOK) return r;
    if (cursor) {
      ++gRecord.cursorSets;
      gRecord.busyCursorShown = true;
    } else {
      ++gRecord.cursorClears;
      gRecord.busyCursorShown = false;
    }
    return kOK;
  }
  TResult UpdateCursor() override { return kOK; }
  TResult InvalidateCommandStatus() override {
    ++gRecord.commandStatusInvalidations;
    return kOK;
  }
  TResult TranslateModifierCode(std::int32_t code, std::uint32_t* out) override {
    return NSLumShellCommon::TranslateModifierCode(code, out);
  }
  TResult KeyMatches(const TKeyEvent& e, const TShortcut& s, std::int32_t* out) override {
    if (!out) return kInvalidArgument;
    *out = NSLumShellCommon::KeyMatches(e, s) ? 1 : 0;
    return kOK;
  }
  TResult CreateView(IViewCreator* creator, IView* parent, const char*, IView** out) override {
    if (!creator || !parent || !out) return kInvalidArgument;
    IWindow* window = nullptr;
    parent->GetWindow(&window);
    auto view = std::make_unique<CFakeView>(window, false);
    IViewBehavior* behavior = nullptr;
    const TResult r = creator->CreateBehavior(view.get(), &behavior);
    if (r != kOK) return r;
    view->fBehavior = behavior;
    *out = view.release();
    return kOK;
  }
  TResult RunModalDialog(IModalDialogCreator* creator, IWindow*, std::int32_t flag, std::int32_t) override {
    if (!creator) return kInvalidArgument;
    const TResult failure = TakeFailure(gFailures.runModalDialog);
    if (failure != kOK) return failure;
    auto* dialog = new CFakeDialog();
    TResult r = kLogicError;
    IModalDialogBehavior* behavior = creator->Create(dialog, &r);
    if (r != kOK || !behavior) {
      delete dialog;
      return r == kOK ? kLogicError : r;
    }
    dialog->fBehavior = behavior;
    fOpen.push_back(dialog);
    ++gRecord.dialogsRun;
    ++gRecord.dialogsOpen;
    if (fResponder) {
      const TScriptStep step =
          fResponder->AnswerDialog(NSLumShellCommon::CopyText(dialog->fProperties.title, 1023));
      Perform(dialog, step);
    }
    if (flag != kModalReturnAtOnce && !dialog->fClosed) {
      // Headless: nobody can close it later, so a blocking run must have been
      // closed by its script.
      dialog->Close();
      FlushDeletes();
      return kIllegalCallSequence;
    }
    if (flag != kModalReturnAtOnce) FlushDeletes();
    return kOK;
  }

  void Closed(CFakeDialog* dialog) {
    std::erase(fOpen, dialog);
    --gRecord.dialogsOpen;
    fPending.push_back(dialog);
  }
  // As in the real shell, nothing is deleted while one of the program's
  // callbacks runs: it may still touch the dialog it closed.
  void FlushDeletes(bool evenInCallbacks = false) {
    if (fCallbackDepth > 0 && !evenInCallbacks) return;
    std::vector<CFakeDialog*> pending;
    pending.swap(fPending);
    for (CFakeDialog* d : pending) delete d;
    std::vector<IViewBehavior*> behaviors;
    behaviors.swap(fPendingBehaviors);
    for (IViewBehavior* b : behaviors) delete b;
  }
  bool Perform(CFakeDialog* dialog, const TScriptStep& step) {
    if (!dialog->fBehavior || dialog->fClosed) return false;
    struct TCallback {
      int& fDepth;
      explicit TCallback(int& depth) : fDepth(depth) { ++fDepth; }
      ~TCallback() { --fDepth; }
    } callback(fCallbackDepth);
    switch (step.action) {
      case TScriptStep::kNothing: return true;
      case TScriptStep::kPressEscape: {
        TKeyEvent key{};
        key.kind = 50;
        key.keyCode = 27;
        std::int32_t handled = 0;
        dialog->fBehavior->DoKeyDown(key, &handled);
        return true;
      }
      case TScriptStep::kPressKey: {
        std::int32_t handled = 0;
        dialog->fBehavior->DoKeyDown(step.key, &handled);
        return true;
      }
      case TScriptStep::kCloseWindow: dialog->fBehavior->DoCloseRequested(0); return true;
      default: return false;  // no widgets in the headless shell
    }
  }

  std::string fFolder;
  IScriptedResponder* fResponder = nullptr;
  std::vector<CFakeDialog*> fOpen;
  std::vector<CFakeDialog*> fPending;
  std::vector<IViewBehavior*> fPendingBehaviors;
  int fCallbackDepth = 0;
};

// As in the real shell, a behaviour outlives a Destroy from its own callback.
TResult CFakeView::Destroy() {
  if (fAdopted) return kIllegalCallSequence;
  if (fBehavior) {
    if (gShell)
      gShell->fPendingBehaviors.push_back(fBehavior);
    else
      delete fBehavior;
  }
  delete this;
  return kOK;
}

TResult CFakeDialog::Close() {
  if (fClosed) return kIllegalCallSequence;
  fClosed = true;
  if (gShell) gShell->Closed(this);
  return kOK;
}

}  // namespace

NSLumShell::ILumShell* LumShell_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = outResult ? *outResult : ignored;
  if (!NSLumShellCommon::IsShellInterfaceName(interfaceName)) {
    result = kUnsupported;
    return nullptr;
  }
  if (gShell) {
    result = kIllegalCallSequence;
    return nullptr;
  }
  gRecord = {};
  gFailures = {};
  gEventHook = nullptr;
  gShell = new CFakeShell();
  result = kOK;
  return gShell;
}

namespace NSLumShell {

void SetScriptedResponder(ILumShell* shell, IScriptedResponder* responder) {
  if (shell) static_cast<CFakeShell*>(shell)->fResponder = responder;
}

bool PerformStep(ILumShell* shell, IWindow* window, const TScriptStep& step) {
  if (!shell || !window) return false;
  return static_cast<CFakeShell*>(shell)->Perform(static_cast<CFakeDialog*>(window), step);
}

bool SaveWindowImage(IWindow*, const char*) { return false; }

}  // namespace NSLumShell

namespace NSLumShellFake {

TFakeRecord& GetRecord() { return gRecord; }
TFailures& GetFailures() { return gFailures; }
void SetEventHook(std::function<void()> hook) { gEventHook = std::move(hook); }
std::vector<IModalDialog*> GetOpenDialogs() {
  std::vector<IModalDialog*> result;
  if (gShell)
    for (CFakeDialog* d : gShell->fOpen) result.push_back(d);
  return result;
}

}  // namespace NSLumShellFake
