// The shell's draw tools as the graphics code uses them. Until the shell
// declares them itself, the same declarations stand here; the build finds
// out which is the case (SNIPORA_SHELL_HAS_DRAW_TOOLS).
#pragma once

#include "platform/lumshell/LumShell.h"

#ifndef SNIPORA_SHELL_HAS_DRAW_TOOLS
namespace NSLumShell {

// The update region of a paint: rectangles in window-content coordinates.
struct TUpdateRegion {
  std::int32_t count;
  const TIntRect* rects;
  std::int32_t left, top, right, bottom;  // bounds of all rectangles
};

// First word: the platform drawing context (a QPainter* here).
struct TCanvasDrawingRecord {
  void* context;
  std::int32_t originX, originY;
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
  virtual TResult BeginPlatformDrawing(TPlatformDrawingRecord* outRecord) = 0;
  virtual TResult EndPlatformDrawing() = 0;

 protected:
  ~IDrawTools() = default;
};

}  // namespace NSLumShell
#endif
