// Views of the Qt shell: their records, drawing tools and lifetime.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

CQtDrawTools::CQtDrawTools(QPainter* painter, const QRegion& contentRegion, const QRect& contentRect)
    : fPainter(painter), fRect(contentRect) {
  for (const QRect& r : contentRegion)
    fRects.push_back(TIntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  fBounds = contentRegion.boundingRect();
}

TResult CQtDrawTools::GetUpdateRegion(TUpdateRegion* out) {
  if (out == nullptr) return kInvalidArgument;
  out->count = static_cast<std::int32_t>(fRects.size());
  out->rects = fRects.data();
  out->left = fBounds.left();
  out->top = fBounds.top();
  out->right = fBounds.left() + fBounds.width();
  out->bottom = fBounds.top() + fBounds.height();
  return kOK;
}

TResult CQtDrawTools::BeginCanvasDrawing(TCanvasDrawingRecord* out) {
  if (out == nullptr) return kInvalidArgument;
  out->context = fPainter;
  out->originX = fRect.left();
  out->originY = fRect.top();
  out->width = fRect.width();
  out->height = fRect.height();
  return kOK;
}

// Views that exist: a callback may destroy its view or the view's parents,
// so a walk up the parents checks each step here.
std::set<const CQtView*>& LiveViews() {
  static std::set<const CQtView*> views;
  return views;
}
bool IsLive(const CQtView* view) { return view != nullptr && LiveViews().contains(view); }

CQtView::CQtView(QWidget* widget, CQtView* parent, CQtWindow* window, bool adopted)
    : fWidget(widget), fParent(parent), fWindow(window), fAdopted(adopted) {
  fRecord.flags = 1;
  fRecord.drawMode = kDrawModeSelf;
  if (parent) parent->fChildren.push_back(this);
  LiveViews().insert(this);
}

TResult CQtView::GetViewRecord(TViewRecord* outRecord) {
  if (outRecord == nullptr) return kInvalidArgument;
  *outRecord = fRecord;
  return kOK;
}

TResult CQtView::SetViewRecord(const TViewRecord& record) {
  if (record.right < record.left || record.bottom < record.top) return kInvalidArgument;
  if (fAdopted) {
    fRecord.flags = record.flags;
    fRecord.word5 = record.word5;
    fRecord.word6 = record.word6;
    fRecord.drawMode = record.drawMode;
    return kOK;
  }
  const std::int64_t dx = std::int64_t{record.left} - fRecord.left;
  const std::int64_t dy = std::int64_t{record.top} - fRecord.top;
  fRecord = record;
  // Children keep their place inside the view.
  if (dx != 0 || dy != 0)
    for (CQtView* child : fChildren) child->Shift(dx, dy);
  Apply();
  return kOK;
}

TResult CQtView::SetHelpText(const char16_t* text) {
  if (text == nullptr) return kInvalidArgument;
  if (fWidget) fWidget->setToolTip(ToQString(text, 1023));
  return kOK;
}

TResult CQtView::IsWindowActive(std::int32_t* outActive) {
  if (outActive == nullptr) return kInvalidArgument;
  *outActive = fWidget && fWidget->isActiveWindow() ? 1 : 0;
  return kOK;
}

TResult CQtView::GetParent(IView** outParent) {
  if (outParent == nullptr) return kInvalidArgument;
  *outParent = fParent;
  return fParent || fAdopted ? kOK : kIllegalCallSequence;
}

QPoint CQtView::ContentOrigin() const {
  if (fAdopted) return fParent == nullptr ? QPoint(0, -WindowTopInset(fWindow)) : QPoint(0, 0);
  return QPoint(std::clamp(fRecord.left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                std::clamp(fRecord.top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void CQtView::Shift(std::int64_t dx, std::int64_t dy) {
  NSLumShellCommon::ShiftRecord(fRecord, dx, dy);
  for (CQtView* child : fChildren) child->Shift(dx, dy);
}

void CQtView::Apply() {
  if (!fWidget || fAdopted) return;
  const QPoint parentOrigin = fParent ? fParent->ContentOrigin() : QPoint(0, 0);
  // Records may hold any 32-bit edges; widgets take far smaller ones.
  const auto limit = [](std::int64_t v, std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::clamp(v, low, high));
  };
  fWidget->setGeometry(
      limit(std::int64_t{fRecord.left} - parentOrigin.x(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.top} - parentOrigin.y(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.right} - fRecord.left, 0, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.bottom} - fRecord.top, 0, QWIDGETSIZE_MAX));
  fWidget->setEnabled((fRecord.flags & 1) != 0);
  fWidget->setFocusPolicy((fRecord.flags & 2) ? Qt::StrongFocus : Qt::NoFocus);
}

void CQtView::Orphan() {
  fWindow = nullptr;
  for (CQtView* child : fChildren) child->Orphan();
}

QPoint CQtView::ToContent(const QPointF& local) const {
  return QPoint(static_cast<int>(local.x()), static_cast<int>(local.y())) + ContentOrigin();
}

TResult CQtView::GetWindow(IWindow** outWindow) {
  if (outWindow == nullptr) return kInvalidArgument;
  *outWindow = fWindow;
  return fWindow ? kOK : kIllegalCallSequence;
}

TResult CQtShell::CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) {
  if (creator == nullptr || parent == nullptr || outView == nullptr) return kInvalidArgument;
  auto* parentView = static_cast<CQtView*>(parent);
  if (!parentView->fWidget || parentView->fWindow == nullptr) return kIllegalCallSequence;
  auto* widget = new CViewWidget(parentView->fWidget, nullptr);
  if (name) widget->setObjectName(QString::fromUtf8(name));
  auto view = std::make_unique<CQtView>(widget, parentView, parentView->fWindow, false);
  view->fRecord.left = view->fRecord.right = parentView->ContentOrigin().x();
  view->fRecord.top = view->fRecord.bottom = parentView->ContentOrigin().y();
  view->Apply();
  IViewBehavior* behavior = nullptr;
  TResult result = kOK;
  {
    CCallback callback;
    result = creator->CreateBehavior(view.get(), &behavior);
  }
  // A view without a behaviour is a plain container (the widgets' own views).
  if (result != kOK) {
    std::erase(parentView->fChildren, view.get());
    delete widget;
    delete behavior;
    return result;
  }
  view->fBehavior = behavior;
  widget->fView = view.get();
  widget->show();
  *outView = view.release();
  return kOK;
}

TResult CQtShell::InvalidateRect(IView* view, std::int32_t left, std::int32_t top, std::int32_t right,
                                 std::int32_t bottom) {
  if (view == nullptr) return kInvalidArgument;
  auto* qtView = static_cast<CQtView*>(view);
  if (!qtView->fWidget) return kOK;
  if (right <= left || bottom <= top) return kOK;
  const QPoint origin = qtView->ContentOrigin();
  // Qt's rectangles overflow far before the int range ends; the widget's
  // own rectangle bounds what is painted anyway.
  const auto limit = [](std::int32_t v) { return std::clamp(v, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
  const QRect wanted = QRect(QPoint(limit(left), limit(top)), QPoint(limit(right) - 1, limit(bottom) - 1));
  const QRect own = QRect(origin, qtView->fWidget->size());
  qtView->fWidget->update(wanted.intersected(own).translated(-origin));
  return kOK;
}

void CQtShell::ForgetView(CQtView* view) {
  if (fCapture.view == view) EndCapture();
  if (fHover == view) fHover = nullptr;
  if (view->fWindow) view->fWindow->ForgetView(view);
}

TResult CQtView::MoveBy(std::int32_t dx, std::int32_t dy) {
  if (fAdopted) return kIllegalCallSequence;
  Shift(dx, dy);
  Apply();
  for (CQtView* child : fChildren) child->Apply();
  if (fBehavior && (dx != 0 || dy != 0)) {
    CCallback callback;
    fBehavior->DoMoved(dx, dy);
  }
  return kOK;
}

TResult CQtView::Detach() {
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) widget->fView = nullptr;
  if (fBehavior && gShell) gShell->ScheduleDelete(fBehavior);
  fBehavior = nullptr;
  return kOK;
}

TResult CQtView::Destroy() {
  if (fAdopted) return kIllegalCallSequence;
  if (gShell) gShell->ForgetView(this);
  for (CQtView* child : fChildren) {
    child->fParent = nullptr;
    child->Orphan();
  }
  if (fParent) std::erase(fParent->fChildren, this);
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) {
    widget->fView = nullptr;
    widget->hide();
    widget->deleteLater();
  }
  // The view may be destroyed from inside one of its own callbacks, so its
  // behaviour goes once control is back in the loop.
  if (fBehavior) {
    if (gShell)
      gShell->ScheduleDelete(fBehavior);
    else
      delete fBehavior;
  }
  delete this;
  return kOK;
}

}  // namespace NSLumShellQtBackend
