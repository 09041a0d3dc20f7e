// Drawing of views, texts handed back, alert listeners, cursors and icons.
#pragma once

#include "platform/lumshell/LumShellEvents.h"

namespace NSLumShell {

// ---------------------------------------------------------------------------
// Drawing. Every paint of a view runs inside the run behaviour's BeginDrawing
// and EndDrawing callbacks, which get the draw tools of that paint; the
// view's Draw and DrawOverlay get the same tools.

// The update region of a paint: rectangles in window-content coordinates.
struct TUpdateRegion {
  std::int32_t count;
  const TIntRect* rects;
  std::int32_t left, top, right, bottom;  // bounds of all rectangles
};

// First word: the platform drawing context. On this platform it is a
// QPainter* on the view's widget, translated so that window-content
// coordinates address the view, clipped to the update region.
struct TCanvasDrawingRecord {
  void* context;
  std::int32_t originX, originY;  // window-content position of the painted area's first pixel
  std::int32_t width, height;
};

struct TPlatformDrawingRecord {
  std::int32_t originX, originY;
  std::int32_t width, height;
  std::int64_t rowBytes;
  std::uint16_t* pixels16;
  std::uint32_t* pixels32;
};

class IDrawTools {
 public:
  virtual TResult GetUpdateRegion(TUpdateRegion* outRegion) = 0;
  virtual TResult BeginCanvasDrawing(TCanvasDrawingRecord* outRecord) = 0;
  virtual TResult EndCanvasDrawing() = 0;
  // Direct pixels; screen tools answer 12006, offscreen tools a pixel lock.
  virtual TResult BeginPlatformDrawing(TPlatformDrawingRecord* outRecord) = 0;
  virtual TResult EndPlatformDrawing() = 0;

 protected:
  ~IDrawTools() = default;
};

// Draw modes of the view record.
constexpr std::int32_t kDrawModeContainer = 4700;
constexpr std::int32_t kDrawModeSelf = 4701;

// Per-view record: flags, frame in the coordinates of the window's content,
// two words for the shell, draw mode.
struct TViewRecord {
  std::uint32_t flags;  // 1 enabled, 2 takes focus, 4 hover tracking
  std::int32_t left;
  std::int32_t top;
  std::int32_t right;
  std::int32_t bottom;
  std::int32_t word5;
  std::int32_t word6;
  std::int32_t drawMode;
};

class ITextGetter {
 public:
  virtual TResult SetText(const char16_t* text) = 0;

 protected:
  ~ITextGetter() = default;
};

class IAlertListener {
 public:
  virtual TResult SetResult(std::int32_t answer) = 0;
  virtual ~IAlertListener() = default;
};

class ICursor {
 public:
  virtual TResult Release() = 0;

 protected:
  ~ICursor() = default;
};

class IWindow;
class IView;
class IMenuBar;
class INativeImageService;

// An application icon made by the shell.
class IIcon {
 public:
  virtual TResult Release() = 0;

 protected:
  ~IIcon() = default;
};

// The canvas CreateIconFromImages takes: 181 x 130 pixels of R, G, B, A.
constexpr std::int32_t kIconCanvasWidth = 181;
constexpr std::int32_t kIconCanvasHeight = 130;
constexpr std::size_t kIconCanvasBytes = 94120;
static_assert(kIconCanvasBytes == std::size_t{kIconCanvasWidth} * kIconCanvasHeight * 4);

}  // namespace NSLumShell
