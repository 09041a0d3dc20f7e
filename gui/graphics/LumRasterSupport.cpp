/*
 * Holds the raster library's root for the whole program and brackets changes to a canvas's state.
 * The first use creates the root and stores it only after its result has been checked, so a
 * failure leaves the pointer null.
 */
#include "gui/graphics/LumRasterSupport.h"

#include "foundation/vorlith/Vorlith.h"

namespace NSCorvane {

namespace {
NSLumRaster::ILumRaster* gLumRaster = nullptr;
}  // namespace

NSLumRaster::ILumRaster* OpenLumRaster() {
  if (gLumRaster != nullptr) return gLumRaster;
  NSLumRaster::ILumRaster* root = nullptr;
  try {
    NSLumRaster::TResult result = kLumRasterSuccess;
    root = LumRaster_Create("ILumRaster", &result);
    CheckLumRasterResult(result);
    // Success with a null root is treated as a failure too and goes through the handler below.
    if (root == nullptr) CheckLumRasterResult(NSLumRaster::kResultRuntimeError);
  } catch (...) {
    if (root != nullptr) root->Release();
    gLumRaster = nullptr;
    NSVorlith::RaiseException(NSVorlith::CExceptionBuilder(NSVorlith::TExceptionBody())
                                  .SetException(NSVorlith::XOpen("Failed to open Pixel support library"))
                                  .SetTargetObjectType("dll"));
  }
  gLumRaster = root;
  return gLumRaster;
}

NSLumRaster::ILumRaster* GetLumRaster() { return OpenLumRaster(); }

void CloseLumRaster() {
  if (gLumRaster != nullptr) gLumRaster->Release();
  gLumRaster = nullptr;
}

CCanvasStateScope::CCanvasStateScope(NSLumRaster::ICanvas* canvas) : fCanvas(canvas) {
  // If saving raises, the destructor does not run, so no state is restored that was not saved.
  CheckLumRasterResult(fCanvas->SaveState());
}

CCanvasStateScope::~CCanvasStateScope() { fCanvas->RestoreState(); }

}  // namespace NSCorvane
