// Cursors, icons and the native images made of them.
#include "platform/lumshell/QtShellInternal.h"

namespace NSLumShellQtBackend {

// There is no reference count: one Release ends the object, and the pointer must not be used
// afterwards.
TResult CQtIcon::Release() {
  delete this;
  return kOK;
}

TResult CQtCursor::Release() {
  delete this;
  return kOK;
}

// The cursors Qt has no shape for, drawn once: black lines on a white halo so
// that they show on light and dark content alike.
QCursor DrawnCursor(std::int32_t id) {
  QPixmap pixmap(32, 32);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  QPoint hotSpot(1, 1);
  switch (id) {
    case kCursorZoomIn:
    case kCursorZoomOut:
      path.addEllipse(QPointF(12, 12), 8, 8);
      path.moveTo(18, 18);
      path.lineTo(28, 28);
      path.moveTo(8, 12);
      path.lineTo(16, 12);
      if (id == kCursorZoomIn) {
        path.moveTo(12, 8);
        path.lineTo(12, 16);
      }
      // The hot spot is the centre of the lens, so the zoom applies to the point seen through it.
      hotSpot = QPoint(12, 12);
      break;
    case kCursorPen:
      path.moveTo(3, 28);
      path.lineTo(6, 20);
      path.lineTo(24, 2);
      path.lineTo(29, 7);
      path.lineTo(11, 25);
      path.closeSubpath();
      path.moveTo(6, 20);
      path.lineTo(11, 25);
      // The hot spot is the pen's tip at the lower left, where the outline starts.
      hotSpot = QPoint(3, 28);
      break;
    case kCursorMuteSlice:
      // A speaker, struck through.
      path.moveTo(4, 12);
      path.lineTo(9, 12);
      path.lineTo(16, 5);
      path.lineTo(16, 27);
      path.lineTo(9, 20);
      path.lineTo(4, 20);
      path.closeSubpath();
      path.moveTo(20, 10);
      path.lineTo(29, 22);
      path.moveTo(29, 10);
      path.lineTo(20, 22);
      hotSpot = QPoint(4, 16);
      break;
    case kCursorLockSlice:
      // A padlock.
      path.addRect(7, 14, 18, 14);
      path.moveTo(11, 14);
      path.lineTo(11, 9);
      // The arc starts at the left middle of its rectangle, (11, 9), where the line before it
      // ended, and runs clockwise over the top to (21, 9). The next line brings the shackle down
      // to the body.
      path.arcTo(11, 3, 10, 12, 180, -180);
      path.lineTo(21, 14);
      hotSpot = QPoint(16, 21);
      break;
    default: return QCursor(Qt::ArrowCursor);
  }
  painter.setBrush(Qt::NoBrush);
  // The same path is stroked twice, and the white must come first: 4.0 wide under 1.6 of black
  // leaves a rim of 1.2 on either side.
  painter.setPen(QPen(Qt::white, 4.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  // The painter has to let go of the pixmap before the cursor is made from it.
  painter.end();
  return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

// Answers false for an id that is no cursor of the shell.
bool FindCursor(std::int32_t id, QCursor* outCursor) {
  switch (id) {
    case kCursorBusy: *outCursor = QCursor(Qt::WaitCursor); return true;
    case kCursorRubberBand: *outCursor = QCursor(Qt::CrossCursor); return true;
    case kCursorOpenHand: *outCursor = QCursor(Qt::OpenHandCursor); return true;
    case kCursorClosedHand: *outCursor = QCursor(Qt::ClosedHandCursor); return true;
    case kCursorNotAllowed: *outCursor = QCursor(Qt::ForbiddenCursor); return true;
    case kCursorResizeVertical: *outCursor = QCursor(Qt::SizeVerCursor); return true;
    case kCursorResizeHorizontal: *outCursor = QCursor(Qt::SizeHorCursor); return true;
    case kCursorPointAt: *outCursor = QCursor(Qt::PointingHandCursor); return true;
    case kCursorZoomIn:
    case kCursorZoomOut:
    case kCursorPen:
    case kCursorMuteSlice:
    case kCursorLockSlice: {
      // Each drawn cursor is made on its first request and kept by id. The map fills inside the
      // call because a QPixmap needs the application object to exist.
      static std::map<std::int32_t, QCursor> drawn;
      auto found = drawn.find(id);
      if (found == drawn.end()) found = drawn.emplace(id, DrawnCursor(id)).first;
      *outCursor = found->second;
      return true;
    }
    default: return false;
  }
}

TResult CQtNativeImage::GetToolbarImage(TToolbarImage* out) {
  if (out == nullptr) return kInvalidArgument;
  out->width = fImage.width();
  // The pointer leads into fImage's own buffer, with no copy made: it holds only while this native
  // image lives and its pixels are not changed.
  out->height = fImage.height();
  // Format_ARGB32 keeps each pixel as one word, blue first in memory here.
  out->pixels = reinterpret_cast<const std::uint32_t*>(fImage.constBits());
  return kOK;
}

// Only records the flag. The pixels stay as they are, and CreateImageFromNative applies the colour
// when it makes an icon.
TResult CQtNativeImage::SetTemplate(std::int32_t on) {
  fTemplate = on != 0;
  return kOK;
}

TResult CQtNativeImage::Release() {
  delete this;
  return kOK;
}

QIcon IconOf(IIcon* icon) { return static_cast<CQtIcon*>(icon)->fIcon; }

TResult CQtNativeImageService::CreateNativeImage(IIcon* icon, INativeImage** out) {
  if (icon == nullptr || out == nullptr) return kInvalidArgument;
  const QIcon qicon = IconOf(icon);
  // The largest size by area wins, with 32 by 32 as the floor: sizes 16, 48 and 128 give 128,
  // while an icon with only 16 is still asked for 32. QIcon may then answer with a smaller pixmap,
  // so the image's own width and height count from here on.
  QSize size(32, 32);
  for (const QSize& available : qicon.availableSizes())
    if (available.width() * available.height() > size.width() * size.height()) size = available;
  QImage image = qicon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
  // An icon without any picture gives a null pixmap and ends here, with *out untouched.
  if (image.isNull()) return kRuntimeError;
  // GetToolbarImage hands out width, height and pixels but no row length, so rows must follow each
  // other without padding.
  if (image.bytesPerLine() != image.width() * 4) image = image.copy();
  *out = new CQtNativeImage(std::move(image));
  return kOK;
}

TResult CQtNativeImageService::ToolbarOperation(const void* record, std::size_t byteSize) {
  return record != nullptr && byteSize >= sizeof(void*) ? kOK : kInvalidArgument;
}

TResult CQtNativeImageService::CreateImageFromNative(INativeImage* native, IIcon** out) {
  if (native == nullptr || out == nullptr) return kInvalidArgument;
  auto* image = static_cast<CQtNativeImage*>(native);
  // This shares its data with fImage until scanLine asks for writable pixels; QImage then makes a
  // private copy, so tinting leaves the native image unchanged.
  QImage pixels = image->fImage;
  if (image->fTemplate) {
    // The shape in the palette's text colour, as the desktop draws its own
    // symbolic icons.
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    // Each pixel keeps its alpha and takes the ink's red, green and blue: with black ink,
    // 0x80FF0000 becomes 0x80000000. Soft edges survive, and the colours of the picture do not
    // matter. The colour is read now, so a later palette change does not reach this icon.
    for (int y = 0; y < pixels.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(pixels.scanLine(y));
      for (int x = 0; x < pixels.width(); ++x)
        row[x] = qRgba(ink.red(), ink.green(), ink.blue(), qAlpha(row[x]));
    }
  }
  QIcon icon(QPixmap::fromImage(pixels));
  icon.setIsMask(image->fTemplate);
  *out = new CQtIcon(icon);
  return kOK;
}

TResult CQtShell::GetCursor(std::int32_t cursorId, ICursor** outCursor) {
  if (outCursor == nullptr) return kInvalidArgument;
  *outCursor = nullptr;
  QCursor cursor;
  // An unknown id leaves the caller with null, set above, and not with an old pointer.
  if (!FindCursor(cursorId, &cursor)) return kInvalidArgument;
  *outCursor = new CQtCursor(cursor);
  return kOK;
}

TResult CQtShell::SetCursor(ICursor* cursorOrNull) {
  // Qt keeps override cursors on a stack. Taking the shell's own entry off before pushing the next
  // keeps it to one at most: pen, then busy, then null leaves none. fOverride records whether
  // there is one to take off, also for the destructor.
  if (fOverride) QGuiApplication::restoreOverrideCursor();
  fOverride = false;
  if (cursorOrNull != nullptr) {
    // The shape is copied into Qt's stack, so the cursor object may be released while it is shown.
    QGuiApplication::setOverrideCursor(QCursor(static_cast<CQtCursor*>(cursorOrNull)->fShape));
    fOverride = true;
  }
  return kOK;
}

TResult CQtShell::CreateIconFromImages(const std::uint8_t* canvas, IIcon** outIcon) {
  if (canvas == nullptr || outIcon == nullptr) return kInvalidArgument;
  // This QImage only wraps the caller's bytes. The copies taken of each area below own their
  // pixels, so the canvas need not outlive the call.
  const QImage image(canvas, kIconCanvasWidth, kIconCanvasHeight, kIconCanvasWidth * 4,
                     QImage::Format_RGBA8888);
  // The canvas holds the sizes side by side: 128 at (1, 1), 48 at (132, 1),
  // 32 at (132, 52), 16 at (132, 87).
  QIcon icon;
  const QRect areas[] = {{1, 1, 128, 128}, {132, 1, 48, 48}, {132, 52, 32, 32}, {132, 87, 16, 16}};
  for (const QRect& area : areas) {
    // An area the picture leaves empty is no size of the icon: a 32-pixel
    // picture must not answer as a blank 128-pixel one.
    const QImage part = image.copy(area);
    // One pixel with any alpha at all makes the area count, and both loops stop at it. A canvas
    // filled only at (132, 52) gives an icon of the single size 32; an entirely clear one gives an
    // icon without sizes, still with kOK.
    bool visible = false;
    for (int y = 0; y < part.height() && !visible; ++y)
      for (int x = 0; x < part.width() && !visible; ++x) visible = qAlpha(part.pixel(x, y)) != 0;
    if (visible) icon.addPixmap(QPixmap::fromImage(part));
  }
  *outIcon = new CQtIcon(icon);
  return kOK;
}

TResult CQtShell::CreateIconFromResource(const char* name, IIcon** outIcon) {
  if (name == nullptr || outIcon == nullptr) return kInvalidArgument;
  // A name the theme does not have gives an empty icon and still kOK. The lack shows only later,
  // for instance as kRuntimeError from CreateNativeImage.
  QIcon icon = QIcon::fromTheme(QString::fromUtf8(name));
  *outIcon = new CQtIcon(icon);
  return kOK;
}

TResult CQtShell::GetStandardIcon(std::int32_t iconId, IIcon** outIcon) {
  if (outIcon == nullptr) return kInvalidArgument;
  *outIcon = nullptr;
  if (iconId != kStandardIconNote) return kInvalidArgument;
  *outIcon = new CQtIcon(QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation));
  return kOK;
}

TResult CQtShell::GetNativeImageService(INativeImageService** outService) {
  // The service is a member of the shell, not a new object: the pointer is good for as long as the
  // shell lives.
  if (outService == nullptr) return kInvalidArgument;
  *outService = &fImageService;
  return kOK;
}

}  // namespace NSLumShellQtBackend
