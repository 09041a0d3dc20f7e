// What a navigator (an overview strip with a draggable, resizable window on
// it) needs of its skin: the pictures of its grip frame, curtains and inner
// shadow, and the insets that size the grip, per orientation (0 horizontal,
// 1 vertical, 2 both axes). An image the skin does not have is the empty id.
#pragma once

#include "foundation/corvane/Geometry.h"
#include "foundation/resources/ResourceID.h"

#include <cstdint>

namespace NSNavigator {

class INavigatorSkin {
 public:
  virtual NSCorvane::TBitmapID GetXYGripLeft() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripRight() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripTop() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripBottom() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripTopLeft() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripTopRight() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripBottomLeft() const = 0;
  virtual NSCorvane::TBitmapID GetXYGripBottomRight() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripLeft() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripRight() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripTop() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripBottom() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripTopLeft() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripTopRight() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripBottomLeft() const = 0;
  virtual NSCorvane::TBitmapID GetVertZoomGripBottomRight() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripLeft() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripRight() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripTop() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripBottom() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripTopLeft() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripTopRight() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripBottomLeft() const = 0;
  virtual NSCorvane::TBitmapID GetHorizZoomGripBottomRight() const = 0;
  virtual NSCorvane::TBitmapID GetCurtainsFill() const = 0;
  virtual NSCorvane::TBitmapID GetCurtainsEdge() const = 0;
  virtual NSCorvane::TBitmapID GetShadowLeft() const = 0;
  virtual NSCorvane::TBitmapID GetShadowLeftTop() const = 0;
  virtual NSCorvane::TBitmapID GetShadowTop() const = 0;
  // Between the grip rectangle and its drawn frame.
  virtual NSCorvane::TRect GetGripBorderInsets(std::int32_t orientation) const = 0;
  // Between the navigator's bounds and the grip frame area.
  virtual NSCorvane::TRect GetFrameInsets(std::int32_t orientation) const = 0;
  // Their sums plus 2 give the smallest grip.
  virtual NSCorvane::TRect GetGripMinimumInsets(std::int32_t orientation) const = 0;
  // The resize-handle margins beside the grip.
  virtual NSCorvane::TRect GetHandleInsets(std::int32_t orientation) const = 0;

 protected:
  ~INavigatorSkin() = default;
};

}  // namespace NSNavigator
