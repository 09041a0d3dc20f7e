// The program's link to the raster library: the process-wide root, opened on
// first use and closed at exit, the check of its result codes, and the scope
// that saves and restores a canvas's state. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/vorlith/ResultCodes.h"
#include "platform/lumraster/LumRaster.h"

namespace NSCorvane {

// Opens the library when it is not open: XOpen "Failed to open Pixel support
// library" (target "dll") after any failure, with nothing kept, so that the
// next use tries again.
NSLumRaster::ILumRaster* OpenLumRaster();
NSLumRaster::ILumRaster* GetLumRaster();
// Releases the root at exit; a later use opens it again.
void CloseLumRaster();

// Raises the exception of a raster result other than 991.
inline void CheckLumRasterResult(std::int32_t result) {
  if (result != kLumRasterSuccess) ThrowLumRasterError(result, NSVorlith::TExceptionBody());
}

class CCanvasStateScope {
 public:
  explicit CCanvasStateScope(NSLumRaster::ICanvas* canvas);
  ~CCanvasStateScope();
  CCanvasStateScope(const CCanvasStateScope&) = delete;
  CCanvasStateScope& operator=(const CCanvasStateScope&) = delete;

 private:
  NSLumRaster::ICanvas* fCanvas;
};

// Releases a raster object through its Release.
struct TLumRasterReleaser {
  template <class T>
  void operator()(T* object) const noexcept {
    if (object != nullptr) object->Release();
  }
};

}  // namespace NSCorvane
