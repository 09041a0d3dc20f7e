// Views of the Qt shell: the widgets their records place, drawing tools.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

CQtDrawTools::CQtDrawTools(QPainter* painter, const QRegion& contentRegion, const QRect& contentRect)
    : fPainter(painter), fRect(contentRect) {
  // Right and bottom lie one past the last pixel, unlike QRect's: left 10 with width 5 gives 15,
  // where QRect::right() would say 14.
  for (const QRect& r : contentRegion)
    fRects.push_back(TIntRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
  fBounds = contentRegion.boundingRect();
}

TResult CQtDrawTools::GetUpdateRegion(TUpdateRegion* out) {
  if (out == nullptr) return kInvalidArgument;
  out->count = static_cast<std::int32_t>(fRects.size());
  // Points into this object's own list, so it holds only as long as the tools do.
  out->rects = fRects.data();
  out->left = fBounds.left();
  out->top = fBounds.top();
  out->right = fBounds.left() + fBounds.width();
  out->bottom = fBounds.top() + fBounds.height();
  return kOK;
}

TResult CQtDrawTools::BeginCanvasDrawing(TCanvasDrawingRecord* out) {
  if (out == nullptr) return kInvalidArgument;
  // The painter is lent, and paintEvent has already shifted it to content coordinates.
  out->context = fPainter;
  out->originX = fRect.left();
  out->originY = fRect.top();
  out->width = fRect.width();
  out->height = fRect.height();
  return kOK;
}

CQtView::CQtView(QWidget* widget, CQtView* parent, CQtWindow* window, bool adopted)
    : CShellView(window, parent, adopted), fWidget(widget) {}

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

QPoint CQtView::ContentOrigin() const {
  // The root view covers the whole window widget, bars included, while content starts below them.
  // With an inset of 30 the widget's corner is content (0, -30), so widget y 40 is content y 10.
  if (fAdopted) return fParent == nullptr ? QPoint(0, -WindowTopInset(fWindow)) : QPoint(0, 0);
  return QPoint(std::clamp(fRecord.left, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
                std::clamp(fRecord.top, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

void CQtView::Apply() {
  if (!fWidget || fAdopted) return;
  // Records hold window content coordinates, but Qt places a child relative to its parent. A child
  // at 130 in a parent at 100 goes to x 30.
  const QPoint parentOrigin = fParent ? static_cast<const CQtView*>(fParent)->ContentOrigin() : QPoint(0, 0);
  // Records may hold any 32-bit edges; widgets take far smaller ones.
  const auto limit = [](std::int64_t v, std::int64_t low, std::int64_t high) {
    return static_cast<int>(std::clamp(v, low, high));
  };
  // The differences are taken in 64 bits, since edges of -2,000,000,000 and 2,000,000,000 lie
  // further apart than 32 bits hold. Edges in the wrong order give size 0.
  fWidget->setGeometry(
      limit(std::int64_t{fRecord.left} - parentOrigin.x(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.top} - parentOrigin.y(), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.right} - fRecord.left, 0, QWIDGETSIZE_MAX),
      limit(std::int64_t{fRecord.bottom} - fRecord.top, 0, QWIDGETSIZE_MAX));
  // Bit 1 of the flags enables the view, bit 2 lets it take the focus.
  fWidget->setEnabled((fRecord.flags & 1) != 0);
  fWidget->setFocusPolicy((fRecord.flags & 2) ? Qt::StrongFocus : Qt::NoFocus);
}

QPoint CQtView::ToContent(const QPointF& local) const {
  return QPoint(static_cast<int>(local.x()), static_cast<int>(local.y())) + ContentOrigin();
}

TResult CQtShell::CreateView(IViewCreator* creator, IView* parent, const char* name, IView** outView) {
  if (creator == nullptr || parent == nullptr || outView == nullptr) return kInvalidArgument;
  auto* parentView = static_cast<CQtView*>(parent);
  // A view may outlive its widget and its window, and nothing can be made inside it then.
  if (!parentView->fWidget || parentView->fWindow == nullptr) return kIllegalCallSequence;
  auto* widget = new CViewWidget(parentView->fWidget, nullptr);
  if (name) widget->setObjectName(QString::fromUtf8(name));
  auto view =
      std::make_unique<CQtView>(widget, parentView, static_cast<CQtWindow*>(parentView->fWindow), false);
  // The new view starts at its parent's corner with no size, and takes no room until its record is
  // set.
  view->fRecord.left = view->fRecord.right = parentView->ContentOrigin().x();
  view->fRecord.top = view->fRecord.bottom = parentView->ContentOrigin().y();
  view->Apply();
  const TResult result = CreateViewBehavior(view.get(), creator);
  if (result != kOK) {
    // The view still belongs to the unique_ptr and goes with it, but the widget has to be deleted
    // by hand.
    delete widget;
    return result;
  }
  // Linked only after the behaviour was made, so events that arrive earlier find no view and do
  // nothing.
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
  // QRect counts its second corner in, hence the -1: a right edge of 20 makes 19 the last column.
  const QRect wanted = QRect(QPoint(limit(left), limit(top)), QPoint(limit(right) - 1, limit(bottom) - 1));
  const QRect own = QRect(origin, qtView->fWidget->size());
  // update() wants widget coordinates, so the origin is taken off again.
  qtView->fWidget->update(wanted.intersected(own).translated(-origin));
  return kOK;
}

void CQtShell::ViewForgotten(CShellView* view) {
  // Keeps ModifiersChanged from being left with a forgotten view.
  if (fHover == view) fHover = nullptr;
}

void CQtView::Moved() {
  Apply();
  // Children are placed relative to this view's origin. If it moves from 100 to 120, a child whose
  // record stays at 130 must go from x 30 to x 10. Deeper views hang on their own parents'
  // records, which haven't changed.
  for (CShellView* child : fChildren) static_cast<CQtView*>(child)->Apply();
}

void CQtView::Detaching() {
  // The widget stays but loses its view, so its handlers do nothing from now on. Widgets of other
  // types are left alone.
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) widget->fView = nullptr;
}

void CQtView::Destroying() {
  if (auto* widget = dynamic_cast<CViewWidget*>(fWidget.data())) {
    widget->fView = nullptr;
    widget->hide();
    // This may run inside one of the widget's own event handlers, so the deletion waits for the
    // event loop. The link is cut and the widget hidden right away.
    widget->deleteLater();
  }
}

}  // namespace NSLumShellQtBackend
