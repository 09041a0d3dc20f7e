// The raster library over QImage and QPainter.
#include "platform/lumraster/LumRaster.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QString>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/lumraster/QtRasterAccess.h"

using namespace NSLumRaster;

namespace {

// Lets callers pass null for the result: writes then land in the caller's local variable, which
// has to live as long as the returned reference is used.
TResult& ResultSlot(TResult* outResult, TResult& ignored) { return outResult ? *outResult : ignored; }

QColor ToQColor(TColor c) { return QColor(c.red, c.green, c.blue, c.alpha); }
QString ToQString(const char16_t* text, std::int32_t length) {
  // The check on length matters beyond null text: fromUtf16 takes a negative length to mean that
  // the text ends at a zero character.
  if (text == nullptr || length <= 0) return QString();
  return QString::fromUtf16(text, length);
}

// ---- Fonts: records made once per number, kept for the process, so that a
// handle stays valid whatever the program holds it in.
struct TFontRecord {
  std::int32_t number;
  QFont font;
};

// A font handle is the address of its record. The records are held by pointer, so the vector can
// grow without moving them and handles already given out stay good.
std::vector<std::unique_ptr<TFontRecord>>& FontRecords() {
  static std::vector<std::unique_ptr<TFontRecord>> records;
  return records;
}

QFont MakeSystemFont(std::int32_t number) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  // Pixel sizes, so that layouts do not move with the screen's resolution.
  static const struct {
    int pixels;
    bool bold;
  } kLooks[] = {{13, false}, {13, true}, {11, false}, {11, true}, {9, false}, {10, false}};
  // The number must lie between kFirstSystemFont and kLastSystemFont, since it is used as an index
  // unchecked: 7551 picks entry 3, 11 pixels bold. CreateFont tests the range before it calls.
  const auto& look = kLooks[number - kFirstSystemFont];
  font.setPixelSize(look.pixels);
  font.setBold(look.bold);
  return font;
}

// The handle is compared with known addresses and not dereferenced, so null or a stale value
// simply finds no record. The fallback is the look of number 7553, 10 pixels plain. The returned
// reference stays good for the process.
const QFont& FontOf(TFontSpec spec) {
  for (const auto& record : FontRecords())
    if (record.get() == spec) return record->font;
  static const QFont fallback = MakeSystemFont(kFirstSystemFont + 5);
  return fallback;
}

// ---- Pixel maps.
class CPixelMap;

// A view of one map's pixels that holds a bare pointer to it. It does not keep the map alive, and
// the map keeps no list of its locks, so the caller has to release locks before the map. The six
// getters share two templates that differ in the check on fWritable.
class CPixelMapLock final : public IPixelMapLock {
 public:
  CPixelMapLock(CPixelMap* map, bool writable) : fMap(map), fWritable(writable) {}
  TResult GetInfo(TPixelMapInfo* outInfo) override;
  TResult GetPixels8(const std::uint8_t** out) override { return Get(8, out); }
  TResult GetPixels16(const std::uint16_t** out) override { return Get(16, out); }
  TResult GetPixels32(const std::uint32_t** out) override { return Get(32, out); }
  TResult GetWritablePixels8(std::uint8_t** out) override { return GetWritable(8, out); }
  TResult GetWritablePixels16(std::uint16_t** out) override { return GetWritable(16, out); }
  TResult GetWritablePixels32(std::uint32_t** out) override { return GetWritable(32, out); }
  void Release() override { delete this; }

 private:
  template <class T>
  TResult Get(int depth, const T** out);
  template <class T>
  TResult GetWritable(int depth, T** out);

  CPixelMap* fMap;
  bool fWritable;
};

// One pixel map: the size and depth as asked for, and the QImage with the pixels. MakePixelMap
// fills the image after construction; a map with a zero side keeps a null image, which the users
// of fImage have to test for.
class CPixelMap final : public IPixelMap {
 public:
  CPixelMap(std::uint32_t width, std::uint32_t height, std::int32_t depth, bool hasAlpha)
      : fWidth(width), fHeight(height), fDepth(depth), fHasAlpha(hasAlpha) {}

  // Callers must step from row to row by rowBytes and not by width, because QImage pads rows to 4
  // bytes: a 16-bit map 5 pixels wide has 12 bytes per row, not 10. A map without an image reports
  // 0.
  TResult GetInfo(TPixelMapInfo* outInfo) override {
    if (outInfo == nullptr) return kResultInvalidArgument;
    *outInfo = TPixelMapInfo{fWidth, fHeight, fImage.isNull() ? 0 : fImage.bytesPerLine(), fDepth,
                             fHasAlpha ? 1 : 0};
    return kResultSuccess;
  }
  IPixelMapLock* LockPixels(TResult* outResult) override { return Lock(false, outResult); }
  IPixelMapLock* LockPixelsForWriting(TResult* outResult) override { return Lock(true, outResult); }
  void Release() override { delete this; }

  QImage fImage;
  std::uint32_t fWidth;
  std::uint32_t fHeight;
  std::int32_t fDepth;
  bool fHasAlpha;

 private:
  IPixelMapLock* Lock(bool writable, TResult* outResult) {
    TResult ignored;
    TResult& result = ResultSlot(outResult, ignored);
    auto* lock = new (std::nothrow) CPixelMapLock(this, writable);
    result = lock ? kResultSuccess : kResultOutOfMemory;
    return lock;
  }
};

TResult CPixelMapLock::GetInfo(TPixelMapInfo* outInfo) { return fMap->GetInfo(outInfo); }

template <class T>
TResult CPixelMapLock::Get(int depth, const T** out) {
  // The output is cleared before the depth is checked, so a refused call leaves null and not an
  // old pointer. A map without pixels answers success with null, so callers have to look at the
  // pointer too.
  if (out == nullptr) return kResultInvalidArgument;
  *out = nullptr;
  if (fMap->fDepth != depth) return kResultIllegalCallSequence;
  *out = fMap->fImage.isNull() ? nullptr : reinterpret_cast<const T*>(fMap->fImage.constBits());
  return kResultSuccess;
}

template <class T>
TResult CPixelMapLock::GetWritable(int depth, T** out) {
  if (out == nullptr) return kResultInvalidArgument;
  *out = nullptr;
  // A read lock is refused here even when the depth matches. The reading getters use constBits,
  // which does not make QImage detach, while bits gives the writable buffer.
  if (!fWritable || fMap->fDepth != depth) return kResultIllegalCallSequence;
  *out = fMap->fImage.isNull() ? nullptr : reinterpret_cast<T*>(fMap->fImage.bits());
  return kResultSuccess;
}

// Makes the maps of all four kinds. The format and depth must agree, because the locks choose the
// pixel type by the depth alone.
IPixelMap* MakePixelMap(std::uint32_t width, std::uint32_t height, QImage::Format format, std::int32_t depth,
                        bool hasAlpha, const std::uint8_t* palette, TResult* outResult) {
  TResult ignored;
  TResult& result = ResultSlot(outResult, ignored);
  // Checked before the sides are narrowed to int below. The largest map allowed, 16384 x 16384 at
  // 32 bits, takes 1 GiB.
  if (width > kMaxPixelMapSide || height > kMaxPixelMapSide) {
    result = kResultInvalidArgument;
    return nullptr;
  }
  auto map = std::unique_ptr<CPixelMap>(new (std::nothrow) CPixelMap(width, height, depth, hasAlpha));
  if (!map) {
    result = kResultOutOfMemory;
    return nullptr;
  }
  // A side of zero is no error: the map is returned without an image, and locks and drawing treat
  // it as empty.
  if (width > 0 && height > 0) {
    // QImage leaves its buffer uninitialised, so the clearing below is what gives new maps their
    // defined content. A null image at this point means that the allocation failed.
    map->fImage = QImage(int(width), int(height), format);
    if (map->fImage.isNull()) {
      result = kResultOutOfMemory;
      return nullptr;
    }
    if (palette != nullptr) {
      // The palette is copied into Qt's table as packed colours, so the caller's 1024 bytes are
      // not needed after this call.
      QList<QRgb> table(256);
      for (int i = 0; i < 256; ++i)
        table[i] = qRgba(palette[4 * i], palette[4 * i + 1], palette[4 * i + 2], palette[4 * i + 3]);
      map->fImage.setColorTable(table);
    }
    // RGB32 keeps its unused alpha byte at 255, as Qt requires of it.
    std::memset(map->fImage.bits(), 0, std::size_t(map->fImage.sizeInBytes()));
    if (format == QImage::Format_RGB32) map->fImage.fill(0xFF000000u);
  }
  result = kResultSuccess;
  return map.release();
}

// ---- Canvases.
class CFontMetrics final : public IFontMetrics {
 public:
  // owned tells who frees the object. A measurer made by CreateTextMeasurer deletes itself on
  // Release; the one inside a canvas is a plain member, so its Release must do nothing.
  explicit CFontMetrics(bool owned) : fOwned(owned) {}
  TResult GetFontMetrics(TFontSpec font, std::int32_t* outAscent, std::int32_t* outLineHeight) override {
    if (outAscent == nullptr || outLineHeight == nullptr) return kResultInvalidArgument;
    const QFontMetrics metrics(FontOf(font));
    *outAscent = metrics.ascent();
    *outLineHeight = metrics.height();
    return kResultSuccess;
  }
  TResult MeasureText(const char16_t* text, std::int32_t length, TFontSpec font, std::int32_t* outWidth,
                      std::int32_t* outHeight) override {
    if (outWidth == nullptr || outHeight == nullptr || (text == nullptr && length > 0))
      return kResultInvalidArgument;
    // The width is the advance, the distance to where following text would start, and not the
    // extent of the ink. Null text with length 0 measures as empty.
    const QFontMetrics metrics(FontOf(font));
    *outWidth = metrics.horizontalAdvance(ToQString(text, length));
    *outHeight = metrics.height();
    return kResultSuccess;
  }
  void Release() override {
    if (fOwned) delete this;
  }

 private:
  bool fOwned;
};

// Borrows the canvas's painter: releasing this object leaves the painter alone, and the pointer it
// hands out is good for as long as that painter lives.
class CPixelAccess final : public IPixelAccess {
 public:
  explicit CPixelAccess(QPainter* painter) : fPainter(painter) {}
  TResult GetPlatformContext(void** outContext) override {
    if (outContext == nullptr) return kResultInvalidArgument;
    *outContext = fPainter;
    return kResultSuccess;
  }
  void Release() override { delete this; }

 private:
  QPainter* fPainter;
};

// Gives direct access to a map's pixels through a write lock held as a member. That lock goes with
// this object, so its own Release, which would delete it, must not be called.
class CCanvasDrawContext final : public IDrawContext {
 public:
  explicit CCanvasDrawContext(CPixelMap* map) : fLock(map, true), fMap(map) {}
  TResult GetInfo(TPixelMapInfo* outInfo) override { return fMap->GetInfo(outInfo); }
  TResult GetWritablePixels8(std::uint8_t** out) override { return fLock.GetWritablePixels8(out); }
  TResult GetWritablePixels16(std::uint16_t** out) override { return fLock.GetWritablePixels16(out); }
  TResult GetWritablePixels32(std::uint32_t** out) override { return fLock.GetWritablePixels32(out); }
  void Release() override { delete this; }

 private:
  CPixelMapLock fLock;
  CPixelMap* fMap;
};

// Draws through a QPainter that is either its own, on a pixel map, or borrowed from a paint in
// progress. fOwnedPainter is set in the first case alone, and fMap is null in the second; the
// destructor and CreateDrawContext tell the cases apart by these.
class CCanvas final : public ICanvas {
 public:
  // On a pixel map: the canvas paints with a painter of its own.
  CCanvas(CPixelMap* map, TFloatPoint origin) : fMap(map), fOrigin(origin), fMeasurer(false) {
    fOwnedPainter = std::make_unique<QPainter>(&map->fImage);
    fPainter = fOwnedPainter.get();
    // Shifts drawing so that the origin lands on the first pixel: with origin (100, 50), a point
    // drawn at (100, 50) goes to pixel (0, 0).
    fPainter->translate(-origin.x, -origin.y);
    fSize = TFloatSize{float(map->fWidth), float(map->fHeight)};
  }
  // On the painter of a view's paint.
  explicit CCanvas(QPainter* painter) : fPainter(painter), fMeasurer(false) {
    // The origin is the painter's translation negated: a painter moved by (20, 30) gives origin
    // (-20, -30), the view coordinate of the device's first pixel. The size is that of the whole
    // paint device.
    const QTransform t = painter->worldTransform();
    fOrigin = TFloatPoint{float(-t.dx()), float(-t.dy())};
    QPaintDevice* device = painter->device();
    fSize = device ? TFloatSize{float(device->width()), float(device->height())} : TFloatSize{0, 0};
    // Matched by the final restore in the destructor, so clips, pens and fonts set through this
    // canvas do not stay on the borrowed painter.
    fPainter->save();
  }
  ~CCanvas() {
    // A painter of its own is destroyed with the canvas, so just the borrowed one has its state
    // put back. SaveState calls left open are undone first, since the state saved by the
    // constructor lies beneath them.
    if (!fOwnedPainter) {
      // Leaves the shell's painter as it was handed over.
      while (fDepth-- > 0) fPainter->restore();
      fPainter->restore();
    }
  }

  void Release() override { delete this; }
  TResult SaveState() override {
    fPainter->save();
    ++fDepth;
    return kResultSuccess;
  }
  TResult RestoreState() override {
    // Keeps callers from popping the state that the constructor saved on a borrowed painter.
    if (fDepth == 0) return kResultIllegalCallSequence;
    fPainter->restore();
    --fDepth;
    return kResultSuccess;
  }
  // Clips can only narrow until RestoreState brings back an earlier one: 0 to 100 followed by 50
  // to 150 leaves 50 to 100.
  TResult SetClipRect(const TFloatRect& r) override {
    fPainter->setClipRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)),
                          fPainter->hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return kResultSuccess;
  }
  TResult GetClipRect(TFloatRect* outRect) override {
    if (outRect == nullptr) return kResultInvalidArgument;
    // Starts from the whole canvas in view coordinates and cuts it down by the clip, if there is
    // one. With origin 0, size 100 and a clip from 50 to 150, the answer is 50 to 100.
    QRectF area(QPointF(fOrigin.x, fOrigin.y), QSizeF(fSize.width, fSize.height));
    if (fPainter->hasClipping()) area = area.intersected(fPainter->clipBoundingRect());
    // An empty intersection is answered as four zeros, whatever position it had.
    if (area.isEmpty()) area = QRectF();
    *outRect = TFloatRect{float(area.left()), float(area.top()), float(area.right()), float(area.bottom())};
    return kResultSuccess;
  }
  TResult FillRect(const TFloatRect* rects, std::int32_t count, TColor color) override {
    // Null is accepted together with a count of 0, which draws nothing.
    if (count < 0 || (rects == nullptr && count > 0)) return kResultInvalidArgument;
    const QColor c = ToQColor(color);
    for (std::int32_t i = 0; i < count; ++i)
      fPainter->fillRect(
          QRectF(QPointF(rects[i].left, rects[i].top), QPointF(rects[i].right, rects[i].bottom)), c);
    return kResultSuccess;
  }
  TResult DrawLine(TColor color, float thickness, std::int32_t x1, std::int32_t y1, std::int32_t x2,
                   std::int32_t y2) override {
    QPen pen(ToQColor(color));
    pen.setWidthF(thickness);
    // A square cap reaches half the thickness past both end points, so the ends themselves are
    // covered. A thickness of 0 gives Qt's cosmetic pen, one pixel wide at any scale.
    pen.setCapStyle(Qt::SquareCap);
    fPainter->setPen(pen);
    fPainter->drawLine(QPoint(x1, y1), QPoint(x2, y2));
    return kResultSuccess;
  }
  TResult DrawText(const char16_t* text, std::int32_t length, TFontSpec font, TColor color,
                   TFloatPoint baseline) override {
    if (text == nullptr && length > 0) return kResultInvalidArgument;
    // Font and pen stay set on the painter afterwards, so each drawing method that needs them sets
    // its own first.
    fPainter->setFont(FontOf(font));
    fPainter->setPen(ToQColor(color));
    fPainter->drawText(QPointF(baseline.x, baseline.y), ToQString(text, length));
    return kResultSuccess;
  }
  TResult DrawTextInRect(TFloatPoint topLeft, const char16_t* text, std::int32_t length,
                         std::int32_t truncateMiddle, TFontSpec font, TColor color, float room) override {
    if (text == nullptr && length > 0) return kResultInvalidArgument;
    const QFont& f = FontOf(font);
    const QFontMetrics metrics(f);
    // Room is cut to whole pixels, 80.9 to 80, and a negative room counts as 0. Eliding is the
    // sole limit on the width; no clip is set.
    const QString shown =
        metrics.elidedText(ToQString(text, length), truncateMiddle == 1 ? Qt::ElideMiddle : Qt::ElideRight,
                           int(room < 0 ? 0 : room));
    fPainter->setFont(f);
    fPainter->setPen(ToQColor(color));
    // Qt places text by its baseline, so the ascent is added to the top: top 40 with ascent 12
    // draws at 52.
    fPainter->drawText(QPointF(topLeft.x, topLeft.y + float(metrics.ascent())), shown);
    return kResultSuccess;
  }
  // Hands out the address of a member, so the pointer is good until the canvas is released.
  TResult GetTextMeasurer(IFontMetrics** outMeasurer) override {
    if (outMeasurer == nullptr) return kResultInvalidArgument;
    *outMeasurer = &fMeasurer;
    return kResultSuccess;
  }
  TResult GetOrigin(TFloatPoint* outOrigin) override {
    if (outOrigin == nullptr) return kResultInvalidArgument;
    *outOrigin = fOrigin;
    return kResultSuccess;
  }
  TResult GetSize(TFloatSize* outSize) override {
    if (outSize == nullptr) return kResultInvalidArgument;
    *outSize = fSize;
    return kResultSuccess;
  }
  IPixelAccess* GetPixelAccess(TResult* outResult) override {
    TResult ignored;
    TResult& result = ResultSlot(outResult, ignored);
    auto* access = new (std::nothrow) CPixelAccess(fPainter);
    result = access ? kResultSuccess : kResultOutOfMemory;
    return access;
  }
  IDrawContext* CreateDrawContext(TResult* outResult) override {
    TResult ignored;
    TResult& result = ResultSlot(outResult, ignored);
    // A null map means that the canvas paints on a borrowed painter, which offers no pixel buffer
    // to hand out.
    if (fMap == nullptr || (fMap->fDepth != 16 && fMap->fDepth != 32)) {
      result = kResultUnsupported;
      return nullptr;
    }
    auto* context = new (std::nothrow) CCanvasDrawContext(fMap);
    result = context ? kResultSuccess : kResultOutOfMemory;
    return context;
  }

  QPainter* GetPainter() const { return fPainter; }

 private:
  CPixelMap* fMap = nullptr;
  std::unique_ptr<QPainter> fOwnedPainter;
  QPainter* fPainter = nullptr;
  TFloatPoint fOrigin{0, 0};
  TFloatSize fSize{0, 0};
  // SaveState calls not yet matched by RestoreState; the constructor's own save is not counted.
  int fDepth = 0;
  CFontMetrics fMeasurer;
};

// Holds no state of its own. Maps and canvases do not point back to it, and fonts live in the
// process-wide records, so releasing it leaves them usable.
class CLumRaster final : public ILumRaster {
 public:
  void Release() override { delete this; }

  IPixelMap* CreatePixelMapRGBA32(std::uint32_t w, std::uint32_t h, TResult* r) override {
    // Format_ARGB32 and not its premultiplied sibling, because the lock's layout promises straight
    // alpha.
    return MakePixelMap(w, h, QImage::Format_ARGB32, 32, true, nullptr, r);
  }
  IPixelMap* CreatePixelMapRGB32(std::uint32_t w, std::uint32_t h, TResult* r) override {
    return MakePixelMap(w, h, QImage::Format_RGB32, 32, false, nullptr, r);
  }
  IPixelMap* CreatePixelMapRGB16(std::uint32_t w, std::uint32_t h, TResult* r) override {
    return MakePixelMap(w, h, QImage::Format_RGB555, 16, false, nullptr, r);
  }
  IPixelMap* CreatePalettePixelMap(std::uint32_t w, std::uint32_t h, const std::uint8_t* palette,
                                   TResult* r) override {
    if (palette == nullptr) {
      if (r) *r = kResultInvalidArgument;
      return nullptr;
    }
    return MakePixelMap(w, h, QImage::Format_Indexed8, 8, false, palette, r);
  }

  ICanvas* CreateCanvas(IPixelMap* pixelMap, TFloatPoint origin, const NSLumShape::CShape* clip,
                        TResult* outResult) override {
    TResult ignored;
    TResult& result = ResultSlot(outResult, ignored);
    // The cast is unchecked, so the map must come from this library. Null stays null through it
    // and is caught next.
    auto* map = static_cast<CPixelMap*>(pixelMap);
    if (map == nullptr) {
      result = kResultInvalidArgument;
      return nullptr;
    }
    // Qt paints neither palette images nor empty ones.
    if (map->fDepth == 8 || map->fImage.isNull()) {
      result = kResultUnsupported;
      return nullptr;
    }
    auto* canvas = new (std::nothrow) CCanvas(map, origin);
    if (canvas == nullptr) {
      result = kResultOutOfMemory;
      return nullptr;
    }
    // The painter is already translated, so the shape's rectangles are taken in view coordinates.
    // They must not overlap: QPainterPath fills odd-even by default, and an area covered twice
    // would fall outside the clip.
    if (clip != nullptr) {
      QPainterPath path;
      for (const auto& r : clip->GetRects())
        path.addRect(QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom)));
      canvas->GetPainter()->setClipPath(path);
    }
    result = kResultSuccess;
    return canvas;
  }
  ICanvas* CreateCanvasForContext(void* platformContext, TResult* outResult) override {
    TResult ignored;
    TResult& result = ResultSlot(outResult, ignored);
    auto* painter = static_cast<QPainter*>(platformContext);
    // An inactive painter has no device to draw on or to take the size from, so it is refused
    // before the canvas is made.
    if (painter == nullptr || !painter->isActive()) {
      result = kResultInvalidArgument;
      return nullptr;
    }
    auto* canvas = new (std::nothrow) CCanvas(painter);
    result = canvas ? kResultSuccess : kResultOutOfMemory;
    return canvas;
  }

  TResult CreateFont(std::int32_t fontNumber, TFontSpec* outFont) override {
    if (outFont == nullptr || fontNumber < kFirstSystemFont || fontNumber > kLastSystemFont)
      return kResultInvalidArgument;
    // A number asked for before gets its existing record, so equal numbers give equal handles and
    // the list holds at most six fonts.
    for (const auto& record : FontRecords())
      if (record->number == fontNumber) {
        *outFont = record.get();
        return kResultSuccess;
      }
    FontRecords().push_back(
        std::make_unique<TFontRecord>(TFontRecord{fontNumber, MakeSystemFont(fontNumber)}));
    *outFont = FontRecords().back().get();
    return kResultSuccess;
  }
  TResult CreateTextMeasurer(IFontMetrics** outMeasurer) override {
    if (outMeasurer == nullptr) return kResultInvalidArgument;
    *outMeasurer = new (std::nothrow) CFontMetrics(true);
    return *outMeasurer ? kResultSuccess : kResultOutOfMemory;
  }

  TResult DrawPixelMapScaled(ICanvas* canvas, IPixelMap* pixelMap, TFloatPoint destination,
                             TFloatPoint sourceOrigin, TFloatSize sourceSize) override {
    auto* c = static_cast<CCanvas*>(canvas);
    auto* map = static_cast<CPixelMap*>(pixelMap);
    if (c == nullptr || map == nullptr) return kResultInvalidArgument;
    if (map->fImage.isNull()) return kResultSuccess;
    // Source and destination have the same size, so the map is not stretched here whatever the
    // method's name says; just the painter's own transform could scale it.
    c->GetPainter()->drawImage(QRectF(destination.x, destination.y, sourceSize.width, sourceSize.height),
                               map->fImage,
                               QRectF(sourceOrigin.x, sourceOrigin.y, sourceSize.width, sourceSize.height));
    return kResultSuccess;
  }
  TResult DrawPixelMap(ICanvas* canvas, IPixelMap* pixelMap, const TIntRect& rect) override {
    auto* c = static_cast<CCanvas*>(canvas);
    auto* map = static_cast<CPixelMap*>(pixelMap);
    if (c == nullptr || map == nullptr) return kResultInvalidArgument;
    if (map->fImage.isNull()) return kResultSuccess;
    // QRect takes its second corner as the last pixel inside, while rect's right and bottom lie
    // just outside, hence the minus one: left 10 and right 30 cover 10 to 29, 20 pixels.
    c->GetPainter()->drawImage(QRect(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1)),
                               map->fImage);
    return kResultSuccess;
  }

  TResult GetMainDisplayDepth(std::int32_t* outDepth) override {
    if (outDepth == nullptr) return kResultInvalidArgument;
    const QScreen* screen = QGuiApplication::primaryScreen();
    *outDepth = screen ? screen->depth() : 32;
    return kResultSuccess;
  }
};

}  // namespace

namespace NSLumRasterQt {

// Must run before the first use of fonts or the screen. Once an application object exists, whoever
// made it, further calls return at once.
void EnsureApplication() {
  if (QCoreApplication::instance() != nullptr) return;
  // Pixel maps, fonts and the style need an application object; a program
  // that opens the shell first has one already. This one lives to the exit.
  static int argc = 1;
  // QApplication keeps references to argc and argv for its whole life, so they are static and not
  // locals of this call.
  static char name[] = "snipora";
  static char* argv[] = {name, nullptr};
  static QApplication* application = new QApplication(argc, argv);
  (void)application;
}

}  // namespace NSLumRasterQt

ILumRaster* LumRaster_Create(const char* interfaceName, TResult* outResult) {
  TResult ignored;
  TResult& result = ResultSlot(outResult, ignored);
  if (interfaceName == nullptr || std::strcmp(interfaceName, "ILumRaster") != 0) {
    result = kResultInvalidArgument;
    return nullptr;
  }
  // Comes after the name check, so a wrong name starts no application. Each successful call
  // returns a new root that the caller has to release.
  NSLumRasterQt::EnsureApplication();
  auto* root = new (std::nothrow) CLumRaster();
  result = root ? kResultSuccess : kResultOutOfMemory;
  return root;
}
