// The platform's look from the application's Qt style and palette.
#include "platform/lumraster/LumTheme.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOption>

#include "platform/lumraster/QtRasterAccess.h"

namespace NSLumTheme {

namespace {

// EnsureApplication runs first so that an instance exists to look at. The cast then tells a widget
// application from a plain QCoreApplication or QGuiApplication, which has no widget style; for
// those the result is null, and the callers turn that into kParamError.
QStyle* Style() {
  NSLumRasterQt::EnsureApplication();
  return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
}

// Built from two corners, since right and bottom are edges here, not a width and a height.
QRectF ToQRectF(const NSLumRaster::TFloatRect& r) {
  return QRectF(QPointF(r.left, r.top), QPointF(r.right, r.bottom));
}

// The conversion to RGB comes first because a palette colour may be held in another model, such as
// HSV. The results run from 0 to 1, with alpha kept apart from the colour.
void ToComponents(const QColor& color, float out[4]) {
  const QColor rgb = color.toRgb();
  out[0] = float(rgb.redF());
  out[1] = float(rgb.greenF());
  out[2] = float(rgb.blueF());
  out[3] = float(rgb.alphaF());
}

}  // namespace

// Pushes onto the painter's own state stack, so each call needs a matching RestoreGraphicsState on
// the same context.
TStatus SaveGraphicsState(void* context) {
  if (context == nullptr) return kParamError;
  static_cast<QPainter*>(context)->save();
  return kNoError;
}

TStatus RestoreGraphicsState(void* context) {
  if (context == nullptr) return kParamError;
  static_cast<QPainter*>(context)->restore();
  return kNoError;
}

TStatus DrawFocusRect(void* context, const NSLumRaster::TFloatRect& rect, bool focused) {
  QStyle* style = Style();
  if (context == nullptr || style == nullptr) return kParamError;
  auto* painter = static_cast<QPainter*>(context);
  QStyleOptionFocusRect option;
  // Rounds outwards to whole pixels: left 1.5 becomes 1 and right 9.2 becomes 10, so the frame
  // never cuts into a fractional rectangle.
  option.rect = ToQRectF(rect).toAlignedRect();
  option.palette = QApplication::palette();
  // Some styles, Fusion among them, draw no focus frame unless the keyboard-change flag is set.
  option.state = QStyle::State_Enabled | QStyle::State_KeyboardFocusChange;
  if (focused) option.state |= QStyle::State_HasFocus;
  option.backgroundColor = option.palette.color(QPalette::Window);
  style->drawPrimitive(QStyle::PE_FrameFocusRect, &option, painter);
  return kNoError;
}

// Answers for one metric only and leaves outValue alone on failure. The result is at least 1, so a
// style that reports a frame width of 0 still gets a one-pixel outset.
TStatus GetThemeMetric(std::int32_t metric, std::int32_t* outValue) {
  QStyle* style = Style();
  if (outValue == nullptr || style == nullptr || metric != kMetricListBoxFrameOutset) return kParamError;
  *outValue = std::max(1, style->pixelMetric(QStyle::PM_DefaultFrameWidth));
  return kNoError;
}

TStatus FillRectWithThemeBrush(void* context, std::int32_t brush, const NSLumRaster::TFloatRect& rect) {
  float rgba[4];
  std::int32_t count = 0;
  if (context == nullptr) return kParamError;
  // The colour is looked up before any painting, so an unknown brush returns its error with
  // nothing drawn.
  const TStatus status = GetThemeBrushColor(brush, rgba, &count);
  if (status != kNoError) return status;
  static_cast<QPainter*>(context)->fillRect(ToQRectF(rect),
                                            QColor::fromRgbF(rgba[0], rgba[1], rgba[2], rgba[3]));
  return kNoError;
}

TStatus DrawFrame(void* context, const NSLumRaster::TFloatRect& rect, std::int32_t kind, std::int32_t active,
                  bool focused) {
  QStyle* style = Style();
  if (context == nullptr || style == nullptr || kind != kFrameListBox) return kParamError;
  std::int32_t outset = 1;
  // The status needs no check: the style was found above, the metric is the known one and the
  // pointer is valid.
  GetThemeMetric(kMetricListBoxFrameOutset, &outset);
  QStyleOptionFrame option;
  // The frame lies outside the rectangle, around its content.
  option.rect = ToQRectF(rect).adjusted(-outset, -outset, outset, outset).toAlignedRect();
  option.palette = QApplication::palette();
  // Sets which group the style reads when it asks for a role without naming one.
  option.palette.setCurrentColorGroup(active ? QPalette::Active : QPalette::Inactive);
  // As wide as the outset, so the line fills just the ring around the content: with an outset of
  // 1, a content edge at 10 has its frame on pixel 9.
  option.lineWidth = outset;
  option.midLineWidth = 0;
  option.frameShape = QFrame::StyledPanel;
  option.state = QStyle::State_Enabled | QStyle::State_Sunken;
  if (active) option.state |= QStyle::State_Active;
  if (focused) option.state |= QStyle::State_HasFocus;
  style->drawPrimitive(QStyle::PE_Frame, &option, static_cast<QPainter*>(context));
  return kNoError;
}

// Accepts one kind of button, without value or adornment, in a state between kThemeStateInactive
// and kThemeStatePressed. Everything else is refused before the painter is touched.
TStatus DrawButton(void* context, const NSLumRaster::TFloatRect& rect, std::int32_t kind, std::int32_t state,
                   std::int32_t value, std::int32_t adornment) {
  QStyle* style = Style();
  if (context == nullptr || style == nullptr || kind != kThemeSmallBevelButton || value != 0 ||
      adornment != 0 || state < kThemeStateInactive || state > kThemeStatePressed)
    return kParamError;
  QStyleOptionButton option;
  option.rect = ToQRectF(rect).toAlignedRect();
  option.palette = QApplication::palette();
  option.palette.setCurrentColorGroup(state == kThemeStateInactive ? QPalette::Inactive : QPalette::Active);
  option.state = QStyle::State_Enabled | QStyle::State_Raised;
  if (state != kThemeStateInactive) option.state |= QStyle::State_Active;
  // Raised and sunken exclude each other, so pressing swaps one for the other; the active flag set
  // above stays.
  if (state == kThemeStatePressed)
    option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
  // The panel alone: no label, no default-button frame.
  style->drawPrimitive(QStyle::PE_PanelButtonBevel, &option, static_cast<QPainter*>(context));
  return kNoError;
}

// Needs only the palette, not a widget style, so it does not go through Style(). Both outputs are
// written after the switch, which leaves them untouched for an unknown brush.
TStatus GetThemeBrushColor(std::int32_t brush, float outComponents[4], std::int32_t* outCount) {
  if (outComponents == nullptr || outCount == nullptr) return kParamError;
  NSLumRasterQt::EnsureApplication();
  const QPalette palette = QGuiApplication::palette();
  QColor color;
  switch (brush) {
    case kBrushAlternatePrimaryHighlight: color = palette.color(QPalette::Active, QPalette::Highlight); break;
    // The same Highlight role as the primary brush, told apart by the Inactive group alone.
    case kBrushSecondaryHighlight: color = palette.color(QPalette::Inactive, QPalette::Highlight); break;
    case kBrushListViewBackground: color = palette.color(QPalette::Active, QPalette::Base); break;
    case kBrushRulerLine: color = palette.color(QPalette::Active, QPalette::Dark); break;
    default: return kParamError;
  }
  ToComponents(color, outComponents);
  *outCount = 4;
  return kNoError;
}

// Writes four floats, so outRGBA must have room for them; an unknown selector writes none.
TStatus GetControlTextColor(std::int32_t which, float outRGBA[4]) {
  if (outRGBA == nullptr) return kParamError;
  NSLumRasterQt::EnsureApplication();
  const QPalette palette = QGuiApplication::palette();
  switch (which) {
    case kControlText: ToComponents(palette.color(QPalette::Active, QPalette::ButtonText), outRGBA); break;
    case kDisabledControlText:
      ToComponents(palette.color(QPalette::Disabled, QPalette::ButtonText), outRGBA);
      break;
    case kSelectedControlText:
      ToComponents(palette.color(QPalette::Active, QPalette::HighlightedText), outRGBA);
      break;
    default: return kParamError;
  }
  return kNoError;
}

}  // namespace NSLumTheme
